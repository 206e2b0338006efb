#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "src/config/app_mode.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

class AppLocalizations;

// What the environment dialog was closed with: an environment to switch to, or the debug
// maintenance notice.
struct ImprintModeChoice {
  std::optional<AppMode> mode;
  bool debugServiceModal = false;
};

// The hidden dialog of the imprint: the environments to switch to (production, test, local, the
// current one left out) and the debug maintenance notice.
class ImprintModeDialog : public DefaultDialog {
 public:
  ImprintModeDialog(AppMode current, std::shared_ptr<const AppLocalizations> l10n);

  // The environments offered from the current one, in order; the unit-test one never.
  static std::vector<AppMode> offeredModes(AppMode current);
};

// The dialog shown while the environment changes: a progress indicator and the message.
std::unique_ptr<Gtk::Widget> makeEnvironmentSwitchingDialog(const std::string& message);

}  // namespace mensalo
