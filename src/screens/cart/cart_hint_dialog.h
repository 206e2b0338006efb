#pragma once

#include <memory>
#include <optional>

#include "mensalo/async/future.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

class Settings;
class SwitchRow;

// Reminds the customer that dishes in the cart are not ordered until the cart is sent. Its switch
// writes `cartHint` of the record it was opened for while it is open.
class CartHintDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "cart_hint_dialog";

  CartHintDialog(Gtk::Widget& context, std::shared_ptr<Settings> settings);

  // The switch's value when confirmed; none when dismissed.
  static Future<std::optional<bool>> show(Gtk::Widget& context, std::shared_ptr<Settings> settings);

 private:
  struct Parts;
  CartHintDialog(Gtk::Widget& context, std::shared_ptr<Settings> settings, const Parts& parts);

  std::shared_ptr<Settings> settings_;
  SwitchRow* switch_ = nullptr;
};

}  // namespace mensalo
