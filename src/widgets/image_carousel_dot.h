#pragma once

#include <gtkmm/drawingarea.h>

#include "src/widgets/animated_value.h"
#include "src/widgets/image_carousel.h"

namespace mensalo {

// One page dot: 12 across for the current page, 8 for the others, the size animated.
class ImageCarousel::Dot : public Gtk::DrawingArea {
 public:
  Dot(ImageCarousel& owner, int index, bool current);
  void setCurrent(bool current);

 protected:
  void on_realize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override { return event->button == 1; }
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  void resize();

  ImageCarousel& owner_;
  int index_;
  AnimatedValue diameter_;
};

}  // namespace mensalo
