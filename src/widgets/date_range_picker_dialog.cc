/*
 * Builds a modal picker for a period of days around a month grid, and hands the chosen period back
 * through a future. The calendar widget alone holds the range and the shown month; the dialog
 * keeps no copy and rereads both whenever the calendar signals a change. Paging buttons only ask
 * the calendar for another month, so the heading, month name and button states are all refreshed
 * on one path. Confirming turns the calendar's state into the result, while cancelling closes
 * without one.
 */
#include "src/widgets/date_range_picker_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "src/extensions/date_format.h"
#include "src/extensions/icon_glyphs.h"
#include "src/services/util_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/date_range_calendar.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

std::optional<PickedDateRange> clampedRange(const std::optional<PickedDateRange>& range,
                                            const date::year_month_day& firstDate,
                                            const date::year_month_day& lastDate) {
  if (!range) return std::nullopt;
  // std::clamp is undefined when its lower bound exceeds the upper, so reversed bounds shrink to
  // the single day firstDate.
  const date::year_month_day last = std::max(firstDate, lastDate);
  PickedDateRange r{std::clamp(range->start, firstDate, last),
                    std::clamp(range->end, firstDate, last)};
  // A reversed range collapses onto its start instead of being swapped: with bounds 1 to 31 March,
  // 20 to 12 March becomes 20 to 20 March.
  if (r.end < r.start) r.end = r.start;
  return r;
}

// Labels are created empty and filled by onChanged(), which dereferences the heading, month label,
// paging buttons and OK button. All of them must therefore exist before the calendar's signal is
// connected.
DateRangePickerDialog::DateRangePickerDialog(DateRangePickerRequest request)
    : request_(std::move(request)) {
  set_name("date_range_picker_dialog");
  const ToolkitTexts& texts = toolkitTexts(request_.languageCode);
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  inner->property_margin() = 24;
  pack_start(*inner, true, true);

  auto* title =
      makeStyledLabel(texts.selectRange, theme.textTheme.labelLarge, theme, s.onSurfaceVariant);
  title->set_name("date_range_picker_title");
  title->set_xalign(0);
  a11y::markDialogTitle(*title);
  inner->pack_start(*title, false, false);

  heading_ = makeStyledLabel("", theme.textTheme.headlineSmall, theme, s.onSurface);
  heading_->set_name("date_range_picker_heading");
  heading_->set_xalign(0);
  heading_->set_line_wrap(true);
  inner->pack_start(*heading_, false, false);

  auto* paging = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  previous_ =
      calendarPagingButton(icons::kChevronLeft, "date_range_picker_previous", texts.previousMonth);
  next_ = calendarPagingButton(icons::kChevronRight, "date_range_picker_next", texts.nextMonth);
  month_ = makeStyledLabel("", theme.textTheme.titleSmall, theme, s.onSurface);
  month_->set_name("date_range_picker_month");
  paging->pack_start(*previous_, false, false);
  paging->pack_start(*month_, true, true);
  paging->pack_start(*next_, false, false);
  inner->pack_start(*paging, false, false);

  const auto initial = clampedRange(request_.initialRange, request_.firstDate, request_.lastDate);
  calendar_ = Gtk::make_managed<DateRangeCalendar>(request_.firstDate, request_.lastDate,
                                                   request_.languageCode);
  calendar_->set_halign(Gtk::ALIGN_CENTER);
  inner->pack_start(*calendar_, false, false);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = Gtk::make_managed<Gtk::Button>(upperCaseLabel(texts.cancel));
  cancel->set_name("date_range_picker_cancel");
  cancel->get_style_context()->add_class("text");
  cancel->signal_clicked().connect([this]() { UtilService::closeDialog(*this); });
  buttons->pack_start(*cancel, false, false);
  // The cast is unchecked: makeFilledIconButton must return a widget that really is a Gtk::Button.
  ok_ = static_cast<Gtk::Button*>(makeFilledIconButton(icons::kCheck, texts.ok));
  ok_->set_name("date_range_picker_ok");
  ok_->signal_clicked().connect([this]() { confirm(); });
  buttons->pack_start(*ok_, false, false);
  inner->pack_start(*buttons, false, false);

  // Year-month arithmetic carries over the year, so one month back from January 2024 is December
  // 2023. showMonth() keeps the result within the bounds.
  previous_->signal_clicked().connect(
      [this]() { calendar_->showMonth(calendar_->shownMonth() - date::months(1)); });
  next_->signal_clicked().connect(
      [this]() { calendar_->showMonth(calendar_->shownMonth() + date::months(1)); });
  calendar_->signalChanged().connect([this]() { onChanged(); });
  if (initial) {
    calendar_->setRange(initial->start, initial->end);
  } else {
    calendar_->setRange(std::nullopt, std::nullopt);
  }
  // Called directly so the texts and button states are right at opening, whether or not setRange()
  // emitted a change.
  onChanged();
  show_all();
  // The grid takes the keyboard first, on the chosen start.
  signal_map().connect([this]() { calendar_->grab_focus(); });
}

void DateRangePickerDialog::onChanged() {
  const ToolkitTexts& texts = toolkitTexts(request_.languageCode);
  const std::string& lang = request_.languageCode;
  const auto& start = calendar_->start();
  const auto& end = calendar_->end();
  // A missing end shows its placeholder text, so after the first pick the heading reads as a date,
  // a dash and the end placeholder.
  heading_->set_text((start ? formatDaySkeleton(*start, "yMMMd", lang) : texts.startDate) + " – " +
                     (end ? formatDaySkeleton(*end, "yMMMd", lang) : texts.endDate));
  const date::year_month shown = calendar_->shownMonth();
  // The formatter is given a full date, so the first of the month stands in; the pattern prints
  // only month and year.
  month_->set_text(formatDaySkeleton(shown / 1, "yMMMM", lang));
  previous_->set_sensitive(calendar_->canShowPrevious());
  next_->set_sensitive(calendar_->canShowNext());
  // A start alone is enough, since confirm() fills in the end.
  ok_->set_sensitive(start.has_value());
}

void DateRangePickerDialog::confirm() {
  const auto& start = calendar_->start();
  // confirm() is public and can be called while the OK button is insensitive.
  if (!start) return;
  PickedDateRange picked{*start, calendar_->end().value_or(*start)};
  // std::any gives its value back only as the exact type stored, so this must stay the
  // PickedDateRange that showDateRangePicker() names.
  UtilService::closeDialog(*this, std::any(picked));
}

Future<std::optional<PickedDateRange>> showDateRangePicker(Gtk::Widget& context,
                                                           DateRangePickerRequest request) {
  return UtilService::showDialogDefault<PickedDateRange>(
      context, std::make_unique<DateRangePickerDialog>(std::move(request)), true,
      std::string("date_range_picker_dialog"));
}

}  // namespace mensalo
