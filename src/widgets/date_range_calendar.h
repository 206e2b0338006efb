#pragma once

#include <date/date.h>
#include <gtkmm/drawingarea.h>

#include <optional>
#include <string>

namespace Gtk {
class Button;
}

namespace mensalo {

// One month as a grid of days (weeks from Monday), named and laid out in the given language, in
// which a range is chosen: the first pick is its start, a later day its end, an earlier day a new
// start. In single-day mode the chosen day (start and end alike) is the day looked at: a pick, a
// move of the keyboard's day and a page to another month all choose it. Days outside the
// bounds cannot be picked and months outside them are not shown. Arrow keys move the focused day
// (Page Up and Page Down by a month), Enter or Space picks it. A round icon button that pages a
// calendar (month or year), named for screen readers.
Gtk::Button* calendarPagingButton(char32_t glyph, const std::string& name,
                                  const std::string& tooltip);

class DateRangeCalendar : public Gtk::DrawingArea {
 public:
  static constexpr int kCell = 40;
  static constexpr int kHeaderHeight = 32;

  DateRangeCalendar(date::year_month_day firstDate, date::year_month_day lastDate,
                    std::string languageCode, bool singleDay = false);

  // Puts a range in place (clamped into the bounds) and shows its start's month.
  void setRange(std::optional<date::year_month_day> start, std::optional<date::year_month_day> end);
  const std::optional<date::year_month_day>& start() const { return start_; }
  const std::optional<date::year_month_day>& end() const { return end_; }

  // Picks a day as a click on it does; days outside the bounds are ignored.
  void pick(const date::year_month_day& day);
  bool selectable(const date::year_month_day& day) const;

  date::year_month shownMonth() const { return month_; }
  // Shows another month, kept within the bounds' months.
  void showMonth(date::year_month month);
  bool canShowPrevious() const;
  bool canShowNext() const;
  const date::year_month_day& focusedDay() const { return focus_; }
  // The day drawn at a point of the grid, if any.
  std::optional<date::year_month_day> dayAt(double x, double y) const;

  // Emitted when the range or the shown month changed.
  sigc::signal<void()>& signalChanged() { return changed_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus_in_event(GdkEventFocus* event) override;
  bool on_focus_out_event(GdkEventFocus* event) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  date::year_month_day clamped(const date::year_month_day& day) const;
  void moveFocus(const date::year_month_day& day);
  void updateAccessibleName();

  date::year_month_day first_;
  date::year_month_day last_;
  std::string language_;
  bool singleDay_;
  std::optional<date::year_month_day> start_;
  std::optional<date::year_month_day> end_;
  date::year_month month_;
  date::year_month_day focus_;
  sigc::signal<void()> changed_;
};

}  // namespace mensalo
