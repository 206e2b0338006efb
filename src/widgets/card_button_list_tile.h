#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "src/themes/card_button_theme_data.h"
#include "src/themes/list_tile_theme_data.h"

namespace mensalo {

struct CardButtonListTileParams {
  std::optional<Color> color;
  std::optional<EdgeInsets> contentPadding;
  std::optional<bool> enabled;
  std::optional<char32_t> icon;
  Gtk::Widget* leading = nullptr;  // managed; replaces the icon circle
  std::string listTileKey;
  std::function<void()> onTap;
  bool showTrailingChevron = true;
  Gtk::Widget* subtitle = nullptr;
  std::optional<std::string> subtitleText;
  Gtk::Widget* title = nullptr;
  std::optional<std::string> titleText;
  Gtk::Widget* trailing = nullptr;  // replaces the chevron
  CardButtonVariant variant = CardButtonVariant::none;
};

// The one-line list tile inside a card button: leading icon circle, title over subtitle, and a
// chevron that marks a tappable card, in the list-tile style of the card's variant. It has no
// tap of its own: the card takes the taps.
class CardButtonListTile : public Gtk::Box {
 public:
  explicit CardButtonListTile(const CardButtonListTileParams& p);
};

}  // namespace mensalo
