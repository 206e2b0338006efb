#pragma once

#include <optional>
#include <string>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

// The contract-change notice of the signed-in customer, with the button that opens its link.
class ChangeContractDialog {
 public:
  static constexpr const char* kGuardKey = "change_contract_dialog";
  static constexpr const char* kName = "change_contract_dialog";
  static constexpr double kParagraphBottomMargin = 12;

  ChangeContractDialog() = delete;

  // Completes when the dialog is closed (at once when it is already open).
  static Future<void> show(Gtk::Widget& context);
  // What a link of the notice opens: the trimmed address, none when it is empty. Every address
  // still passes the URL policy.
  static std::optional<std::string> linkTarget(const std::string& href);
};

}  // namespace mensalo
