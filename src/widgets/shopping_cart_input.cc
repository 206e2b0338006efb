#include "src/widgets/shopping_cart_input.h"

#include <atk/atk.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/gesturemultipress.h>
#include <gtkmm/window.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/icon_glyph_paint.h"
#include "src/widgets/input_window.h"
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
  void setAccessibleName(const std::string& name) { name_.set(*this, name); }

 protected:
  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override {
    auto accessible = Gtk::Button::get_accessible_vfunc();
    name_.give(accessible ? accessible->gobj() : nullptr);
    return accessible;
  }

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
  a11y::LazyText name_;
};

// Holds the number field's place until the user comes to type. It lays out and draws the amount
// as the entry does (the same style class gives it the entry's font and colour), so nothing
// changes on screen when the entry takes over; its own focus and clicks go on to that entry.
class ShoppingCartInput::Face : public Gtk::Widget {
 public:
  explicit Face(ShoppingCartInput& owner) : Glib::ObjectBase("MensaloAmountFace"), owner_(owner) {
    set_has_window(false);
    set_can_focus(true);
    set_valign(Gtk::ALIGN_CENTER);
    get_style_context()->add_class("shopping-cart-field");
    add_events(Gdk::BUTTON_PRESS_MASK);
  }

  const std::string& text() const { return text_; }
  void setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout_.reset();
    queue_draw();
  }

  void setAccessibleName(const std::string& name) { name_.set(*this, name); }

  // The cursor position in the text where a click at x falls.
  int positionAt(double x) {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout()->gobj(), static_cast<int>((x - layoutX()) * PANGO_SCALE), 0,
                             &index, &trailing);
    return static_cast<int>(g_utf8_pointer_to_offset(text_.c_str(), text_.c_str() + index)) +
           trailing;
  }

 protected:
  // As an entry of one character with room for four measures itself, within the field's size.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    const int charPixels =
        (std::max(metrics().get_approximate_char_width(), metrics().get_approximate_digit_width()) +
         PANGO_SCALE - 1) /
        PANGO_SCALE;
    minimum = std::max(kFieldWidth, charPixels);
    natural = std::max(kFieldWidth, 4 * charPixels);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural =
        std::max(kFieldHeight, PANGO_PIXELS(metrics().get_ascent() + metrics().get_descent()));
  }

  void on_realize() override {
    set_realized(true);
    set_window(get_parent_window());
    input_.create(*this, GDK_BUTTON_PRESS_MASK, "text");
  }
  void on_unrealize() override {
    input_.destroy(*this);
    Gtk::Widget::on_unrealize();
  }
  void on_map() override {
    Gtk::Widget::on_map();
    input_.show();
  }
  void on_unmap() override {
    input_.hide();
    Gtk::Widget::on_unmap();
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    input_.place(allocation);
  }
  // The toolkit asks for a new size itself when the font changes.
  void on_style_updated() override {
    Gtk::Widget::on_style_updated();
    if (metrics_ && fontKey() != metricsKey_) {
      metrics_.reset();
      layout_.reset();
    }
  }

  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    gtk_render_layout(get_style_context()->gobj(), cr->cobj(), layoutX(), layoutY(),
                      layout()->gobj());
    return true;
  }

  // Tab, a screen reader or a mnemonic focusing the face focuses the entry instead.
  void on_grab_focus() override { owner_.focusField(std::nullopt); }
  bool on_button_press_event(GdkEventButton* event) override {
    if (event->type != GDK_BUTTON_PRESS) return false;
    owner_.focusField(event->button == 1 ? std::optional<double>(event->x) : std::nullopt);
    return true;
  }

  Glib::RefPtr<Atk::Object> get_accessible_vfunc() override {
    auto accessible = Gtk::Widget::get_accessible_vfunc();
    name_.give(accessible ? accessible->gobj() : nullptr, ATK_ROLE_TEXT);
    return accessible;
  }

 private:
  // Shared by every face in the same font: measuring a font shapes a sample text.
  const Pango::FontMetrics& metrics() const {
    if (!metrics_) {
      static std::map<std::string, Pango::FontMetrics> known;
      metricsKey_ = fontKey();
      auto it = known.find(metricsKey_);
      if (it == known.end()) {
        auto context = const_cast<Face*>(this)->get_pango_context();
        it = known
                 .emplace(metricsKey_, context->get_metrics(context->get_font_description(),
                                                            context->get_language()))
                 .first;
      }
      metrics_ = it->second;
    }
    return *metrics_;
  }
  // The font, language and resolution the text is measured in.
  std::string fontKey() const {
    auto context = const_cast<Face*>(this)->get_pango_context();
    return context->get_font_description().to_string() + "|" +
           context->get_language().get_string() + "|" +
           std::to_string(pango_cairo_context_get_resolution(context->gobj()));
  }
  const Glib::RefPtr<Pango::Layout>& layout() {
    if (!layout_) {
      layout_ = create_pango_layout(text_);
      pango_layout_set_single_paragraph_mode(layout_->gobj(), true);
    }
    return layout_;
  }
  Pango::Rectangle lineExtents() {
    PangoRectangle logical{};
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout()->gobj(), 0))
      pango_layout_line_get_extents(line, nullptr, &logical);
    return Pango::Rectangle(&logical);
  }
  // Where the entry puts its text: centred (a text too wide shows its end, where the cursor is).
  int layoutX() {
    const int textWidth = PANGO_PIXELS(lineExtents().get_width());
    const int areaWidth = get_allocated_width();
    if (textWidth > areaWidth) return areaWidth - textWidth;
    return -static_cast<int>(static_cast<float>(textWidth - areaWidth) * 0.5f);
  }
  // Centred on the font's ascent and descent, not on the digits' ink, so every amount stands on
  // one baseline.
  int layoutY() {
    const Pango::Rectangle logical = lineExtents();
    const int areaHeight = get_allocated_height() * PANGO_SCALE;
    int y = (areaHeight - metrics().get_ascent() - metrics().get_descent()) / 2 +
            metrics().get_ascent() + logical.get_y();
    if (logical.get_height() > areaHeight) {
      y = (areaHeight - logical.get_height()) / 2;
    } else if (y < 0) {
      y = 0;
    } else if (y + logical.get_height() > areaHeight) {
      y = areaHeight - logical.get_height();
    }
    return y / PANGO_SCALE;
  }

  ShoppingCartInput& owner_;
  std::string text_;
  a11y::LazyText name_;
  mutable std::optional<Pango::FontMetrics> metrics_;
  mutable std::string metricsKey_;
  Glib::RefPtr<Pango::Layout> layout_;
  InputWindow input_;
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
  face_ = Gtk::make_managed<Face>(*this);
  plus_ = makeButton(true);
  pack_start(*minus_, false, false);
  pack_start(*face_, false, false);
  pack_start(*plus_, false, false);

  connections_.push_back(signal_hierarchy_changed().connect([this](Gtk::Widget*) { refresh(); }));
  themeChanged_ = WidgetTheme::signalChanged().connect([this] { restyle(); });

  currentAmount_ = clamp(config_.amount);
  setFieldText(format(currentAmount_));
  restyle();
  refresh();
  minus_->show();
  face_->show();
  plus_->show();
}

