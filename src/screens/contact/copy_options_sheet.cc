/*
 * Lists copyable entries as tappable tiles in a scrolling sheet along the bottom of the window.
 * The constructor builds the tiles and pairs the scroller with a separate scrollbar that drives
 * the same vertical adjustment. GTK then calls the overrides: a new parent moves the slot to the
 * bottom edge, and the size requests limit the sheet's width and height.
 */
#include "src/screens/contact/copy_options_sheet.h"

#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "src/extensions/icon_glyphs.h"
#include "src/widgets/card_button.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/pinned_scrollbar_overlay.h"

namespace mensalo {

namespace {

constexpr int kMaxWidth = 640;
constexpr int kScrollbarWidth = 16;

// Until the widget is in a window, get_toplevel gives a widget that is no toplevel, and 600 is
// used.
int windowHeightOf(const Gtk::Widget& widget) {
  const Gtk::Widget* top = widget.get_toplevel();
  return top != nullptr && top->get_is_toplevel() ? top->get_allocated_height() : 600;
}

}  // namespace

CopyOptionsSheet::CopyOptionsSheet(std::vector<std::pair<std::string, std::string>> entries,
                                   OnCopy onCopy) {
  set_name("copy_options_sheet");
  auto* list = information::column(6);
  list->property_margin_end() = 10;
  list->property_margin_top() = 16;
  list->property_margin_bottom() = 16;
  list->property_margin_start() = 16;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& [key, value] = entries[i];
    CardButtonListTileParams p;
    p.listTileKey = "copy_option_" + std::to_string(i);
    p.icon = icons::kContentCopy;
    p.titleText = key + " kopieren";
    p.subtitleText = value;
    p.showTrailingChevron = false;
    // The tap comes after the constructor has returned, so the callback and both texts are copied
    // into the handler.
    p.onTap = [onCopy, key = key, value = value]() { onCopy(key, value); };
    CardButton* tile = CardButton::listTile(std::move(p));
    tile->set_name("copy_option_" + std::to_string(i));
    list->pack_start(*tile, false, false);
  }
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  // The pinned scrollbar stands in for the platform's.
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  // Lets the sheet ask for the list's full height; the height override then cuts it.
  scroller_->set_propagate_natural_height(true);
  scroller_->add(*list);
  auto* line = information::row(0);
  line->pack_start(*scroller_, true, true);
  auto* bar =
      Gtk::make_managed<PinnedScrollbarOverlay>(scroller_->get_vadjustment(), kScrollbarWidth);
  line->pack_start(*bar, false, false);
  pack_start(*line, true, true);
  show_all();
}

void CopyOptionsSheet::on_parent_changed(Gtk::Widget* previous) {
  DialogSurface::on_parent_changed(previous);
  // The dialog layer centres its slot; a sheet sits on the bottom edge of the window.
  if (Gtk::Widget* slot = get_parent()) {
    slot->set_valign(Gtk::ALIGN_END);
    slot->property_margin_bottom() = 0;
  }
}

void CopyOptionsSheet::get_preferred_width_vfunc(int& minimum, int& natural) const {
  DialogSurface::get_preferred_width_vfunc(minimum, natural);
  // A minimum above 640 wins, so natural is not below minimum.
  natural = std::max(minimum, kMaxWidth);
}

void CopyOptionsSheet::get_preferred_height_vfunc(int& minimum, int& natural) const {
  DialogSurface::get_preferred_height_vfunc(minimum, natural);
  const int limit = static_cast<int>(windowHeightOf(*this) * kMaxHeightFraction);
  // In a window 1000 high the limit is 800: a list of 1200 is cut to 800 and scrolls, one of 500
  // keeps 500. The minimum is lowered too, as GTK needs it no larger than natural.
  natural = std::min(natural, limit);
  minimum = std::min(minimum, natural);
}

}  // namespace mensalo
