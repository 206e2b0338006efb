#pragma once

#include <gtkmm/box.h>

#include <string>

#include "src/themes/color.h"

namespace mensalo {

struct Theme;

// A raised card: a soft shadow under a rounded surface that clips what it holds.
class ElevatedCard : public Gtk::Box {
 public:
  // Room for the shadow around the surface.
  static constexpr int kShadowSide = 2, kShadowTop = 1, kShadowBottom = 3;
  static constexpr double kRadius = 12;

  ElevatedCard(Color surface, Color shadow);
  // A card in the theme's low container colour, named for tests.
  static ElevatedCard* make(const Theme& theme, const std::string& name);

  // The content sits inside the shadow's room, with padding on every side.
  void setContent(Gtk::Widget& content, int padding = 0);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Color surface_;
  Color shadow_;
};

}  // namespace mensalo
