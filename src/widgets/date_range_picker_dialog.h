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

// A chosen period, both ends included.
struct PickedDateRange {
  date::year_month_day start;
  date::year_month_day end;
  bool operator==(const PickedDateRange&) const = default;
};

struct DateRangePickerRequest {
  date::year_month_day firstDate;
  date::year_month_day lastDate;
  // Clamped into the bounds before the picker opens.
  std::optional<PickedDateRange> initialRange;
  std::string languageCode = "de";
};

// The initial range as the picker shows it: both ends within the bounds, the end not before the
// start.
std::optional<PickedDateRange> clampedRange(const std::optional<PickedDateRange>& range,
                                            const date::year_month_day& firstDate,
                                            const date::year_month_day& lastDate);

// The period picker in the window's dialog layer: the chosen period in words, a month grid with
// its month paging, and cancel and confirm buttons. Confirming with only a start picks that day.
class DateRangePickerDialog : public DialogSurface {
 public:
  explicit DateRangePickerDialog(DateRangePickerRequest request);

  DateRangeCalendar& calendar() { return *calendar_; }
  // Closes with the chosen range, when a start is chosen.
  void confirm();

 private:
  void onChanged();

  DateRangePickerRequest request_;
  DateRangeCalendar* calendar_ = nullptr;
  Gtk::Label* heading_ = nullptr;
  Gtk::Label* month_ = nullptr;
  Gtk::Button* previous_ = nullptr;
  Gtk::Button* next_ = nullptr;
  Gtk::Button* ok_ = nullptr;
};

// Opens the picker over the context's window through the dialog layer; the chosen range, or none
// when it is cancelled or cannot be shown.
Future<std::optional<PickedDateRange>> showDateRangePicker(Gtk::Widget& context,
                                                           DateRangePickerRequest request);

}  // namespace mensalo
