#include "src/screens/calendar/dish_card.h"

#include <gtkmm/overlay.h>
#include <gtkmm/spinner.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <utility>

#include "mensalo/ui/fonts.h"
#include "src/extensions/color_contrast.h"
#include "src/extensions/date_format.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/dish.h"
#include "src/screens/calendar/calendar_styles.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/shopping_cart_input.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kOrderButtonSize = 50;
constexpr int kCardPadding = 15;
constexpr int kCo2InfoSize = 14;
constexpr double kCornerRadius = 12;
constexpr std::int64_t kStepperFadeMs = 100;

bool flag(const std::optional<bool>& value) {
  return value.value_or(false);
}

std::string nutritionLabel(const AppLocalizations* l10n) {
  return l10n ? l10n->screen_calendar_button_label_nutrition_information()
              : "Allergens, additives & nutrition";
}

void setSpinnerColor(Gtk::Spinner& spinner, Color color) {
  setWidgetCss(spinner, "color: " + color.toCss() + ";");
}

Gtk::Spinner* makeSpinner(int size) {
  auto* spinner = Gtk::make_managed<Gtk::Spinner>();
  spinner->set_size_request(size, size);
  spinner->set_no_show_all(true);
  return spinner;
}

}  // namespace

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
  if (d == nullptr) return look;
  const bool multiple = flag(d->allowMultipleDishOrders);
  const bool orderable = flag(d->isOrderable);
  const bool ordered = flag(d->ordered);
  const bool inCartForOrder = flag(d->inCartForOrder);
  const bool inCartForCancellation = flag(d->inCartForCancellation);
  look.useStepper = multiple && orderable;
  look.stepperAmount =
      (inCartForOrder || inCartForCancellation) ? d->cartAmount.value_or(0) : d->amount.value_or(0);
  look.isHighlighted = ordered || inCartForOrder;
  look.buttonEnabled = !multiple && (ordered ? flag(d->isCancelable) : orderable);
  if (!orderable) {
    look.icon = icons::kLockOutline;
  } else if (!multiple) {
    if (inCartForCancellation) {
      look.icon = icons::kClose;
    } else if (ordered || inCartForOrder) {
      look.icon = icons::kCheck;
    }
  }
  look.badgeLoader = look.showLoader && look.icon == icons::kCheck;
  look.fullLoader = look.showLoader && !look.badgeLoader;
  look.cartBadge = inCartForOrder || inCartForCancellation;
  return look;
}

// ---- OrderButton ----

namespace {

// One glyph of the icon font centred on a point: the button draws its icons itself, a page
// holds dozens of these buttons.
void drawGlyph(const Cairo::RefPtr<Cairo::Context>& cr, char32_t codepoint, int size, Color color,
               double cx, double cy) {
  if (codepoint == 0) return;
  // Each glyph is shaped once for the process: a page draws dozens of the same few.
  static std::map<std::pair<char32_t, int>, PangoLayout*> shaped;
  PangoLayout*& layout = shaped[{codepoint, size}];
  if (layout == nullptr) {
    char text[8] = {};
    g_unichar_to_utf8(static_cast<gunichar>(codepoint), text);
    layout = pango_cairo_create_layout(cr->cobj());
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, ui::kIconFontFamily);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text, -1);
  } else {
    pango_cairo_update_layout(cr->cobj(), layout);
  }
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  setSourceColor(cr, color);
  cr->move_to(cx - logical.width / 2.0 - logical.x, cy - logical.height / 2.0 - logical.y);
  pango_cairo_show_layout(cr->cobj(), layout);
}

// The CO2 row: the info mark, drawn by the button itself, before the indicator.
class Co2Button : public Gtk::Button {
 public:
  Co2Button() { makeBareButton(*this); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    drawGlyph(cr, icons::kInfo, kCo2InfoSize, WidgetTheme::current().colorScheme.primary,
              kCo2InfoSize / 2.0, get_allocated_height() / 2.0);
    return Gtk::Button::on_draw(cr);
  }
};

}  // namespace

