#pragma once

#include <glibmm/refptr.h>
#include <sigc++/connection.h>

#include "src/widgets/input_window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventAny GdkEventAny;

namespace Gtk {
class GestureMultiPress;
}  // namespace Gtk

namespace mensalo {

class WindowlessButton;

// One input window over a container that takes the pointer for the `WindowlessButton`s inside
// it, which then need no window each: a press and release of the primary button (or a finger's
// tap) over the same button click it, as the toolkit's button does; the pointer moving over one
// tells it where it is, shows its cursor and gives it the hover look, and a press held over it
// the pressed look. Controls with windows of their own inside the
// container stand above it and take their own events.
//
// The owner, a container without a window of its own, forwards its realize, unrealize, map
// (before its children's), unmap and allocation, as to an `InputWindow`.
class ButtonPointerArea {
 public:
  explicit ButtonPointerArea(Gtk::Widget& owner);
  ~ButtonPointerArea();
  ButtonPointerArea(const ButtonPointerArea&) = delete;
  ButtonPointerArea& operator=(const ButtonPointerArea&) = delete;

  // The area that takes the pointer for a widget: the nearest container above it that has one.
  static ButtonPointerArea* of(Gtk::Widget& widget);

  void realize();
  void unrealize();
  // Shown at the bottom of the owner's windows: its children's windows stay above it.
  void map();
  void unmap();
  void place(const Gtk::Allocation& allocation);

  GdkWindow* window() const { return input_.get(); }

 private:
  // The windowless button under a point in the owner's coordinates; null if none.
  WindowlessButton* buttonAt(double x, double y) const;
  // Whether an event came through the area's window (and not a child's own).
  bool onArea(const GdkEventAny* event) const;
  void onPressed(double x, double y);
  void onReleased(double x, double y);
  // Shows the hovered button as the toolkit's button is: with the hover look.
  void hover(WindowlessButton* button);
  void forgetPress();
  // The pressed look, while a press held on the button stays over it.
  static void showPressed(WindowlessButton& button, bool pressed);

  Gtk::Widget& owner_;
  InputWindow input_;
  Glib::RefPtr<Gtk::GestureMultiPress> press_;
  // Cleared by the toolkit when the widget goes.
  GtkWidget* pressed_ = nullptr;
  GtkWidget* hovered_ = nullptr;
  const char* cursor_ = nullptr;
  sigc::connection motion_;
  sigc::connection leave_;
};

}  // namespace mensalo
