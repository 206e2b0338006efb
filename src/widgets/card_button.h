#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <optional>
#include <string>

#include "src/themes/card_button_theme_data.h"
#include "src/widgets/card_button_list_tile.h"

namespace mensalo {

// The card-shaped tile of menus, dashboards and actions; tappable when it has a tap action. Its
// colours come from the theme's card-button style for the variant. A tappable card is a button to
// the keyboard (it takes the focus, Enter and Space tap it) and to assistive technology.
class CardButton : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  CardButton(Gtk::Widget* child, std::function<void()> onTap = {},
             CardButtonVariant variant = CardButtonVariant::none, std::optional<Color> color = {});

  // A card holding a CardButtonListTile: leading icon circle, title, subtitle, chevron.
  static CardButton* listTile(CardButtonListTileParams params);
  // The theme's style of a variant; null without the card-button extension.
  static const CardButtonVariantThemeData* variantStyle(CardButtonVariant variant);

  bool tappable() const { return static_cast<bool>(onTap_); }
  // The background the card shows: the colour, else the variant's, else the card theme's.
  std::optional<Color> background() const;

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_realize() override;

 private:
  std::function<void()> onTap_;
  CardButtonVariant variant_;
  std::optional<Color> color_;
  bool pressed_ = false;
};

}  // namespace mensalo
