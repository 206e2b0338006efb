#pragma once

#include <gtkmm/eventbox.h>

#include <functional>

namespace mensalo {
namespace image_carousel_detail {

// The tap detector around one page: it takes the pointer before the page's own widgets do.
class PageTapRegion : public Gtk::EventBox {
 public:
  PageTapRegion(Gtk::Widget& carousel, std::function<void(double)> onPress,
                std::function<void(double)> onDrag, std::function<void(double)> onRelease);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  // The page moves under the pointer while it is dragged: positions are taken in the carousel.
  double carouselX(double x, double y);

  Gtk::Widget& carousel_;
  std::function<void(double)> onPress_, onDrag_, onRelease_;
};

}  // namespace image_carousel_detail
}  // namespace mensalo
