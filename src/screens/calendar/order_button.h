#pragma once

#include <cstdint>
#include <string>

#include "src/screens/calendar/calendar_styles.h"
#include "src/themes/color.h"
#include "src/widgets/accessibility.h"

namespace mensalo {

struct DishCardInput;
class CircularProgressIndicator;
class PendingOrderEvent;

// White or black, whichever reads better on the colour (WCAG 2 relative luminance): the icon and
// border colour of a highlighted order button, whose fill is the primary colour.
Color calendarOrderForegroundColor(Color color);

// How the order state of a dish is shown, derived from its flags and the pending requests.
struct DishOrderLook {
  bool useStepper = false;
  std::int64_t stepperAmount = 0;
  bool isPending = false;
  bool showLoader = false;
  bool isHighlighted = false;
  bool buttonEnabled = false;
  // 0: no icon.
  char32_t icon = 0;
  bool badgeLoader = false;
  bool fullLoader = false;
  bool cartBadge = false;

  static DishOrderLook of(const DishCardInput& input, const PendingOrderEvent& pending);
  bool operator==(const DishOrderLook&) const = default;
};

// The 50 x 50 order button of a dish ordered once: fill, border and icon tell the order state, a
// loader turns while a request waits, a small cart marks a dish in the cart.
class OrderButton : public CardPartButton {
 public:
  enum class Loader { none, full, badge };
  static constexpr int kSize = 50;

  OrderButton();
  ~OrderButton() override;

  void show(const DishOrderLook& look, Color primary, Color surface);

  char32_t icon() const { return icon_; }
  Color fill() const { return fill_; }
  Color border() const { return border_; }
  double borderWidth() const { return borderWidth_; }
  Color foreground() const { return foreground_; }
  Loader loader() const { return loader_; }
  bool cartBadge() const { return cartBadge_; }
  // Enabled and no request of the dish or its meal group pending.
  bool acceptsTap() const { return acceptsTap_; }
  // The pending mark alone changed: nothing else it shows.
  void setAcceptsTap(bool accepts) { acceptsTap_ = accepts; }
  // What assistive technology reads (description: the dish, its status and the hint).
  void describe(const std::string& name, const std::string& description);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override;

 private:
  CircularProgressIndicator* spinner_ = nullptr;
  a11y::LazyText accessibleText_;
  char32_t icon_ = 0;
  Color fill_;
  Color border_;
  Color foreground_;
  double borderWidth_ = 1;
  Loader loader_ = Loader::none;
  bool cartBadge_ = false;
  bool acceptsTap_ = false;
};

}  // namespace mensalo
