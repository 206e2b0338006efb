#pragma once

#include <string>

namespace mensalo {

// What the toolkit's own controls say (cancel, close, the date pickers' labels, the toggle that
// shows what a field or section hides), in the program's languages, as a UI toolkit brings them
// beside the application's catalogue. Another language gets the English texts. Cancel, close,
// OK and back say what the catalogue says for them (the day picker's cancel, the alerts' OK, the
// screens' close and back).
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
  // "{} anzeigen": the name of a toggle that shows what its field or section hides (a password,
  // a group's entries); `{}` stands for what it shows.
  std::string show;
  // The buttons that turn a paged strip (the news carousel) back and on.
  std::string previousPage;
  std::string nextPage;

  std::string showing(const std::string& what) const;
};

const ToolkitTexts& toolkitTexts(const std::string& languageCode);

}  // namespace mensalo
