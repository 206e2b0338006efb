#pragma once

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

// The contract-change notice of the signed-in customer, with the link to the new contract.
class ChangeContractDialog {
 public:
  static constexpr const char* kGuardKey = "change_contract_dialog";
  // Completes when the dialog is closed (at once when it is already open).
  static Future<void> show(Gtk::Widget& context);
};

}  // namespace mensalo
