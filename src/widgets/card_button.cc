#include "src/widgets/card_button.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <gdkmm/window.h>

#include "src/widgets/accessibility.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr double kRadius = 12;
constexpr double kShadowSide = 1;
constexpr double kShadowBelow = 2;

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
  set_visible_window(true);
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
  get_window()->set_cursor(Gdk::Cursor::create(get_display(), onTap_ ? "pointer" : "default"));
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
    // The focus ring follows the card's rounded outline, inside its bounds.
    cr->reset_clip();
    roundedRectPath(cr, 1.5, 1.5, w - 3, h - 3, kRadius - 1.5);
    setSourceColor(cr, WidgetTheme::current().colorScheme.primary);
    cr->set_line_width(3);
    cr->stroke();
  }
  return true;
}

bool CardButton::on_key_press_event(GdkEventKey* event) {
  if (onTap_ && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
                 event->keyval == GDK_KEY_ISO_Enter || event->keyval == GDK_KEY_space ||
                 event->keyval == GDK_KEY_KP_Space)) {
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
