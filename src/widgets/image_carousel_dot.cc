/*
 * Draws a page dot whose diameter is an animated value: setCurrent() moves the target, and the
 * value's callback, resize(), follows with a width request and a redraw. A click only calls the
 * carousel's goToIndex().
 */
#include "src/widgets/image_carousel_dot.h"

#include <cmath>

#include "src/widgets/image_carousel_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using namespace image_carousel_detail;

ImageCarousel::Dot::Dot(ImageCarousel& owner, int index, bool current)
    : owner_(owner),
      index_(index),
      diameter_(*this, kDotMs, AnimationCurve::linear, [this]() { resize(); }) {
  set_name("image_carousel_dot");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  // The first size is set without animation, so a new dot does not grow into place.
  diameter_.jumpTo(current ? kDotCurrent : kDotOther);
}

void ImageCarousel::Dot::setCurrent(bool current) {
  diameter_.setTarget(current ? kDotCurrent : kDotOther);
}

void ImageCarousel::Dot::on_realize() {
  Gtk::DrawingArea::on_realize();
  setPointerCursor(*this);
}

bool ImageCarousel::Dot::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double d = diameter_.value();
  cr->arc(get_allocated_width() / 2.0, get_allocated_height() / 2.0, d / 2, 0, 2 * M_PI);
  setSourceColor(cr, WidgetTheme::current().colorScheme.onPrimary);
  cr->fill();
  return true;
}

bool ImageCarousel::Dot::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  owner_.goToIndex(index_);
  return true;
}

void ImageCarousel::Dot::resize() {
  // At rest 8 + 2 * 4 = 16 wide, for the current page 12 + 8 = 20. The size is requested again
  // only when the rounded width changes, as each request costs a layout.
  const int width = static_cast<int>(std::lround(diameter_.value())) + 2 * kDotRoom;
  int w = 0, h = 0;
  get_size_request(w, h);
  if (w != width) set_size_request(width, static_cast<int>(kDotCurrent));
  queue_draw();
}

}  // namespace mensalo
