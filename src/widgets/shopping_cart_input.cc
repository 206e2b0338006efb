#include "src/widgets/shopping_cart_input.h"

#include <atk/atk.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/icon_glyph_paint.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kHeight = 38;
constexpr int kButtonSide = 38;
constexpr int kFieldWidth = 57;
constexpr int kFieldHeight = 28;
constexpr int kFieldFontSize = 20;
constexpr int kIconSize = 24;

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj()))
    atk_object_set_name(accessible, name.c_str());
}

std::string compactStep(double step) {
  return ShoppingCartInput::format(step);
}

}  // namespace

// A round filled step button that draws its glyph over the theme's background; a disabled
// button's glyph fades with it.
class ShoppingCartInput::StepButton : public Gtk::Button {
 public:
  explicit StepButton(char32_t codepoint) : codepoint_(codepoint) {}

  void setCodepoint(char32_t codepoint) {
    if (codepoint == codepoint_) return;
    codepoint_ = codepoint;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Gtk::Button::on_draw(cr);
    const ColorScheme& scheme = WidgetTheme::current().colorScheme;
    paintIconGlyph(cr, codepoint_, kIconSize,
                   get_sensitive() ? scheme.onPrimary : scheme.onSurface.withAlpha(97),
                   get_allocated_width() / 2.0, get_allocated_height() / 2.0);
    return true;
  }

 private:
  char32_t codepoint_;
};

std::string ShoppingCartInput::format(double value) {
  if (!std::isfinite(value)) return "0";
  return std::to_string(std::llround(value));
}

