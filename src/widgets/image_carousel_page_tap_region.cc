/*
 * Reports left-button presses, drags and releases on one page as horizontal positions in the
 * carousel. It keeps no gesture state, so telling a tap from a drag is left to the callbacks.
 */
#include "src/widgets/image_carousel_page_tap_region.h"

#include <cmath>

namespace mensalo {
namespace image_carousel_detail {

PageTapRegion::PageTapRegion(Gtk::Widget& carousel, std::function<void(double)> onPress,
                             std::function<void(double)> onDrag,
                             std::function<void(double)> onRelease)
    : carousel_(carousel),
      onPress_(std::move(onPress)),
      onDrag_(std::move(onDrag)),
      onRelease_(std::move(onRelease)) {
  set_name("image_carousel_page");
  set_visible_window(false);
  set_above_child(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK);
}

bool PageTapRegion::on_button_press_event(GdkEventButton* event) {
  // A double click sends an extra GDK_2BUTTON_PRESS beside its ordinary presses; it is refused so
  // that each press is reported once.
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return false;
  onPress_(carouselX(event->x, event->y));
  return true;
}

bool PageTapRegion::on_motion_notify_event(GdkEventMotion* event) {
  if ((event->state & GDK_BUTTON1_MASK) == 0) return false;
  onDrag_(carouselX(event->x, event->y));
  return true;
}

bool PageTapRegion::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  onRelease_(carouselX(event->x, event->y));
  return true;
}

double PageTapRegion::carouselX(double x, double y) {
  int cx = 0, cy = 0;
  // If the page has moved 30 to the left under a resting pointer, the event's x is 30 larger, but
  // the translated position is unchanged.
  translate_coordinates(carousel_, static_cast<int>(std::lround(x)),
                        static_cast<int>(std::lround(y)), cx, cy);
  return cx;
}

}  // namespace image_carousel_detail
}  // namespace mensalo