OrderButton::OrderButton() {
  ui::registerAppFonts();
  set_name("order_button");
  makeBareButton(*this);
  set_size_request(kOrderButtonSize, kOrderButtonSize);
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_START);
}

OrderButton::~OrderButton() = default;

void OrderButton::show(const DishOrderLook& look, Color primary, Color surface) {
  icon_ = look.fullLoader ? 0 : look.icon;
  foreground_ = look.isHighlighted ? calendarOrderForegroundColor(primary) : primary;
  fill_ = look.isHighlighted ? primary : surface;
  border_ = foreground_;
  borderWidth_ = look.isHighlighted ? 2 : 1;
  loader_ = look.fullLoader ? Loader::full : look.badgeLoader ? Loader::badge : Loader::none;
  cartBadge_ = !look.fullLoader && !look.badgeLoader && look.cartBadge;
  acceptsTap_ = look.buttonEnabled && !look.isPending;
  set_sensitive(look.buttonEnabled);

  // The loader is made when first needed: most buttons never show one.
  if (loader_ != Loader::none && spinner_ == nullptr) {
    spinner_ = Gtk::make_managed<Gtk::Spinner>();
    add(*spinner_);
  }
  if (spinner_ != nullptr) {
    const bool full = loader_ == Loader::full;
    spinner_->set_name(full ? "order_loader" : "order_badge_loader");
    spinner_->set_size_request(full ? 24 : 12, full ? 24 : 12);
    spinner_->set_halign(full ? Gtk::ALIGN_CENTER : Gtk::ALIGN_START);
    spinner_->set_valign(full ? Gtk::ALIGN_CENTER : Gtk::ALIGN_END);
    spinner_->set_margin_start(full ? 0 : 4);
    spinner_->set_margin_bottom(full ? 0 : 4);
    spinner_->set_visible(loader_ != Loader::none);
    if (loader_ != Loader::none) {
      setSpinnerColor(*spinner_, foreground_);
      spinner_->start();
    } else {
      spinner_->stop();
    }
  }
  queue_draw();
}

bool OrderButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double inset = borderWidth_ / 2;
  roundedRectPath(cr, inset, inset, w - borderWidth_, h - borderWidth_, kCornerRadius);
  setSourceColor(cr, fill_);
  cr->fill_preserve();
  setSourceColor(cr, border_);
  cr->set_line_width(borderWidth_);
  cr->stroke();
  drawGlyph(cr, icon_, 40, foreground_, w / 2, h / 2);
  // The cart mark in the lower left corner, 4 px in.
  if (cartBadge_) drawGlyph(cr, icons::kShoppingCart, 12, foreground_, 4 + 6, h - 4 - 6);
  return Gtk::Button::on_draw(cr);
}

// ---- DishCard ----

std::optional<std::string> DishCard::semanticOrderStatus(const FoodDayDish& dish,
                                                         const AppLocalizations* l10n) {
  if (!flag(dish.isOrderable)) {
    return l10n ? l10n->screen_calendar_semantics_dish_order_status_locked() : "locked";
  }
  if (flag(dish.inCartForCancellation)) {
    return l10n ? l10n->screen_calendar_semantics_dish_order_status_in_cancellation()
                : "Cancellation in cart";
  }
  if (flag(dish.ordered)) {
    return l10n ? l10n->screen_calendar_semantics_dish_order_status_ordered() : "ordered";
  }
  if (flag(dish.inCartForOrder)) {
    return l10n ? l10n->screen_calendar_semantics_dish_order_status_in_order() : "Order in cart";
  }
  return std::nullopt;
}

