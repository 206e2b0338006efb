#pragma once

#include <memory>

#include "src/widgets/default_dialog.h"

namespace mensalo {

class AppLocalizations;

// Asks how to refresh the figures: cancel (no answer), recalculate fully (true) or reload the
// stored figures (false, the focused default).
class ManagementDashboardRefreshDialog : public DefaultDialog {
 public:
  static constexpr double kWidth = 560;

  explicit ManagementDashboardRefreshDialog(const AppLocalizations& texts);
  ~ManagementDashboardRefreshDialog() override;

  // Expires with the dialog.
  std::weak_ptr<bool> token() const { return token_; }

 private:
  std::shared_ptr<bool> token_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