std::optional<double> ShoppingCartInput::parseTyped(const std::string& text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(),
                                   [](unsigned char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Leading zeros say nothing and must not make a long text look too large.
  std::size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return 0.0;
  std::string_view digits(text.data() + first, text.size() - first);
  if (digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (static_cast<double>(value) > kMaxTypedAmount) return std::nullopt;
  return static_cast<double>(value);
}

ShoppingCartInput::ShoppingCartInput(ShoppingCartInputConfig config, std::string key)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), config_(std::move(config)), key_(std::move(key)) {
  set_name(key_);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  set_size_request(-1, kHeight);

  minus_ = makeButton(false);
  field_ = Gtk::make_managed<Gtk::Entry>();
  field_->set_name(key_ + "_field");
  field_->get_style_context()->add_class("shopping-cart-field");
  field_->set_alignment(0.5);
  field_->set_has_frame(false);
  field_->set_width_chars(1);
  field_->set_max_width_chars(4);
  field_->set_size_request(kFieldWidth, kFieldHeight);
  field_->set_valign(Gtk::ALIGN_CENTER);
  field_->set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  field_->set_input_hints(Gtk::INPUT_HINT_NO_EMOJI);
  plus_ = makeButton(true);
  pack_start(*minus_, false, false);
  pack_start(*field_, false, false);
  pack_start(*plus_, false, false);

  connections_.push_back(field_->signal_changed().connect([this] {
    if (!settingText_) onChanged(field_->get_text());
  }));
  // Enter commits at once, as leaving the field does.
  connections_.push_back(field_->signal_activate().connect([this] { finishEditing(); }));
  connections_.push_back(field_->signal_focus_in_event().connect([this](GdkEventFocus*) {
    watchClicksOutside(true);
    return false;
  }));
  connections_.push_back(field_->signal_focus_out_event().connect([this](GdkEventFocus*) {
    watchClicksOutside(false);
    finishEditing();
    return false;
  }));
  connections_.push_back(signal_hierarchy_changed().connect([this](Gtk::Widget*) { refresh(); }));
  themeChanged_ = WidgetTheme::signalChanged().connect([this] { restyle(); });

  currentAmount_ = clamp(config_.amount);
  setFieldText(format(currentAmount_));
  restyle();
  refresh();
  minus_->show();
  field_->show();
  plus_->show();
}

ShoppingCartInput::~ShoppingCartInput() {
  themeChanged_.disconnect();
  // The children outlive this object's members (the base class destroys them), and a focused
  // field still tells of losing the focus then.
  for (auto& connection : connections_)
    connection.disconnect();
  watchClicksOutside(false);
  holdTimer_.cancel();
  repeatTimer_.cancel();
  // Paging, resizing or hiding the group takes the control away mid-pause; the user's amount is
  // still sent, later and from the main loop, so the host's callback decides whether it can take
  // it.
  if (debounceTimer_.isActive()) {
    debounceTimer_.cancel();
    if (config_.onAmountChanged) {
      Scheduler::current().post(
          [callback = config_.onAmountChanged, amount = currentAmount_] { callback(amount); });
    }
  }
}

ShoppingCartInput::StepButton* ShoppingCartInput::makeButton(bool plus) {
  auto* button = Gtk::make_managed<StepButton>(plus ? icons::kAdd : icons::kRemove);
  button->set_name(key_ + (plus ? "_plus" : "_minus"));
  button->get_style_context()->add_class("shopping-cart-step");
  button->set_size_request(kButtonSide, kButtonSide);
  button->set_valign(Gtk::ALIGN_CENTER);
  button->add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  connections_.push_back(button->signal_button_press_event().connect(
      [this, plus](GdkEventButton* event) {
        if (event->button == 1 && event->type == GDK_BUTTON_PRESS) pressButton(plus);
        return false;
      },
      false));
  connections_.push_back(button->signal_button_release_event().connect(
      [this](GdkEventButton* event) {
        if (event->button == 1) releaseButton();
        return false;
      },
      false));
  connections_.push_back(button->signal_clicked().connect([this, plus] {
    // The click that ends a long press is not a further step.
    if (swallowClick_) {
      swallowClick_ = false;
      return;
    }
    plus ? increment() : decrement();
  }));
  return button;
}

void ShoppingCartInput::pressButton(bool plus) {
  swallowClick_ = false;
  longPressed_ = false;
  holdTimer_.start(kLongPressMs, [this, plus] {
    longPressed_ = true;
    swallowClick_ = true;
    startLongPress(plus);
  });
}

void ShoppingCartInput::releaseButton() {
  holdTimer_.cancel();
  stopLongPress();
}

double ShoppingCartInput::clamp(double value) const {
  if (!std::isfinite(value)) value = config_.minAmount;
  return std::clamp(value, config_.minAmount, std::max(config_.minAmount, config_.maxAmount));
}

void ShoppingCartInput::setFieldText(const std::string& text) {
  settingText_ = true;
  field_->set_text(text);
  field_->set_position(-1);
  settingText_ = false;
}

void ShoppingCartInput::startDebounce(std::int64_t ms) {
  debounceTimer_.cancel();
  debounceTimer_.start(ms, [this] { report(); });
}

void ShoppingCartInput::report() {
  if (config_.onAmountChanged) config_.onAmountChanged(currentAmount_);
}

void ShoppingCartInput::increment() {
  if (currentAmount_ >= config_.maxAmount) return;
  hasInvalidInput_ = false;
  currentAmount_ = clamp(currentAmount_ + config_.stepSize);
  setFieldText(format(currentAmount_));
  startDebounce(config_.buttonDebounceMs);
  refresh();
}

void ShoppingCartInput::decrement() {
  if (currentAmount_ <= config_.minAmount) return;
  hasInvalidInput_ = false;
  currentAmount_ = clamp(currentAmount_ - config_.stepSize);
  setFieldText(format(currentAmount_));
  startDebounce(config_.buttonDebounceMs);
  refresh();
}

void ShoppingCartInput::startLongPress(bool upwards) {
  stopLongPress();
  repeatTimer_.start(kRepeatMs, [this, upwards] { tick(upwards); });
}

void ShoppingCartInput::tick(bool upwards) {
  if (upwards ? currentAmount_ >= config_.maxAmount : currentAmount_ <= config_.minAmount) {
    // Reached the end: the repetition stops by itself.
    return;
  }
  upwards ? increment() : decrement();
  repeatTimer_.start(kRepeatMs, [this, upwards] { tick(upwards); });
}

void ShoppingCartInput::stopLongPress() {
  repeatTimer_.cancel();
}

void ShoppingCartInput::onChanged(const std::string& text) {
  debounceTimer_.cancel();
  const std::string trimmedText = trimmed(text);
  if (auto value = parseTyped(trimmedText)) {
    hasInvalidInput_ = false;
    currentAmount_ = clamp(*value);
    // "007" reads 7, and a blank around the number goes.
    if (text != format(currentAmount_)) setFieldText(format(currentAmount_));
    startDebounce(config_.typingDebounceMs);
  } else {
    // The text stays for the user to correct; nothing is reported.
    hasInvalidInput_ = true;
    currentAmount_ = clamp(config_.amount);
  }
  refresh();
}

void ShoppingCartInput::finishEditing() {
  if (hasInvalidInput_) {
    hasInvalidInput_ = false;
    currentAmount_ = clamp(config_.amount);
    setFieldText(format(currentAmount_));
    refresh();
    return;
  }
  if (debounceTimer_.isActive()) {
    debounceTimer_.cancel();
    report();
  }
}

void ShoppingCartInput::update(ShoppingCartInputConfig config) {
  const double oldAmount = config_.amount;
  config_ = std::move(config);
  const bool typing = hasInvalidInput_ && field_->has_focus();
  // The user's pending amount wins over the data; so does the amount the user chose while the
  // backend's answer is still outstanding, which shows as a rebuild with unchanged data.
  if (!typing && !debounceTimer_.isActive() && config_.amount != oldAmount) {
    currentAmount_ = clamp(config_.amount);
    setFieldText(format(currentAmount_));
  }
  refresh();
}

void ShoppingCartInput::followData() {
  if (debounceTimer_.isActive() || (hasInvalidInput_ && field_->has_focus())) return;
  hasInvalidInput_ = false;
  currentAmount_ = clamp(config_.amount);
  setFieldText(format(currentAmount_));
  refresh();
}

Gtk::Button& ShoppingCartInput::plusButton() {
  return *plus_;
}

Gtk::Button& ShoppingCartInput::minusButton() {
  return *minus_;
}

char32_t ShoppingCartInput::plusIcon() const {
  return currentAmount_ == 0 && config_.firstUnitIcon ? *config_.firstUnitIcon : icons::kAdd;
}

char32_t ShoppingCartInput::minusIcon() const {
  return currentAmount_ == 1 && config_.lastUnitIcon ? *config_.lastUnitIcon : icons::kRemove;
}

void ShoppingCartInput::refresh() {
  plus_->set_sensitive(currentAmount_ < config_.maxAmount);
  minus_->set_sensitive(currentAmount_ > config_.minAmount);
  plus_->setCodepoint(plusIcon());
  minus_->setCodepoint(minusIcon());
  auto l10n = AppLocalizations::of(*this);
  const std::string step = compactStep(config_.stepSize);
  setAccessibleName(*field_,
                    l10n ? l10n->widget_shopping_cart_input_semantics_quantity(currentAmount_)
                    : currentAmount_ == 0 ? std::string("Keine Menge")
                                          : "Die aktuelle Menge ist " + format(currentAmount_));
  setAccessibleName(
      *plus_, l10n ? l10n->widget_shopping_cart_input_semantics_quantity_increase(config_.stepSize)
                   : "Menge um " + step + " erhöhen");
  setAccessibleName(
      *minus_, l10n ? l10n->widget_shopping_cart_input_semantics_quantity_decrease(config_.stepSize)
                    : "Menge um " + step + " veringern");
}

void ShoppingCartInput::restyle() {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  // One sheet for all steppers: a page holds dozens of them.
  setSharedStylesheet(
      "shopping-cart-input",
      "button.shopping-cart-step { min-width: " + std::to_string(kButtonSide) +
          "px; min-height: " + std::to_string(kButtonSide) +
          "px; padding: 0; border-radius: 19px; border: none; box-shadow: none;"
          " background-image: none; background-color: " +
          scheme.primary.toCss() + "; }" + " button.shopping-cart-step:hover { background-color: " +
          lerpColor(scheme.primary, scheme.onPrimary, 0.08).toCss() + "; }" +
          " button.shopping-cart-step:active { background-color: " +
          lerpColor(scheme.primary, scheme.onPrimary, 0.12).toCss() + "; }" +
          " button.shopping-cart-step:disabled { background-color: " +
          scheme.onSurface.withAlpha(31).toCss() + "; }" +
          " entry.shopping-cart-field { min-height: " + std::to_string(kFieldHeight) +
          "px; padding: 0; border: none; box-shadow: none; background: transparent;"
          " font-size: " +
          std::to_string(kFieldFontSize) + "px; color: " + scheme.onSurface.toCss() +
          "; caret-color: " + scheme.primary.toCss() + "; }");
  queue_draw();
  minus_->queue_draw();
  plus_->queue_draw();
}

bool ShoppingCartInput::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double y = (get_allocated_height() - kHeight) / 2.0;
  roundedRectPath(cr, 0, y, get_allocated_width(), kHeight, kHeight / 2.0);
  setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainerHighest);
  cr->fill();
  return Gtk::Box::on_draw(cr);
}

void ShoppingCartInput::watchClicksOutside(bool on) {
  if (!on) {
    outsideClicks_.reset();
    return;
  }
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr) return;
  outsideClicks_ = Gtk::GestureMultiPress::create(*window);
  outsideClicks_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  outsideClicks_->set_button(0);
  outsideClicks_->signal_pressed().connect([this, window](int, double x, double y) {
    int localX = 0, localY = 0;
    if (!window->translate_coordinates(*this, static_cast<int>(x), static_cast<int>(y), localX,
                                       localY)) {
      return;
    }
    if (localX >= 0 && localY >= 0 && localX < get_allocated_width() &&
        localY < get_allocated_height()) {
      return;
    }
    // The click goes on to its target; the field only lets go of the focus first.
    finishEditing();
    if (field_->has_focus()) window->unset_focus();
  });
}

}  // namespace mensalo
