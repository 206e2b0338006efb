#pragma once

#include <date/date.h>

#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/widgets/dialog_surface.h"

namespace Gtk {
class Button;
class Calendar;
class Label;
}  // namespace Gtk

namespace mensalo {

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

// A month calendar in the window's dialog layer: the chosen day in words above it, days outside
// the bounds cannot be taken, months outside them cannot be shown.
class DatePickerDialog : public DialogSurface {
 public:
  explicit DatePickerDialog(DatePickerRequest request);

  // The day the calendar shows as chosen.
  date::year_month_day selectedDate() const;
  // Selects a day (clamped into the bounds), as a click on it does.
  void select(const date::year_month_day& day);
  bool selectable(const date::year_month_day& day) const;
  // Closes with the chosen day when it may be taken.
  void confirm();

 private:
  void onMonthChanged();
  void onDaySelected();

  DatePickerRequest request_;
  Gtk::Calendar* calendar_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Button* ok_ = nullptr;
  bool adjusting_ = false;
};

// Opens the picker over the context's window; the chosen day, or none when it is cancelled or
// cannot be shown.
Future<std::optional<date::year_month_day>> pickDate(Gtk::Widget& context,
                                                     DatePickerRequest request);

}  // namespace mensalo
