#pragma once

#include <string>

namespace mensalo {

// What the toolkit's own controls say (cancel, close, the date pickers' labels), in the
// program's languages, as a UI toolkit brings them beside the application's catalogue. Another
// language gets the English texts. Cancel, close, OK and back say what the catalogue says for
// them (the day picker's cancel, the alerts' OK, the screens' close and back).
struct ToolkitTexts {
  std::string cancel;
  std::string close;
  std::string ok;
  std::string selectRange;
  std::string startDate;
  std::string endDate;
  std::string previousMonth;
  std::string nextMonth;
  std::string previousYear;
  std::string nextYear;
  std::string back;
  // A typed date: the field's name, the form it takes, and what is wrong with a text.
  std::string dateInput;
  std::string dateHelp;
  std::string invalidDateFormat;
  std::string dateOutOfRange;
};

const ToolkitTexts& toolkitTexts(const std::string& languageCode);

}  // namespace mensalo
