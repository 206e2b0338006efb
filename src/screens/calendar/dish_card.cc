#include "src/screens/calendar/dish_card.h"
#include "src/widgets/circular_progress_indicator.h"

#include <gtkmm/tooltip.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "mensalo/ui/fonts.h"
#include "src/extensions/date_format.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/dish.h"
#include "src/screens/calendar/calendar_styles.h"
#include "src/screens/calendar/dish_card_parts.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/shopping_cart_input.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kCardPadding = 15;
// Below the text: the text column's spacing and the row's own margin.
constexpr int kCo2Gap = 2 + 2;
constexpr int kStepperLoaderSize = 20;
constexpr double kCornerRadius = 12;
constexpr std::int64_t kStepperFadeMs = 100;

bool flag(const std::optional<bool>& value) {
  return value.value_or(false);
}

std::string nutritionLabel(const AppLocalizations* l10n) {
  return l10n ? l10n->screen_calendar_button_label_nutrition_information()
              : "Allergens, additives & nutrition";
}

CircularProgressIndicator* makeSpinner(int size) {
  auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
      size, 2.5, WidgetTheme::current().colorScheme.primary);
  spinner->set_no_show_all(true);
  return spinner;
}

// The date of a meal as the order button says it: one text per day and language, and a page
// shows each day's date on every card.
const std::string& mealDate(std::int64_t ms, const std::string& language) {
  static std::map<std::pair<std::int64_t, std::string>, std::string> dates;
  auto& date = dates[{ms, language}];
  if (date.empty()) date = formatDateSkeleton(ms, berlinZone(), "yMMMd", language);
  return date;
}

}  // namespace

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

struct DishCard::Layout {
  Gtk::Allocation text;
  Gtk::Allocation co2;
  Gtk::Allocation order;
  Gtk::Allocation stepper;
  Gtk::Allocation loader;
  int height = 0;
};

DishCard::DishCard(const DishCardInput& input, DishCardActions actions,
                   const PendingOrderEvent& pending)
    : Glib::ObjectBase("MensaloDishCard"),
      actions_(std::move(actions)),
      cardId_(input.cardId),
      isDish_(input.isDish) {
  set_has_window(false);
  set_name(input.dishKey ? "mealSliver_" + *input.dishKey : "recipeGroupSliver_" + cardId_);
  buildTextArea();
  themeChanged_ = WidgetTheme::signalChanged().connect([this] {
    // The theme's font lays the text out.
    if (auto* button = dynamic_cast<DishTextButton*>(textArea_)) button->forget();
    queue_resize();
  });
  showDish(input, pending);
}

DishCard::~DishCard() {
  themeChanged_.disconnect();
}

const DishTextLayout& DishCard::text() const {
  if (recipeText_ != nullptr) return recipeText_->layout();
  return static_cast<const DishTextButton*>(textArea_)->layout();
}

Co2IndicatorFace* DishCard::co2Indicator() const {
  return co2_ != nullptr ? &static_cast<Co2RowButton*>(co2_)->face() : nullptr;
}

std::vector<Gtk::Widget*> DishCard::children() const {
  std::vector<Gtk::Widget*> out;
  for (Gtk::Widget* child :
       {textArea_, static_cast<Gtk::Widget*>(co2_), static_cast<Gtk::Widget*>(orderButton_),
        static_cast<Gtk::Widget*>(stepper_), static_cast<Gtk::Widget*>(stepperLoader_)}) {
    if (child != nullptr) out.push_back(child);
  }
  return out;
}

void DishCard::drop(Gtk::Widget* child) {
  if (child == nullptr) return;
  remove(*child);
  delete child;
}

void DishCard::buildTextArea() {
  if (isDish_) {
    auto* button = Gtk::make_managed<DishTextButton>();
    button->set_name("nutritionButton_" + cardId_);
    button->signal_clicked().connect([this] {
      if (actions_.onInfo) actions_.onInfo();
    });
    textArea_ = button;
  } else {
    // A recipe group only informs: nothing to press.
    recipeText_ = Gtk::make_managed<DishRichText>();
    recipeText_->set_name("dish_card_text");
    recipeText_->setMaxNaturalWidth(2000);
    textArea_ = recipeText_;
  }
  textArea_->set_parent(*this);
  textArea_->show();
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
  if (recipeText_ != nullptr) {
    recipeText_->setSpans(std::move(spans));
    recipeText_->setAccessibleText(spoken);
    return;
  }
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
  auto* button = static_cast<DishTextButton*>(textArea_);
  button->setSpans(std::move(spans));
  // The button is named by what it opens; what it shows is its description.
  button->describe(nutritionLabel(input.l10n.get()), spoken);
}

