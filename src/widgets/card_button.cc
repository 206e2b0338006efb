#include "src/widgets/card_button.h"

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>

#include "src/themes/focus_ring.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr double kRadius = 12;
constexpr double kShadowSide = 1;
constexpr double kShadowBelow = 2;
// The focus ring on the face and the band of the face outside it.
constexpr double kRingWidth = 3;
constexpr double kRingBand = 2;

void cardClassInit(void* widgetClass, void*) {
  a11y::useButtonLikeAccessible(widgetClass);
}

}  // namespace

CardButton::CardButton(Gtk::Widget* child, std::function<void()> onTap, CardButtonVariant variant,
                       std::optional<Color> color)
    : Glib::ObjectBase("MensaloCardButton"),
      Glib::ExtraClassInit(&cardClassInit),
      onTap_(std::move(onTap)),
      variant_(variant),
      color_(color) {
  set_name("card_button");
  set_app_paintable(true);
  // No window of its own to draw in, only one that takes the pointer: a control on the card then
  // lies in the scroll view's window, where assistive technology finds it shown when it is (in a
  // window of the card's, a control scrolled into view counted as off screen).
  set_visible_window(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);
  if (child != nullptr) add(*child);
  set_can_focus(static_cast<bool>(onTap_));
  if (onTap_) {
    a11y::setActivate(*this, onTap_);
  } else {
    // An inert card is a panel, not a button.
    a11y::setRole(*this, ATK_ROLE_PANEL);
  }
  // Bound to the widget base: the card's first base is the class set-up, not the widget.
  WidgetTheme::signalChanged().connect(
      sigc::mem_fun(static_cast<Gtk::Widget&>(*this), &Gtk::Widget::queue_draw));
  show_all();
}

const CardButtonVariantThemeData* CardButton::variantStyle(CardButtonVariant variant) {
  const Theme& theme = WidgetTheme::current();
  return theme.cardButton ? &theme.cardButton->styleFor(variant) : nullptr;
}

std::optional<Color> CardButton::background() const {
  if (color_) return color_;
  const Theme& theme = WidgetTheme::current();
  if (const CardButtonVariantThemeData* style = variantStyle(variant_)) {
    if (style->backgroundColor) return style->backgroundColor;
    if (auto c = theme.cardButton->colorFor(variant_)) return c;
  }
  return std::nullopt;
}

void CardButton::on_realize() {
  Gtk::EventBox::on_realize();
  // The cursor goes on the card's input window, not on the window it shares with the page.
  GtkWidget* self = GTK_WIDGET(gobj());
  for (GList* l = gdk_window_peek_children(gtk_widget_get_window(self)); l != nullptr;
       l = l->next) {
    auto* window = static_cast<GdkWindow*>(l->data);
    gpointer owner = nullptr;
    gdk_window_get_user_data(window, &owner);
    if (owner == self && gdk_window_is_input_only(window)) {
      auto cursor = Gdk::Cursor::create(get_display(), onTap_ ? "pointer" : "default");
      gdk_window_set_cursor(window, cursor->gobj());
    }
  }
}

bool CardButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  // An elevated card: a soft shadow below and beside the face, kept inside the card's own
  // allocation so that no neighbour has to leave room for it.
  const double side = w > 4 ? kShadowSide : 0, below = h > 4 ? kShadowBelow : 0;
  roundedRectPath(cr, 0, below / 2, w, h - below / 2, kRadius);
  cr->set_source_rgba(0, 0, 0, 0.06);
  cr->fill();
  roundedRectPath(cr, side / 2, below, w - side, h - below, kRadius);
  cr->set_source_rgba(0, 0, 0, 0.12);
  cr->fill();
  roundedRectPath(cr, side, 0, w - 2 * side, h - below, kRadius);
  // Without any colour the card theme's default (the low surface container) applies.
  setSourceColor(cr, background().value_or(WidgetTheme::current().colorScheme.surfaceContainerLow));
  cr->fill_preserve();
  if (pressed_ && onTap_) {
    setSourceColor(cr, WidgetTheme::current().colorScheme.onSurface.withAlpha(25));
    cr->fill_preserve();
  }
  cr->clip();
  if (Gtk::Widget* child = get_child()) propagate_draw(*child, cr);
  if (has_visible_focus()) {
    // The focus ring follows the card's rounded outline on its face, a band of the face on either
    // side of it: its colour stands out from the face, whatever the page around the card.
    cr->reset_clip();
    const ColorScheme& scheme = WidgetTheme::current().colorScheme;
    const Color face =
        FocusRing::over(background().value_or(scheme.surfaceContainerLow), scheme.surface);
    constexpr double kInset = kRingBand + kRingWidth / 2;
    roundedRectPath(cr, side + kInset, kInset, w - 2 * (side + kInset), h - below - 2 * kInset,
                    kRadius - kInset);
    setSourceColor(cr, FocusRing::colorOn(scheme, face));
    cr->set_line_width(kRingWidth);
    cr->stroke();
  }
  return true;
}

bool CardButton::on_key_press_event(GdkEventKey* event) {
  if (onTap_ && focus::pressesButton(event)) {
    auto tap = onTap_;
    tap();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

bool CardButton::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1 || !onTap_) return false;
  // As a button does: the card it started takes the focus, so that a dialog it opens gives it back
  // here when it closes.
  if (get_can_focus() && !has_focus()) grab_focus();
  pressed_ = true;
  queue_draw();
  return true;
}

bool CardButton::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !onTap_) return false;
  bool wasPressed = pressed_;
  pressed_ = false;
  queue_draw();
  if (wasPressed && event->x >= 0 && event->y >= 0 && event->x < get_allocated_width() &&
      event->y < get_allocated_height()) {
    auto tap = onTap_;
    tap();
  }
  return true;
}

CardButton* CardButton::listTile(CardButtonListTileParams p) {
  auto* tile = Gtk::make_managed<CardButtonListTile>(p);
  auto* card = Gtk::make_managed<CardButton>(tile, p.onTap, p.variant, p.color);
  // Screen readers announce the tile by its texts.
  std::string name = p.titleText.value_or("");
  if (p.subtitleText && !p.subtitleText->empty()) {
    name += (name.empty() ? "" : ", ") + *p.subtitleText;
  }
  if (!name.empty()) a11y::setName(*card, name);
  return card;
}

}  // namespace mensalo