DishCard::DishCard(const DishCardInput& input, DishCardActions actions,
                   const PendingOrderEvent& pending)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kCardPadding),
      actions_(std::move(actions)),
      cardId_(input.cardId),
      isDish_(input.isDish) {
  set_name(input.dishKey ? "mealSliver_" + *input.dishKey : "recipeGroupSliver_" + cardId_);
  // The padding is the rows' margins (the card paints its whole box): no box of its own for it,
  // a page holds dozens of cards.
  mainRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kCardPadding);
  mainRow_->set_margin_start(kCardPadding);
  mainRow_->set_margin_end(kCardPadding);
  mainRow_->set_margin_top(kCardPadding);
  mainRow_->set_margin_bottom(kCardPadding);
  pack_start(*mainRow_, false, false);
  buildTextArea(input);
  themeChanged_ = WidgetTheme::signalChanged().connect([this] { restyle(); });
  refresh(input, pending);
}

DishCard::~DishCard() {
  themeChanged_.disconnect();
}

void DishCard::buildTextArea(const DishCardInput& input) {
  textColumn_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  textColumn_->set_hexpand(true);
  text_ = Gtk::make_managed<DishRichText>();
  text_->set_name("dish_card_text");
  text_->setMaxNaturalWidth(2000);
  const std::string label = nutritionLabel(input.l10n.get());
  if (isDish_) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    makeBareButton(*button);
    button->set_name("nutritionButton_" + cardId_);
    button->add(*text_);
    a11y::setName(*button, label);
    button->signal_clicked().connect([this] {
      if (actions_.onInfo) actions_.onInfo();
    });
    textArea_ = button;
  } else {
    // A recipe group only informs: nothing to press.
    textArea_ = text_;
  }
  textColumn_->pack_start(*textArea_, false, false);
  mainRow_->pack_start(*textColumn_, true, true);
}

void DishCard::showText(const DishCardInput& input) {
  const Theme& theme = WidgetTheme::current();
  DishTextStyle titleStyle = dishTextStyleOf(theme.textTheme.bodyMedium);
  titleStyle.color = toRgbaColor(theme.colorScheme.primary);
  std::vector<DishSpan> spans = {textRun(input.title + "\n", titleStyle)};
  std::string spoken = input.title;
  if (input.description != nullptr) {
    DishSpanOptions options;
    options.translationOnly = true;
    for (DishSpan& span : toSpanList(*input.description, input.textContext,
                                     toRgbaColor(theme.colorScheme.surface), options)) {
      spans.push_back(std::move(span));
    }
    spoken += ". " + accessibleText(*input.description, input.textContext);
  }
  if (isDish_) {
    // Below the text, what a press opens: the info mark and the nutrition label, small.
    DishTextStyle icon;
    icon.fontFamily = ui::kIconFontFamily;
    icon.fontSize = 14;
    icon.color = titleStyle.color;
    icon.height = 1.4;
    DishTextStyle small = titleStyle;
    small.fontSize = 10;
    char glyph[8] = {};
    g_unichar_to_utf8(static_cast<gunichar>(icons::kInfo), glyph);
    spans.push_back(textRun("\n", titleStyle));
    spans.push_back(textRun(glyph, icon));
    spans.push_back(textRun(" " + nutritionLabel(input.l10n.get()), small));
  }
  text_->setSpans(std::move(spans));
  text_->setAccessibleText(spoken);
}