void DishCard::showCo2(const DishCardInput& input) {
  std::optional<double> kilograms;
  if (input.dish != nullptr) {
    kilograms = Co2Indicator::totalKilogramsForDish(input.dish->co2Per100g, input.dish->dishWeight);
    if (!Co2Indicator::hasDisplayableValue(kilograms)) kilograms.reset();
  }
  if (kilograms == co2Kilograms_ && (co2_ != nullptr) == kilograms.has_value()) return;
  co2Kilograms_ = kilograms;
  drop(co2_);
  if (!kilograms) return;
  co2_ = Gtk::make_managed<Co2RowButton>(
      *kilograms, input.languageCode,
      input.l10n ? input.l10n->screen_calendar_co2_footprint_title() : "CO₂-Fußabdruck");
  co2_->set_name("co2Button_" + cardId_);
  co2_->signal_clicked().connect([this] {
    if (actions_.onCo2) actions_.onCo2();
  });
  co2_->set_parent(*this);
  co2_->show();
}
void DishCard::describeOrderButton(const DishCardInput& input) {
  const AppLocalizations* l10n = input.l10n.get();
  const std::int64_t deliveryMs = input.dish ? input.dish->deliveryDate.value_or(0) : 0;
  const std::string& date = mealDate(deliveryMs, input.languageCode);
  orderLabel_ = l10n ? l10n->screen_calendar_semantics_label_meal_from(date) : "Meal from " + date;
  std::string meal;
  if (input.description != nullptr) meal = accessibleText(*input.description, input.textContext);
  std::string status;
  if (input.dish != nullptr) status = semanticOrderStatus(*input.dish, l10n).value_or("");
  orderStatus_ = status;
  orderValue_ = l10n ? l10n->screen_calendar_semantics_value_meal_status(meal, status)
                     : meal + ", Status: " + status;
  orderHint_ = l10n ? l10n->screen_calendar_semantics_hint_meal() : "Tap to change order";
  if (orderButton_ == nullptr) return;
  orderButton_->describe(orderLabel_, orderValue_ + ". " + orderHint_);
  // The hint is the screen reader's. The pointer learns why a locked box takes no tap: the day's
  // order can no longer be changed.
  std::string tip;
  if (input.dish != nullptr && !look_.buttonEnabled) {
    const bool ordered = input.dish->ordered.value_or(false);
    tip = ordered ? (l10n ? l10n->service_calendar_error_message_could_not_cancel_order()
                          : "Eine Abbestellung ist leider nicht mehr möglich")
                  : (l10n ? l10n->service_calendar_error_message_could_not_add_order()
                          : "Eine Bestellung ist leider nicht mehr möglich");
  }
  // An empty text takes the tooltip away.
  if (orderButton_->get_tooltip_text() != tip) orderButton_->set_tooltip_text(tip);
}

void DishCard::showOrderControl(const DishCardInput& input) {
  const Theme& theme = WidgetTheme::current();
  const bool wantButton = isDish_ && !look_.useStepper;
  const bool wantStepper = isDish_ && look_.useStepper;
  if (!wantButton) drop(orderButton_);
  if (!wantStepper && stepper_ != nullptr) {
    stepperOpacity_.reset();
    drop(stepper_);
    drop(stepperLoader_);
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
      orderButton_->set_parent(*this);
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
      stepper_ = Gtk::make_managed<ShoppingCartInput>(config, "stepper_" + cardId_);
      stepper_->set_parent(*this);
      stepper_->show_all();
      stepperOpacity_ = std::make_unique<AnimatedValue>(
          *stepper_, kStepperFadeMs, ui::Curve::linear,
          [this] { stepper_->set_opacity(stepperOpacity_->value()); });
      stepperOpacity_->jumpTo(1.0);
    } else {
      stepper_->update(config);
      // A request of the dish or its group has ended: the amount shown is the one the plan holds
      // now, also when the backend refused the user's (the stepper keeps a pending report).
      if (stepperWaited_ && !look_.isPending) stepper_->followData();
    }
    stepperWaited_ = look_.isPending;
    stepper_->set_sensitive(!look_.isPending);
    stepperOpacity_->setTarget(look_.isPending ? 0.4 : 1.0);
    if (AnimatedValue::jumpsToEnd()) stepper_->set_opacity(look_.isPending ? 0.4 : 1.0);
    showStepperLoader();
    describeOrderButton(input);
  }
}

