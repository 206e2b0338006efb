#pragma once

#include <glibmm/refptr.h>
#include <sigc++/connection.h>

#include <cstdint>
#include <functional>
#include <vector>

typedef struct _GdkEventScroll GdkEventScroll;

namespace Gtk {
class GestureDrag;
class Widget;
}  // namespace Gtk

namespace mensalo {

// Swipes between the pages of a view that shows one page at a time: a finger drawn sideways on
// a touchscreen, or a sideways touchpad swipe (one page per swipe, however long). Tells +1 for
// the next page and -1 for the one before. A mouse drag, a tap and vertical scrolling stay the
// page's.
class PageSwipe {
 public:
  // A finger drawn at least this far sideways turns the page.
  static constexpr double kMinTouchDistance = 48;
  // Touchpad scroll units a swipe must gather to turn the page.
  static constexpr double kMinScrollUnits = 1;
  // A pause this long between touchpad events starts a new swipe.
  static constexpr std::uint32_t kSwipePauseMs = 300;

  PageSwipe(Gtk::Widget& view, std::function<void(int)> onSwipe);
  ~PageSwipe();
  PageSwipe(const PageSwipe&) = delete;
  PageSwipe& operator=(const PageSwipe&) = delete;

  // A page of the view: its sideways touchpad scrolls turn the view before the page scrolls.
  void follow(Gtk::Widget& page);

 private:
  void onDragUpdate(double dx, double dy);
  void onDragEnd(double dx, double dy);
  bool onScroll(GdkEventScroll* event);

  Gtk::Widget& view_;
  std::function<void(int)> onSwipe_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  // The finger's move is sideways (claimed) or not (left to the page), once it is clear.
  bool dragDecided_ = false;
  bool dragging_ = false;
  double scrolled_ = 0;
  bool swiped_ = false;
  std::uint32_t lastScrollTime_ = 0;
  std::vector<sigc::connection> scrolls_;
};

}  // namespace mensalo
