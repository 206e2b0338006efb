/*
 * Draws one month as a grid of days and lets a single day or a range be chosen by mouse or
 * keyboard. Clicks and Enter go through pick, the arrow and page keys through moveFocus, and
 * paging from outside through showMonth. They share one rule: focus_ stays within first_ and
 * last_, and month_ is the month of focus_. In single-day mode the chosen day follows the focus,
 * so moving is choosing. Listeners learn of a new choice or month through changed_.
 */
#include "src/widgets/date_range_calendar.h"

#include <gtkmm/button.h>

#include <algorithm>
#include <cmath>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/date_format.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// The column of a day: Monday 0 to Sunday 6.
int columnOf(const date::year_month_day& day) {
  // ISO numbers the weekdays from Monday 1 to Sunday 7, so a Thursday, 4, gives column 3.
  return static_cast<int>(date::weekday(date::sys_days(day)).iso_encoding()) - 1;
}

date::year_month_day plusDays(const date::year_month_day& day, int days) {
  // Counting in serial days carries over the ends of months and years: 31 January plus 1 is 1
  // February.
  return date::year_month_day(date::sys_days(day) + date::days(days));
}

// The same day of another month, cut to that month's length.
date::year_month_day inMonth(date::year_month month, date::day day) {
  const date::day last = date::year_month_day_last(month / date::last).day();
  // 31 January taken to February 2024 gives min(31, 29), the 29th, so the result is a valid date.
  return month / std::min(day, last);
}

}  // namespace

Gtk::Button* calendarPagingButton(char32_t glyph, const std::string& name,
                                  const std::string& tooltip) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class("text");
  button->add(*Gtk::make_managed<ui::IconGlyph>(glyph, 24));
  button->set_tooltip_text(tooltip);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(button->gobj()))) {
    atk_object_set_name(accessible, tooltip.c_str());
  }
  return button;
}

// When lastDate lies before firstDate, the range shrinks to the first day, which keeps the bounds
// valid for std::clamp. Nothing is chosen until setRange, pick or a move in single-day mode.
DateRangeCalendar::DateRangeCalendar(date::year_month_day firstDate, date::year_month_day lastDate,
                                     std::string languageCode, bool singleDay)
    : first_(firstDate),
      last_(std::max(firstDate, lastDate)),
      language_(std::move(languageCode)),
      singleDay_(singleDay),
      month_(firstDate.year() / firstDate.month()),
      focus_(firstDate) {
  set_name("date_range_calendar");
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()))) {
    atk_object_set_role(accessible, ATK_ROLE_CALENDAR);
  }
  // Because the widget is trackable, sigc::mem_fun's connection ends with it, so a later theme
  // change can't call a destroyed calendar.
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &DateRangeCalendar::queue_draw));
  updateAccessibleName();
}

date::year_month_day DateRangeCalendar::clamped(const date::year_month_day& day) const {
  return std::clamp(day, first_, last_);
}

bool DateRangeCalendar::selectable(const date::year_month_day& day) const {
  // ok() is needed beside the bounds: 30 February compares as lying between 1 January and 31
  // December.
  return day.ok() && day >= first_ && day <= last_;
}

void DateRangeCalendar::setRange(std::optional<date::year_month_day> start,
                                 std::optional<date::year_month_day> end) {
  // An end without a start is dropped, and an end before the start is raised to it: 20 to 10
  // becomes 20 to 20. Without a start the focus goes to the first day.
  start_ = start ? std::optional(clamped(*start)) : std::nullopt;
  end_ = end && start_ ? std::optional(std::max(clamped(*end), *start_)) : std::nullopt;
  focus_ = start_ ? *start_ : first_;
  month_ = focus_.year() / focus_.month();
  updateAccessibleName();
  queue_draw();
  // Emitted even when nothing has changed, unlike in showMonth and moveFocus.
  changed_.emit();
}

// In range mode the first pick sets the start and a pick on or after it the end. A pick before the
// start, or once the range is complete, begins anew: 10 then 15 gives 10 to 15, and 12 after that
// starts over at 12.
void DateRangeCalendar::pick(const date::year_month_day& day) {
  if (!selectable(day)) return;
  if (singleDay_) {
    start_ = day;
    end_ = day;
  } else if (!start_ || end_ || day < *start_) {
    start_ = day;
    end_.reset();
  } else {
    end_ = day;
  }
  // After a click or Enter the day lies in the shown month and start_ is already set, so moveFocus
  // emits nothing itself and listeners hear of the pick once.
  moveFocus(day);
  changed_.emit();
}

