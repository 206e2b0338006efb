/*
 * Paints a shadow and a rounded surface behind the children of a vertical box. setContent() insets
 * the content by the same shadow constants on_draw() uses to place the surface, so the two must
 * change together.
 */
#include "src/widgets/elevated_card.h"

#include "src/themes/theme.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

ElevatedCard::ElevatedCard(Color surface, Color shadow)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), surface_(surface), shadow_(shadow) {
  property_margin() = 0;
}

ElevatedCard* ElevatedCard::make(const Theme& theme, const std::string& name) {
  auto* card = Gtk::make_managed<ElevatedCard>(theme.colorScheme.surfaceContainerLow,
                                               theme.colorScheme.shadow);
  card->set_name(name);
  return card;
}

void ElevatedCard::setContent(Gtk::Widget& content, int padding) {
  auto* inset = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  // With a padding of 16 the margins are 18 at the sides, 17 above and 19 below.
  inset->property_margin_start() = kShadowSide + padding;
  inset->property_margin_end() = kShadowSide + padding;
  inset->property_margin_top() = kShadowTop + padding;
  inset->property_margin_bottom() = kShadowBottom + padding;
  inset->pack_start(content, true, true);
  pack_start(*inset, true, true);
}

bool ElevatedCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double x = kShadowSide, y = kShadowTop;
  const double w = get_allocated_width() - 2.0 * kShadowSide;
  const double h = get_allocated_height() - static_cast<double>(kShadowTop + kShadowBottom);
  if (w <= 0 || h <= 0) return true;
  // Elevation 1: three widening, fading outlines a little below the surface.
  for (int i = 3; i >= 1; --i) {
    roundedRectPath(cr, x - i * 0.5, y + 1 - i * 0.25, w + i, h + i, kRadius + i * 0.5);
    // The fills overlap, so the shadow darkens towards the surface: alpha 18 for the widest
    // outline, then 24 and 30.
    setSourceColor(cr, shadow_.withAlpha(18 + 6 * (3 - i)));
    cr->fill();
  }
  roundedRectPath(cr, x, y, w, h, kRadius);
  setSourceColor(cr, surface_);
  cr->fill_preserve();
  // Clipped before the children are drawn, so that they can't paint over the rounded corners.
  cr->clip();
  Gtk::Box::on_draw(cr);
  return true;
}

}  // namespace mensalo
