/*
 * Reduces a dish's order state to a look and paints that look as a button. DishOrderLook::of
 * combines the dish's flags with the pending orders, and OrderButton::show turns the result into
 * colours, an icon, a loader and tap state kept in fields. Drawing reads only those fields, so a
 * changed dish becomes visible through another call to show, which queues the redraw.
 */
#include "src/screens/calendar/order_button.h"
#include "src/widgets/circular_progress_indicator.h"

#include <atkmm/object.h>

#include "mensalo/ui/fonts.h"
#include "src/extensions/color_contrast.h"
#include "src/extensions/icon_glyphs.h"
#include "src/models/dish.h"
#include "src/screens/calendar/dish_card.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/icon_glyph_paint.h"
#include "src/widgets/picture_cache.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr double kOrderButtonRadius = 12;

}  // namespace

// Picks white or black, whichever contrasts more with the colour by the ratio (lighter + 0.05) /
// (darker + 0.05); a tie goes to white. At luminance 0.5 white reaches about 1.9 and black 11, so
// black wins; at 0.1 it is 7 against 3 for white. The colour's own alpha is ignored.
Color calendarOrderForegroundColor(Color color) {
  const double l = relativeLuminance(Rgba{static_cast<std::uint8_t>(color.red()),
                                          static_cast<std::uint8_t>(color.green()),
                                          static_cast<std::uint8_t>(color.blue()), 255});
  return 1.05 / (l + 0.05) >= (l + 0.05) / 0.05 ? Color(0xFFFFFFFF) : Color(0xFF000000);
}

DishOrderLook DishOrderLook::of(const DishCardInput& input, const PendingOrderEvent& pending) {
  DishOrderLook look;
  const FoodDayDish* d = input.dish;
  look.isPending =
      pending.isDishPending(input.dishKey) || pending.isMealGroupPending(input.mealGroupKey);
  look.showLoader = pending.shouldShowDishLoader(input.dishKey) ||
                    pending.shouldShowMealGroupLoader(input.mealGroupKey);
  // Without a dish, only the pending and loader flags are filled in; badgeLoader and fullLoader
  // are not derived.
  if (d == nullptr) return look;
  const bool multiple = d->allowMultipleDishOrders.value_or(false);
  const bool orderable = d->isOrderable.value_or(false);
  const bool ordered = d->ordered.value_or(false);
  const bool inCartForOrder = d->inCartForOrder.value_or(false);
  const bool inCartForCancellation = d->inCartForCancellation.value_or(false);
  look.useStepper = multiple && orderable;
  // A dish in the cart shows the cart's amount even when that is missing, which counts as 0. With
  // 2 ordered and 3 in the cart, the stepper reads 3.
  look.stepperAmount =
      (inCartForOrder || inCartForCancellation) ? d->cartAmount.value_or(0) : d->amount.value_or(0);
  look.isHighlighted = ordered || inCartForOrder;
  // An ordered dish depends on being cancelable, not orderable, so a button with a lock can still
  // be enabled. Dishes that allow several orders never enable it.
  look.buttonEnabled = !multiple && (ordered ? d->isCancelable.value_or(false) : orderable);
  // The lock comes first, even for an ordered dish. For a single-order dish, a pending
  // cancellation in the cart outranks the check mark.
  if (!orderable) {
    look.icon = icons::kLockOutline;
  } else if (!multiple) {
    if (inCartForCancellation) {
      look.icon = icons::kClose;
    } else if (ordered || inCartForOrder) {
      look.icon = icons::kCheck;
    }
  }
  // A check mark stays visible with a small loader beside it; with another icon the full loader is
  // used. The two are never both set.
  look.badgeLoader = look.showLoader && look.icon == icons::kCheck;
  look.fullLoader = look.showLoader && !look.badgeLoader;
  look.cartBadge = inCartForOrder || inCartForCancellation;
  return look;
}

OrderButton::OrderButton() : Glib::ObjectBase("MensaloOrderButton") {
  ui::registerAppFonts();
  set_name("order_button");
  set_size_request(kSize, kSize);
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_START);
}