bool DateRangeCalendar::canShowPrevious() const {
  return month_ > first_.year() / first_.month();
}

bool DateRangeCalendar::canShowNext() const {
  return month_ < last_.year() / last_.month();
}

void DateRangeCalendar::showMonth(date::year_month month) {
  month = std::clamp(month, first_.year() / first_.month(), last_.year() / last_.month());
  if (month == month_) return;
  month_ = month;
  // The month is within the bounds, but the day need not be: with 15 June as the first day, a
  // focus on the 3rd moves to the 15th. A shortened day isn't remembered: 31 January, 29 February,
  // then 29 March.
  focus_ = clamped(inMonth(month, focus_.day()));
  // One chosen day goes where the calendar goes: the day looked at is the day taken.
  if (singleDay_) start_ = end_ = focus_;
  updateAccessibleName();
  queue_draw();
  changed_.emit();
}

void DateRangeCalendar::moveFocus(const date::year_month_day& day) {
  const date::year_month_day target = clamped(day);
  // Has to be worked out before month_ is overwritten below.
  const bool monthChanged = target.year() / target.month() != month_;
  focus_ = target;
  month_ = target.year() / target.month();
  // An empty start_ also differs from the target, so the first move in single-day mode chooses a
  // day.
  const bool chosen = singleDay_ && start_ != target;
  if (chosen) start_ = end_ = target;
  updateAccessibleName();
  queue_draw();
  // In range mode a move within the month changes only the focus, which is no news to listeners.
  if (monthChanged || chosen) changed_.emit();
}

std::optional<date::year_month_day> DateRangeCalendar::dayAt(double x, double y) const {
  // The same geometry as in on_draw; a change to one has to be made in the other, or clicks hit
  // the wrong day.
  const double left = (get_allocated_width() - 7.0 * kCell) / 2;
  // floor, because a plain cast rounds towards zero and would count a click just left of the grid
  // as column 0.
  const int column = static_cast<int>(std::floor((x - left) / kCell));
  const int row = static_cast<int>(std::floor((y - kHeaderHeight) / kCell));
  if (column < 0 || column > 6 || row < 0 || row > 5) return std::nullopt;
  const date::year_month_day firstOfMonth = month_ / 1;
  // In a month that starts on a Thursday, row 1 and column 0 give 7 + 0 - 3 = 4, which is the 5th.
  // Row 0 and column 0 give -3, a day of the month before, which is turned away below.
  const int index = row * 7 + column - columnOf(firstOfMonth);
  const date::year_month_day day = plusDays(firstOfMonth, index);
  if (day.year() / day.month() != month_) return std::nullopt;
  return day;
}

bool DateRangeCalendar::on_button_release_event(GdkEventButton* event) {
  grab_focus();
  // A click beside the days only takes the focus.
  if (auto day = dayAt(event->x, event->y)) pick(*day);
  return true;
}

bool DateRangeCalendar::on_key_press_event(GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      moveFocus(plusDays(focus_, -1));
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      moveFocus(plusDays(focus_, 1));
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      moveFocus(plusDays(focus_, -7));
      return true;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      moveFocus(plusDays(focus_, 7));
      return true;
    case GDK_KEY_Page_Up:
      // moveFocus clamps the result: with 15 March as the first day, Page Up from 20 March aims at
      // 20 February and lands on 15 March.
      moveFocus(inMonth(month_ - date::months(1), focus_.day()));
      return true;
    case GDK_KEY_Page_Down:
      moveFocus(inMonth(month_ + date::months(1), focus_.day()));
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space:
      pick(focus_);
      return true;
    default:
      return false;
  }
}

bool DateRangeCalendar::on_focus_in_event(GdkEventFocus*) {
  // The focus ring is drawn only while the widget has the focus, so gaining or losing it needs a
  // redraw.
  queue_draw();
  return false;
}

bool DateRangeCalendar::on_focus_out_event(GdkEventFocus*) {
  queue_draw();
  return false;
}

void DateRangeCalendar::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 7 * kCell;
}

void DateRangeCalendar::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Six rows hold any month: 31 days starting on a Sunday end at index 6 + 31 - 1 = 36, in row 5.
  // The fixed height keeps the layout still while paging.
  minimum = natural = kHeaderHeight + 6 * kCell;
}

