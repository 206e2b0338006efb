#pragma once

#include <date/date.h>

#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/widgets/dialog_surface.h"

namespace Gtk {
class Button;
class Label;
}  // namespace Gtk

namespace mensalo {

class DateRangeCalendar;

struct DatePickerRequest {
  date::year_month_day initialDate;
  date::year_month_day firstDate;
  date::year_month_day lastDate;
  // The language of the shown date.
  std::string languageCode = "de";
  std::string title;
  // The buttons; pickDate fills empty ones from the context's catalogue.
  std::string cancelLabel;
  std::string okLabel;
};

// A month calendar in the window's dialog layer, paged by month and by year: the chosen day in
// words above it, days outside the bounds cannot be taken, months outside them cannot be shown.
// Months, weekdays and the week's first day are those of the request's language.
class DatePickerDialog : public DialogSurface {
 public:
  explicit DatePickerDialog(DatePickerRequest request);

  // The day the calendar shows as chosen.
  date::year_month_day selectedDate() const;
  // The month the grid shows.
  date::year_month shownMonth() const;
  // Selects a day (clamped into the bounds), as a click on it does.
  void select(const date::year_month_day& day);
  bool selectable(const date::year_month_day& day) const;
  // Closes with the chosen day when it may be taken.
  void confirm();

 private:
  void onChanged();

  DatePickerRequest request_;
  DateRangeCalendar* calendar_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* month_ = nullptr;
  Gtk::Button* previousYear_ = nullptr;
  Gtk::Button* previousMonth_ = nullptr;
  Gtk::Button* nextMonth_ = nullptr;
  Gtk::Button* nextYear_ = nullptr;
  Gtk::Button* ok_ = nullptr;
};

// Opens the picker over the context's window; the chosen day, or none when it is cancelled or
// cannot be shown.
Future<std::optional<date::year_month_day>> pickDate(Gtk::Widget& context,
                                                     DatePickerRequest request);

}  // namespace mensalo
