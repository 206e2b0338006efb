#pragma once

#include <memory>
#include <vector>

#include "src/widgets/default_dialog.h"

namespace mensalo {

class AppLocalizations;

// Picks the calendar year of the invoice list: ten past years, the current one and the next.
// Closes with the picked year (an int), or with none when cancelled.
class InvoiceYearDialog : public DefaultDialog {
 public:
  static constexpr int kPickerHeight = 260;
  static constexpr int kYearsBack = 10;

  InvoiceYearDialog(int currentYear, int selectedYear,
                    std::shared_ptr<const AppLocalizations> l10n);

  // The years offered in the given year, oldest first.
  static std::vector<int> offeredYears(int currentYear);
};

}  // namespace mensalo
