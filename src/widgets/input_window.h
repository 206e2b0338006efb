#pragma once

#include <gdkmm/rectangle.h>

typedef struct _GdkWindow GdkWindow;

namespace Gtk {
using Allocation = Gdk::Rectangle;
class Widget;
}  // namespace Gtk

namespace mensalo {

// An input-only window over a widget's allocation: for a widget without a window of its own that
// must take the pointer's events (or show a cursor) over all of its area. The owner forwards its
// realize, unrealize, map, unmap and allocation to it.
class InputWindow {
 public:
  // From the owner's realize, once its window (the parent's) is set; events: what it takes
  // besides the owner's own event mask; cursorName: none, or a cursor name such as "pointer".
  void create(Gtk::Widget& owner, int events, const char* cursorName = nullptr);
  // From the owner's unrealize, before the base class's.
  void destroy(Gtk::Widget& owner);
  void show();
  void hide();
  void place(const Gtk::Allocation& allocation);

  GdkWindow* get() const { return window_; }

 private:
  GdkWindow* window_ = nullptr;
};

}  // namespace mensalo
