#pragma once

#include <optional>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

// Asks whether every setting and profile of the program is to be deleted.
class SettingsDeleteDialog {
 public:
  static constexpr const char* kName = "settings_delete_dialog";

  SettingsDeleteDialog() = delete;

  // True: delete; false: cancelled; none: dismissed.
  static Future<std::optional<bool>> show(Gtk::Widget& context);
};

}  // namespace mensalo
