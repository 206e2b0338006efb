#pragma once

#include <optional>

#include "mensalo/async/future.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

// Asks whether the whole cart shall be ordered, at a charge.
class CartOrderDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "cart_order_dialog";

  explicit CartOrderDialog(Gtk::Widget& context);

  // True to order the cart, false when cancelled, none when dismissed.
  static Future<std::optional<bool>> show(Gtk::Widget& context);
};

}  // namespace mensalo