void DishCard::showStepperLoader() {
  // Made when first needed: most steppers never wait. The card places it over the stepper's
  // right end; having no window of its own, it lets the pointer through to the stepper.
  if (look_.showLoader && stepperLoader_ == nullptr) {
    stepperLoader_ = makeSpinner(kStepperLoaderSize);
    stepperLoader_->set_name("stepperLoader_" + cardId_);
    stepperLoader_->set_parent(*this);
  }
  if (stepperLoader_ == nullptr) return;
  if (look_.showLoader) {
    stepperLoader_->setColor(WidgetTheme::current().colorScheme.primary);
  }
  // It spins while it is shown.
  stepperLoader_->set_visible(look_.showLoader);
}

namespace {

DishCard::Counts shownAnew;

}  // namespace

const DishCard::Counts& DishCard::counts() {
  return shownAnew;
}

void DishCard::refresh(const DishCardInput& input, const PendingOrderEvent& pending) {
  ++shownAnew.refreshes;
  showDish(input, pending);
}

void DishCard::showDish(const DishCardInput& input, const PendingOrderEvent& pending) {
  isLast_ = input.isLast;
  look_ = DishOrderLook::of(input, pending);
  showText(input);
  if (isDish_) showCo2(input);
  showOrderControl(input);
  queue_draw();
}

bool DishCard::showOrderState(const DishCardInput& input, const PendingOrderEvent& pending) {
  DishOrderLook next = DishOrderLook::of(input, pending);
  const std::string status =
      input.dish != nullptr ? semanticOrderStatus(*input.dish, input.l10n.get()).value_or("") : "";
  if (next == look_ && status == orderStatus_) return false;
  DishOrderLook pendingOnly = look_;
  pendingOnly.isPending = next.isPending;
  const bool onlyPending = pendingOnly == next && status == orderStatus_ && orderButton_ != nullptr;
  look_ = next;
  if (onlyPending) {
    // A pending request of another dish of the group: the button looks the same and only
    // refuses taps meanwhile.
    orderButton_->setAcceptsTap(look_.buttonEnabled && !look_.isPending);
    return false;
  }
  ++shownAnew.orderControls;
  showOrderControl(input);
  queue_draw();
  return true;
}

// ---- DishCard: layout ----

namespace {

bool shown(const Gtk::Widget* widget) {
  return widget != nullptr && widget->get_visible();
}

}  // namespace

DishCard::Layout DishCard::layOut(int width) const {
  Layout out;
  const int inner = std::max(0, width - 2 * kCardPadding);
  // The main row: the text column taking what the order button leaves.
  const bool button = shown(orderButton_);
  const int textWidth = std::max(0, inner - (button ? kCardPadding + OrderButton::kSize : 0));
  int minimum = 0, natural = 0;
  textArea_->get_preferred_height_for_width(textWidth, minimum, natural);
  out.text = Gtk::Allocation(kCardPadding, kCardPadding, textWidth, natural);
  int column = natural;
  if (shown(co2_)) {
    int w = 0, h = 0;
    co2_->get_preferred_width(minimum, w);
    co2_->get_preferred_height_for_width(w, minimum, h);
    out.co2 = Gtk::Allocation(kCardPadding, kCardPadding + column + kCo2Gap, w, h);
    column += kCo2Gap + h;
  }
  if (button) {
    out.order = Gtk::Allocation(width - kCardPadding - OrderButton::kSize, kCardPadding,
                                OrderButton::kSize, OrderButton::kSize);
  }
  const int row = std::max(column, button ? OrderButton::kSize : 0);
  out.height = kCardPadding + row + kCardPadding;
  // The stepper row, at the right end.
  if (shown(stepper_)) {
    int w = 0, h = 0;
    stepper_->get_preferred_width(minimum, w);
    w = std::min(w, inner);
    stepper_->get_preferred_height_for_width(w, minimum, h);
    out.stepper = Gtk::Allocation(width - kCardPadding - w, out.height, w, h);
    out.loader = Gtk::Allocation(width - kCardPadding - 8 - kStepperLoaderSize,
                                 out.height + (h - kStepperLoaderSize) / 2, kStepperLoaderSize,
                                 kStepperLoaderSize);
    out.height += h + kCardPadding;
  }
  return out;
}