void DateRangeCalendar::updateAccessibleName() {
  // The focused day and its part of the range, as a screen reader should say it.
  const ToolkitTexts& texts = toolkitTexts(language_);
  std::string name = formatDaySkeleton(focus_, "yMMMMEEEEd", language_);
  // In single-day mode start and end are the same day, so naming them would say nothing.
  if (!singleDay_) {
    if (start_ && focus_ == *start_) name += ", " + texts.startDate;
    if (end_ && focus_ == *end_) name += ", " + texts.endDate;
  }
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()))) {
    atk_object_set_name(accessible, name.c_str());
  }
}

bool DateRangeCalendar::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  const double scale = textScaleFactor(*this);
  const double left = (get_allocated_width() - 7.0 * kCell) / 2;
  const double r = kCell / 2.0 - 2;

  // Weekday initials from a known Monday.
  const date::year_month_day monday = date::year{2024} / 1 / 1;
  for (int c = 0; c < 7; ++c) {
    auto layout = layoutFor(*this, formatDaySkeleton(plusDays(monday, c), "EEEEE", language_),
                            theme.textTheme.bodySmall, theme, scale);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    setSourceColor(cr, s.onSurfaceVariant);
    cr->move_to(left + c * kCell + (kCell - w) / 2.0, (kHeaderHeight - h) / 2.0);
    layout->show_in_cairo_context(cr);
  }

  const date::year_month_day firstOfMonth = month_ / 1;
  const int offset = columnOf(firstOfMonth);
  const unsigned days = unsigned(date::year_month_day_last(month_ / date::last).day());
  const date::year_month_day today =
      TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), localZone())
          .calendarDate();
  for (unsigned d = 1; d <= days; ++d) {
    const date::year_month_day day = month_ / date::day(d);
    // The reverse of dayAt: with an offset of 3 the 5th gets index 7, so row 1 and column 0.
    const int index = offset + static_cast<int>(d) - 1;
    const double x = left + (index % 7) * kCell;
    const double y = kHeaderHeight + (index / 7) * kCell;
    const double cx = x + kCell / 2.0, cy = y + kCell / 2.0;
    // The day before left the current point at its number: an arc from there would draw a line
    // into this day's ring.
    cr->begin_new_path();
    const bool isStart = start_ && day == *start_;
    const bool isEnd = end_ && day == *end_;
    const bool inside = start_ && end_ && day > *start_ && day < *end_;
    // The band that joins start and end, drawn under their discs.
    if (start_ && end_ && *start_ != *end_ && (inside || isStart || isEnd)) {
      // The band runs from the centre of the start's disc to the centre of the end's and fills the
      // whole cell in between, so neighbouring pieces meet without a gap. A range of one day has
      // no band.
      const double bandLeft = isStart ? cx : x;
      const double bandRight = isEnd ? cx : x + kCell;
      cr->rectangle(bandLeft, cy - r, bandRight - bandLeft, 2 * r);
      setSourceColor(cr, s.primaryContainer);
      cr->fill();
    }
    Color text = s.onSurface;
    if (isStart || isEnd) {
      cr->arc(cx, cy, r, 0, 2 * M_PI);
      setSourceColor(cr, s.primary);
      cr->fill();
      text = s.onPrimary;
    } else if (inside) {
      text = s.onPrimaryContainer;
    } else if (day == today) {
      cr->arc(cx, cy, r - 0.5, 0, 2 * M_PI);
      setSourceColor(cr, s.primary);
      cr->set_line_width(1);
      cr->stroke();
      text = s.primary;
    }
    // Comes after the other colours, so a day outside the bounds looks unavailable even when it is
    // today.
    if (!selectable(day)) text = s.onSurface.withAlpha(97);
    if (has_focus() && day == focus_) {
      cr->arc(cx, cy, r + 1, 0, 2 * M_PI);
      // On a filled disc a ring in the disc's own colour would not stand out. With radius r + 1
      // and width 2 the ring lies around the disc and ends at the cell's edge.
      setSourceColor(cr, isStart || isEnd ? s.onSurface : s.primary);
      cr->set_line_width(2);
      cr->stroke();
    }
    auto layout = layoutFor(*this, std::to_string(d), theme.textTheme.bodyMedium, theme, scale);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    setSourceColor(cr, text);
    cr->move_to(cx - w / 2.0, cy - h / 2.0);
    layout->show_in_cairo_context(cr);
  }
  return true;
}

}  // namespace mensalo
