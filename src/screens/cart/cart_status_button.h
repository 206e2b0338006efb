#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdint>

namespace mensalo {

// The app-bar button of the cart: how many entries it holds, or that orders go out without a
// cart; a tap opens the cart, or the settings where the cart is switched back on.
class CartStatusButton : public Gtk::Button {
 public:
  CartStatusButton();

  // The number of entries of the meal planner's current cart.
  void setEntryCount(std::int64_t count);
  std::int64_t entryCount() const { return count_; }
  // Whether the settings at the button order without cart (read at every build and tap).
  bool orderWithoutCart();
  // Where a tap leads.
  static const char* targetFor(bool orderWithoutCart) {
    return orderWithoutCart ? "/login/settings" : "/login/cart";
  }

 protected:
  void on_clicked() override;
  void on_hierarchy_changed(Gtk::Widget* previousTopLevel) override;

 private:
  void rebuild();

  std::int64_t count_ = 0;
  Gtk::Label title_;
  Gtk::Label subtitle_;
};

}  // namespace mensalo