Gtk::SizeRequestMode DishCard::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void DishCard::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // A card is as wide as its column and its text wraps anywhere: the text's own widths (two
  // more shapings of it, the dearest part of a card) are not asked for. The controls beside and
  // below it are what needs room.
  int textColumn = 0;
  if (shown(co2_)) {
    int min = 0;
    co2_->get_preferred_width(min, textColumn);
  }
  minimum = textColumn + (shown(orderButton_) ? kCardPadding + OrderButton::kSize : 0);
  if (shown(stepper_)) {
    int min = 0, nat = 0;
    stepper_->get_preferred_width(min, nat);
    minimum = std::max(minimum, nat);
  }
  minimum += 2 * kCardPadding;
  natural = minimum;
}

void DishCard::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = layOut(width).height;
}

void DishCard::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minWidth = 0, naturalWidth = 0;
  get_preferred_width_vfunc(minWidth, naturalWidth);
  get_preferred_height_for_width_vfunc(naturalWidth, minimum, natural);
}

void DishCard::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void DishCard::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const Layout places = layOut(allocation.get_width());
  // Right to left, the row runs from the right: the text there, the order control at the left.
  const bool mirrored = get_direction() == Gtk::TEXT_DIR_RTL;
  auto place = [&](Gtk::Widget* child, const Gtk::Allocation& at) {
    if (!shown(child)) return;
    const int x = mirrored ? allocation.get_width() - at.get_x() - at.get_width() : at.get_x();
    Gtk::Allocation a(allocation.get_x() + x, allocation.get_y() + at.get_y(), at.get_width(),
                      at.get_height());
    child->size_allocate(a);
  };
  place(textArea_, places.text);
  place(co2_, places.co2);
  place(orderButton_, places.order);
  place(stepper_, places.stepper);
  place(stepperLoader_, places.loader);
}

// ---- DishCard: children ----

void DishCard::on_add(Gtk::Widget*) {
  g_warning("DishCard places its own children");
}

void DishCard::on_remove(Gtk::Widget* child) {
  if (child == nullptr) return;
  if (child == textArea_) {
    textArea_ = nullptr;
    recipeText_ = nullptr;
  } else if (child == co2_) {
    co2_ = nullptr;
  } else if (child == orderButton_) {
    orderButton_ = nullptr;
  } else if (child == stepper_) {
    stepper_ = nullptr;
  } else if (child == stepperLoader_) {
    stepperLoader_ = nullptr;
  } else {
    return;
  }
  const bool visible = child->get_visible();
  child->unparent();
  if (visible && get_visible()) queue_resize();
}

void DishCard::forall_vfunc(gboolean, GtkCallback callback, gpointer callbackData) {
  // A callback may remove the child it is given.
  for (Gtk::Widget* child : children())
    callback(child->gobj(), callbackData);
}

GType DishCard::child_type_vfunc() const {
  return G_TYPE_NONE;
}

bool DishCard::on_focus(Gtk::DirectionType direction) {
  // Tab goes through the controls in reading order: the text, the CO2 row, then the order
  // control, whatever their places.
  if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD) {
    return Gtk::Container::on_focus(direction);
  }
  std::vector<Gtk::Widget*> order = children();
  if (direction == Gtk::DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());
  auto next = order.begin();
  if (Gtk::Widget* current = get_focus_child()) {
    next = std::find(order.begin(), order.end(), current);
    if (next == order.end()) {
      next = order.begin();
    } else if ((*next)->child_focus(direction)) {
      return true;
    } else {
      ++next;
    }
  }
  for (; next != order.end(); ++next) {
    if ((*next)->child_focus(direction)) return true;
  }
  return false;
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
  return Gtk::Container::on_draw(cr);
}

}  // namespace mensalo
