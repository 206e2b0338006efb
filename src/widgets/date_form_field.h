#pragma once

#include <date/date.h>
#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Gtk {
class Entry;
class Label;
}  // namespace Gtk

namespace mensalo {

// A read-only field showing a date in words; a click, Enter or Space opens the date picker, and
// so does typing, which goes on in the picker's input. Its check is run with the date, not with
// the text.
class DateFormField : public Gtk::Box {
 public:
  using Date = date::year_month_day;
  using Validator = std::function<std::optional<std::string>(const std::optional<Date>&)>;

  struct Options {
    std::optional<Date> initialDate;
    Validator validator;
    std::function<void(const Date&)> onDateSelected;
    // Default: 1 January 1900 and today (Europe/Berlin).
    std::optional<Date> firstDate;
    std::optional<Date> lastDate;
    std::string label;
    bool required = false;
    // The language the date is written in.
    std::function<std::string()> languageCode;
  };

  DateFormField(const std::string& name, Options options);
  ~DateFormField() override;

  const std::optional<Date>& currentDate() const { return current_; }
  // As a rebuild with another initial date: replaces the current date and its text.
  void setInitialDate(const std::optional<Date>& date);
  bool validate();
  std::string errorText() const;
  std::string text() const;
  // Opens the picker with the field's bounds (a tap does the same); typed: what its input starts
  // with.
  void openPicker(const std::string& typed = {});

  // Today in Europe/Berlin by the scheduler's clock.
  static Date today();
  static Date defaultFirstDate() { return date::year{1900} / date::January / date::day{1}; }

 private:
  void updateText();

  Options options_;
  std::optional<Date> current_;
  Gtk::Label* caption_ = nullptr;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Label* error_ = nullptr;
  bool picking_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
