#pragma once

#include <date/date.h>

#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/widgets/dialog_surface.h"

namespace Gtk {
class Button;
class Entry;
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
  // What was typed already (into the date field that opened the picker): the picker starts in
  // its text input with it.
  std::string typed;
};

// A month calendar in the window's dialog layer, paged by month and by year, and a text input
// for a day typed in the language's short form: the chosen day in words above them, days outside
// the bounds cannot be taken, months outside them cannot be shown. The chosen day is the one the
// calendar shows (a page to another month or a key that moves the day chooses too). Months,
// weekdays and the week's first day are those of the request's language. Named by its title.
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
  void onTyped();

  DatePickerRequest request_;
  DateRangeCalendar* calendar_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* month_ = nullptr;
  Gtk::Button* previousYear_ = nullptr;
  Gtk::Button* previousMonth_ = nullptr;
  Gtk::Button* nextMonth_ = nullptr;
  Gtk::Button* nextYear_ = nullptr;
  Gtk::Button* ok_ = nullptr;
  Gtk::Entry* input_ = nullptr;
  Gtk::Label* inputError_ = nullptr;
  // Why the input's text names no day that may be taken; none while it does (or is empty).
  std::optional<std::string> inputRefusal_;
  // The input is written from the calendar, not typed; the calendar follows what is typed.
  bool writingInput_ = false;
  bool typing_ = false;
};

// Opens the picker over the context's window; the chosen day, or none when it is cancelled or
// cannot be shown.
Future<std::optional<date::year_month_day>> pickDate(Gtk::Widget& context,
                                                     DatePickerRequest request);

}  // namespace mensalo