void DishCard::showCo2(const DishCardInput& input) {
  std::optional<double> kilograms;
  if (input.dish != nullptr) {
    kilograms = Co2Indicator::totalKilogramsForDish(input.dish->co2Per100g, input.dish->dishWeight);
    if (!Co2Indicator::hasDisplayableValue(kilograms)) kilograms.reset();
  }
  if (kilograms == co2Kilograms_ && (co2_ != nullptr) == kilograms.has_value()) return;
  co2Kilograms_ = kilograms;
  if (co2_ != nullptr) {
    textColumn_->remove(*co2_);
    delete co2_;
    co2_ = nullptr;
  }
  if (!kilograms) return;
  co2_ = Gtk::make_managed<Co2Button>();
  co2_->set_name("co2Button_" + cardId_);
  co2_->set_halign(Gtk::ALIGN_START);
  auto* indicator = Gtk::make_managed<Co2Indicator>(*kilograms, input.languageCode, 100, true);
  indicator->set_margin_start(kCo2InfoSize + 5);
  co2_->add(*indicator);
  a11y::setName(*co2_,
                input.l10n ? input.l10n->screen_calendar_co2_footprint_title() : "CO₂-Fußabdruck");
  co2_->signal_clicked().connect([this] {
    if (actions_.onCo2) actions_.onCo2();
  });
  co2_->set_margin_top(2);
  textColumn_->pack_start(*co2_, false, false);
  co2_->show_all();
}

void DishCard::describeOrderButton(const DishCardInput& input) {
  const AppLocalizations* l10n = input.l10n.get();
  const std::int64_t deliveryMs = input.dish ? input.dish->deliveryDate.value_or(0) : 0;
  const std::string date =
      formatDateSkeleton(deliveryMs, berlinZone(), "yMMMd", input.languageCode);
  orderLabel_ = l10n ? l10n->screen_calendar_semantics_label_meal_from(date) : "Meal from " + date;
  std::string meal;
  if (input.description != nullptr) meal = accessibleText(*input.description, input.textContext);
  std::string status;
  if (input.dish != nullptr) status = semanticOrderStatus(*input.dish, l10n).value_or("");
  orderValue_ = l10n ? l10n->screen_calendar_semantics_value_meal_status(meal, status)
                     : meal + ", Status: " + status;
  orderHint_ = l10n ? l10n->screen_calendar_semantics_hint_meal() : "Tap to change order";
  if (orderButton_ == nullptr) return;
  a11y::setName(*orderButton_, orderLabel_);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(orderButton_->gobj()))) {
    atk_object_set_description(accessible, (orderValue_ + ". " + orderHint_).c_str());
  }
  orderButton_->set_tooltip_text(orderHint_);
}