Gtk::Entry& ShoppingCartInput::field() {
  if (field_ != nullptr) return *field_;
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

  pack_start(*field_, false, false);
  reorder_child(*field_, 1);
  setFieldText(format(currentAmount_));
  field_->show();
  // The entry stands where the face stood at once, not only after the next frame's layout: a Tab
  // before then finds its place in the focus order.
  if (face_->get_allocated_width() > 1) {
    int minimum = 0, natural = 0;
    field_->get_preferred_width(minimum, natural);
    field_->get_preferred_height(minimum, natural);
    Gtk::Allocation place = face_->get_allocation();
    field_->size_allocate(place);
  }
  // The face may be the widget whose click or focus is being handled now.
  discardChild(*this, *face_);
  face_ = nullptr;
  refresh();
  return *field_;
}

void ShoppingCartInput::focusField(std::optional<double> clickX) {
  const int position = clickX && face_ != nullptr ? face_->positionAt(*clickX) : -1;
  Gtk::Entry& entry = field();
  entry.grab_focus();
  // A click leaves the cursor where it fell, as it does in the entry.
  if (position >= 0) entry.set_position(position);
}

bool ShoppingCartInput::fieldHasFocus() const {
  return field_ != nullptr && field_->has_focus();
}

Gtk::Widget& ShoppingCartInput::shownField() {
  if (field_ != nullptr) return *field_;
  return *face_;
}

std::string ShoppingCartInput::shownText() const {
  return field_ != nullptr ? std::string(field_->get_text()) : face_->text();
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
  if (field_ == nullptr) {
    face_->setText(text);
    return;
  }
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
  const bool typing = hasInvalidInput_ && fieldHasFocus();
  // The user's pending amount wins over the data; so does the amount the user chose while the
  // backend's answer is still outstanding, which shows as a rebuild with unchanged data.
  if (!typing && !debounceTimer_.isActive() && config_.amount != oldAmount) {
    currentAmount_ = clamp(config_.amount);
    setFieldText(format(currentAmount_));
  }
  refresh();
}

void ShoppingCartInput::followData() {
  if (debounceTimer_.isActive() || (hasInvalidInput_ && fieldHasFocus())) return;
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
  const std::string fieldName =
      l10n                  ? l10n->widget_shopping_cart_input_semantics_quantity(currentAmount_)
      : currentAmount_ == 0 ? std::string("Keine Menge")
                            : "Die aktuelle Menge ist " + format(currentAmount_);
  if (field_ != nullptr) {
    a11y::setName(*field_, fieldName);
  } else {
    face_->setAccessibleName(fieldName);
  }
  plus_->setAccessibleName(
      l10n ? l10n->widget_shopping_cart_input_semantics_quantity_increase(config_.stepSize)
           : "Menge um " + step + " erhöhen");
  minus_->setAccessibleName(
      l10n ? l10n->widget_shopping_cart_input_semantics_quantity_decrease(config_.stepSize)
           : "Menge um " + step + " verringern");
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
          " .shopping-cart-field { min-height: " + std::to_string(kFieldHeight) +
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
    if (fieldHasFocus()) window->unset_focus();
  });
}

}  // namespace mensalo
