/*
 * Builds a row of star glyphs once, in the constructor, either as plain glyphs for display or,
 * when a callback is given, as one button per star. The rating is fixed from then on: a tap only
 * reports to the callback and changes no star, so showing another rating takes a new row.
 */
#include "src/screens/feedback/feedback_stars.h"

#include <gtkmm/button.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

FeedbackStars::FeedbackStars(std::int64_t rating, int size, Color color,
                             std::function<void(int)> onTap)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 0), rating_(rating) {
  set_name("feedback_stars");
  for (int i = 0; i < kCount; ++i) {
    auto* star = Gtk::make_managed<ui::IconGlyph>(icons::kStar, size);
    star->set_name("feedback_star_" + std::to_string(i));
    star->setColor(toRgba(color));
    star->setFill(filledAt(i) ? 1 : 0);
    if (!onTap) {
      pack_start(*star, false, false);
      continue;
    }
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name("feedback_star_button_" + std::to_string(i));
    button->set_relief(Gtk::RELIEF_NONE);
    // The star alone shows; a round tint while hovered or focused.
    setWidgetStylesheet(*button,
                        "button { padding: 2px; min-width: 0; min-height: 0; border: none;"
                        " box-shadow: none; background-image: none; background-color: transparent;"
                        " border-radius: 50%; } button:hover, button:focus { background-color: " +
                            color.withAlpha(30).toCss() + "; }");
    button->add(*star);
    // "1 / 6" and so on: the star's place in the rating.
    setAccessibleName(*button, std::to_string(i + 1) + " / " + std::to_string(kCount));
    // Reports the zero-based position, while the accessible name counts from 1: the star named "3
    // / 6" reports 2.
    button->signal_clicked().connect([onTap, i]() { onTap(i); });
    pack_start(*button, false, false);
  }
  // Plain glyphs have no names of their own, so the row carries the rating as a whole.
  if (!onTap) {
    setAccessibleName(*this, std::to_string(rating) + " / " + std::to_string(kCount));
  }
  show_all();
}

// With a rating of 4, positions 0 to 3 are filled. Zero or less fills none, and 6 or more fills
// all.
bool FeedbackStars::filledAt(int position) const {
  return position < rating_;
}

}  // namespace mensalo