void DishCard::showOrderControl(const DishCardInput& input) {
  const Theme& theme = WidgetTheme::current();
  const bool wantButton = isDish_ && !look_.useStepper;
  const bool wantStepper = isDish_ && look_.useStepper;
  if (!wantButton && orderButton_ != nullptr) {
    mainRow_->remove(*orderButton_);
    delete orderButton_;
    orderButton_ = nullptr;
  }
  if (!wantStepper && stepperOverlay_ != nullptr) {
    remove(*stepperOverlay_);
    delete stepperOverlay_;
    mainRow_->set_margin_bottom(kCardPadding);
    stepperOverlay_ = nullptr;
    stepper_ = nullptr;
    stepperLoader_ = nullptr;
    stepperOpacity_.reset();
  }
  if (wantButton) {
    if (orderButton_ == nullptr) {
      orderButton_ = Gtk::make_managed<OrderButton>();
      orderButton_->set_name("orderButton_" + cardId_);
      orderButton_->signal_clicked().connect([this] {
        if (orderButton_->acceptsTap() && isDish_ && actions_.onOrder) {
          actions_.onOrder(std::nullopt);
        }
      });
      mainRow_->pack_end(*orderButton_, false, false);
      orderButton_->show_all();
    }
    orderButton_->show(look_, theme.colorScheme.primary, theme.colorScheme.surface);
    describeOrderButton(input);
  }
  if (wantStepper) {
    ShoppingCartInputConfig config;
    config.amount = static_cast<double>(look_.stepperAmount);
    config.buttonDebounceMs = 500;
    config.typingDebounceMs = 1000;
    config.stepSize = 1;
    config.minAmount = 0;
    config.maxAmount = 2147483647;
    config.lastUnitIcon =
        input.orderWithoutCart ? icons::kDeleteOutline : icons::kRemoveShoppingCart;
    if (!input.orderWithoutCart) config.firstUnitIcon = icons::kAddShoppingCart;
    // A commit that lands while a request is pending is the day column's to keep and send once
    // the meal group is free; the card only passes it on. The stepper may report after the card
    // is gone, so the action is held by value.
    config.onAmountChanged = [onOrder = actions_.onOrder](double amount) {
      if (onOrder) onOrder(static_cast<int>(std::llround(amount)));
    };
    if (stepper_ == nullptr) {
      stepperOverlay_ = Gtk::make_managed<Gtk::Overlay>();
      stepperOverlay_->set_halign(Gtk::ALIGN_END);
      stepperOverlay_->set_margin_start(kCardPadding);
      stepperOverlay_->set_margin_end(kCardPadding);
      stepperOverlay_->set_margin_bottom(kCardPadding);
      mainRow_->set_margin_bottom(0);
      stepper_ = Gtk::make_managed<ShoppingCartInput>(config, "stepper_" + cardId_);
      stepperOverlay_->add(*stepper_);
      pack_start(*stepperOverlay_, false, false);
      stepperOverlay_->show_all();
      stepperOpacity_ = std::make_unique<AnimatedValue>(
          *stepper_, kStepperFadeMs, ui::Curve::linear,
          [this] { stepper_->set_opacity(stepperOpacity_->value()); });
      stepperOpacity_->jumpTo(1.0);
    } else {
      stepper_->update(config);
    }
    stepper_->set_sensitive(!look_.isPending);
    stepperOpacity_->setTarget(look_.isPending ? 0.4 : 1.0);
    if (AnimatedValue::jumpsToEnd()) stepper_->set_opacity(look_.isPending ? 0.4 : 1.0);
    if (look_.showLoader && stepperLoader_ == nullptr) {
      stepperLoader_ = makeSpinner(20);
      stepperLoader_->set_name("stepperLoader_" + cardId_);
      stepperLoader_->set_halign(Gtk::ALIGN_END);
      stepperLoader_->set_valign(Gtk::ALIGN_CENTER);
      stepperLoader_->set_margin_end(8);
      stepperOverlay_->add_overlay(*stepperLoader_);
      stepperOverlay_->set_overlay_pass_through(*stepperLoader_, true);
    }
    if (stepperLoader_ != nullptr) {
      if (look_.showLoader) setSpinnerColor(*stepperLoader_, theme.colorScheme.primary);
      stepperLoader_->set_visible(look_.showLoader);
      if (look_.showLoader) {
        stepperLoader_->start();
      } else {
        stepperLoader_->stop();
      }
    }
    describeOrderButton(input);
  }
}

void DishCard::refresh(const DishCardInput& input, const PendingOrderEvent& pending) {
  isLast_ = input.isLast;
  look_ = DishOrderLook::of(input, pending);
  showText(input);
  if (isDish_) showCo2(input);
  showOrderControl(input);
  queue_draw();
}

void DishCard::restyle() {
  queue_draw();
}

bool DishCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const double bottom = isLast_ ? kCornerRadius : 0;
  cr->begin_new_path();
  cr->move_to(0, 0);
  cr->line_to(w, 0);
  cr->line_to(w, h - bottom);
  if (bottom > 0) cr->arc(w - bottom, h - bottom, bottom, 0, M_PI / 2);
  cr->line_to(bottom, h);
  if (bottom > 0) cr->arc(bottom, h - bottom, bottom, M_PI / 2, M_PI);
  cr->close_path();
  setSourceColor(cr, isDish_ ? scheme.surfaceContainerLow : scheme.secondary.withAlpha(100));
  cr->fill();
  if (!isLast_) {
    setSourceColor(cr, isDish_ ? scheme.primary : scheme.secondary);
    cr->rectangle(0, h - 1, w, 1);
    cr->fill();
  }
  return Gtk::Box::on_draw(cr);
}

}  // namespace mensalo
