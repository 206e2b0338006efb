#pragma once

#include <gtkmm/eventbox.h>

#include <cstdint>
#include <memory>

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk

namespace mensalo {

class AnimatedValue;
class CartCountWatch;
class MinimalBatch;

// The slim strip over the calendar and the home page of narrow windows: how many entries the cart
// holds and the way to it. It slides open while the cart holds entries and closes when it empties.
class CartBar : public Gtk::EventBox {
 public:
  // From this window width on, the bar is not shown (wide layouts show the cart elsewhere).
  static constexpr int kHiddenFromWidth = 800;
  // Below this strip width the button shows only its icon.
  static constexpr int kIconOnlyBelow = 240;
  static constexpr std::int64_t kAnimationMs = 300;
  static constexpr const char* kCartLocation = "/login/cart";

  CartBar();
  ~CartBar() override;

  std::int64_t count() const;
  // 0 closed, 1 open.
  double openFraction() const;
  bool hiddenByWidth() const { return hiddenByWidth_; }
  bool iconOnly() const { return iconOnly_; }
  Gtk::Button& button() { return *button_; }

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void onCount(std::int64_t count);
  void followWindow();
  void setHiddenByWidth(bool hidden);
  void setIconOnly(bool iconOnly);
  void restyle();

  Gtk::Box* row_ = nullptr;
  MinimalBatch* batch_ = nullptr;
  Gtk::Label* text_ = nullptr;
  Gtk::Button* button_ = nullptr;
  Gtk::Label* buttonText_ = nullptr;
  std::unique_ptr<AnimatedValue> height_;
  std::unique_ptr<CartCountWatch> watch_;
  bool hiddenByWidth_ = false;
  bool iconOnly_ = false;
  bool layoutPending_ = false;
  sigc::connection windowWatch_;
  sigc::connection themeChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