OrderButton::~OrderButton() = default;

// Can be called repeatedly: every field is set anew, and a spinner made earlier is reused.
void OrderButton::show(const DishOrderLook& look, Color primary, Color surface) {
  icon_ = look.fullLoader ? 0 : look.icon;
  foreground_ = look.isHighlighted ? calendarOrderForegroundColor(primary) : primary;
  fill_ = look.isHighlighted ? primary : surface;
  border_ = foreground_;
  borderWidth_ = look.isHighlighted ? 2 : 1;
  loader_ = look.fullLoader ? Loader::full : look.badgeLoader ? Loader::badge : Loader::none;
  // The cart mark gives way to either loader; the small one sits in the same corner in a
  // left-to-right layout.
  cartBadge_ = !look.fullLoader && !look.badgeLoader && look.cartBadge;
  // A pending order blocks the tap but leaves the button sensitive, so it does not take on the
  // disabled state.
  acceptsTap_ = look.buttonEnabled && !look.isPending;
  set_sensitive(look.buttonEnabled);

  // The loader is made when first needed: most buttons never show one.
  if (loader_ != Loader::none && spinner_ == nullptr) {
    spinner_ = Gtk::make_managed<CircularProgressIndicator>(24, 2.5, foreground_);
    add(*spinner_);
  }
  // One spinner serves both places, so size, alignment and margins are set on each call: 24 px in
  // the centre or 12 px in the corner.
  if (spinner_ != nullptr) {
    const bool full = loader_ == Loader::full;
    spinner_->set_name(full ? "order_loader" : "order_badge_loader");
    spinner_->setDiameter(full ? 24 : 12);
    spinner_->set_halign(full ? Gtk::ALIGN_CENTER : Gtk::ALIGN_START);
    spinner_->set_valign(full ? Gtk::ALIGN_CENTER : Gtk::ALIGN_END);
    spinner_->set_margin_start(full ? 0 : 4);
    spinner_->set_margin_bottom(full ? 0 : 4);
    spinner_->set_visible(loader_ != Loader::none);
    // It spins while it is shown.
    if (loader_ != Loader::none) spinner_->setColor(foreground_);
  }
  queue_draw();
}

bool OrderButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  // The box is one of a few pictures (fill, border, size) painted on every card.
  const std::string key =
      "order-button " + fill_.toCss() + " " + border_.toCss() + " " + std::to_string(borderWidth_);
  // The key has to name whatever changes the picture besides the size and scale passed here, or
  // two looks would share one picture.
  paintCachedPicture(cr, key, static_cast<int>(w), static_cast<int>(h), get_scale_factor(), 0, 0,
                     [&](const Cairo::RefPtr<Cairo::Context>& pc) {
                       // A stroke is centred on its path, so the path moves in by half the border:
                       // a width of 2 gives an inset of 1, and the outer edge meets the button's
                       // edge.
                       const double inset = borderWidth_ / 2;
                       roundedRectPath(pc, inset, inset, w - borderWidth_, h - borderWidth_,
                                       kOrderButtonRadius);
                       setSourceColor(pc, fill_);
                       pc->fill_preserve();
                       setSourceColor(pc, border_);
                       pc->set_line_width(borderWidth_);
                       pc->stroke();
                     });
  paintIconGlyph(cr, icon_, 40, foreground_, w / 2, h / 2);
  // The cart mark in the lower left corner, 4 px in.
  if (cartBadge_) paintIconGlyph(cr, icons::kShoppingCart, 12, foreground_, 4 + 6, h - 4 - 6);
  // Drawn last because the base class draws the spinner child, which belongs above the box.
  return Gtk::Button::on_draw(cr);
}

void OrderButton::describe(const std::string& name, const std::string& description) {
  accessibleText_.set(*this, name, description);
}

Glib::RefPtr<Atk::Object> OrderButton::get_accessible_vfunc() {
  auto accessible = Gtk::Button::get_accessible_vfunc();
  accessibleText_.give(accessible ? accessible->gobj() : nullptr);
  return accessible;
}

}  // namespace mensalo
