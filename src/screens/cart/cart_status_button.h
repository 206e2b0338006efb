#pragma once

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <memory>

#include "src/themes/color.h"

namespace Gtk {
class DrawingArea;
}
namespace Pango {
class Layout;
}
namespace mensalo::ui {
class IconGlyph;
}

namespace mensalo {

class CartCountWatch;

// The app-bar button of the cart: how many entries it holds, or that orders go out without a
// cart; a tap opens the cart, or the settings where the cart is switched back on.
class CartStatusButton : public Gtk::Button {
 public:
  // The card colour of the tenant "orv".
  static constexpr Color kOrvCard{0xFF606500};
  static constexpr int kAvatarRadius = 14;
  static constexpr int kAvatarIconSize = 18;
  static constexpr int kCountGap = 6;

  struct Colors {
    Color card, avatarBackground, avatarIcon, title, subtitle, countCircle, countText;
  };

  CartStatusButton();
  ~CartStatusButton() override;

  // Sets the number shown (tests; the button follows the meal planner's cart by itself).
  void setEntryCount(std::int64_t count);
  std::int64_t entryCount() const { return count_; }
  // Whether the settings at the button order without cart (read at every build).
  bool orderWithoutCart();
  bool cartOffAtLastBuild() const { return cartOff_; }
  // Where a tap leads.
  static const char* targetFor(bool orderWithoutCart) {
    return orderWithoutCart ? "/login/settings" : "/login/cart";
  }
  const Colors& colors() const { return colors_; }
  // The count's circle: its diameter, 0 while no count is shown.
  double countDiameter() const;
  bool countShown() const;
  char32_t avatarIcon() const;
  // White or black, whichever reads better on the colour (the theme's brightness estimate).
  static Color readableOn(Color color);

 protected:
  void on_clicked() override;

 private:
  void rebuild();
  void attach();
  Glib::RefPtr<Pango::Layout> countLayout() const;

  std::int64_t count_ = 0;
  bool cartOff_ = false;
  Colors colors_{};
  Gtk::Label title_;
  Gtk::Label subtitle_;
  ui::IconGlyph* avatarGlyph_ = nullptr;
  Gtk::DrawingArea* countCircle_ = nullptr;
  std::unique_ptr<CartCountWatch> watch_;
  sigc::connection settingsChanged_;
  sigc::connection themeChanged_;
};

}  // namespace mensalo
