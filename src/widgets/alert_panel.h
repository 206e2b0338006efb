#pragma once

#include <optional>
#include <string>

#include "src/widgets/dialog_surface.h"

namespace mensalo {

// The error and information alert: an icon, a title, the message and one OK button that
// closes the alert.
class AlertPanel : public DialogSurface {
 public:
  AlertPanel(char32_t icon, bool iconInPrimary, const std::string& title,
             const std::string& message, const std::string& okLabel);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
};

}  // namespace mensalo
