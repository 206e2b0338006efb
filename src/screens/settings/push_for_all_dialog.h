#pragma once

#include <optional>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

// Asks whether push notifications are to be turned on for every stored profile or only for the
// present one; it cannot be dismissed by a tap beside it.
class PushForAllDialog {
 public:
  static constexpr const char* kName = "settings_push_for_all_dialog";

  PushForAllDialog() = delete;

  // True: every profile; false (or none): the present one only.
  static Future<std::optional<bool>> show(Gtk::Widget& context);
};

}  // namespace mensalo
