#pragma once

#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>

#include "src/widgets/animated_value.h"

namespace mensalo {

// Lets the look before a theme change fade out over the new one: lay it over the page in an
// overlay that passes input through.
class ThemeFade : public Gtk::DrawingArea {
 public:
  explicit ThemeFade(std::int64_t durationMs);

  // Takes a picture of the widget as it looks now and starts fading it out.
  void start(Gtk::Widget& below);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void onFrame();

  std::int64_t durationMs_;
  AnimatedValue opacity_;
  Cairo::RefPtr<Cairo::ImageSurface> picture_;
};

}  // namespace mensalo
