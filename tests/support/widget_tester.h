#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Gtk {
class Widget;
class Window;
}  // namespace Gtk

namespace mensalo {
class VirtualClock;
}

namespace mensalo::test {

// Drives real GTK widgets in a test: the main loop, lookups by widget name or shown text, input,
// window size and pictures of windows. Every function runs on the GTK main thread.
class WidgetTester {
 public:
  // Initialises GTK (and the gtkmm wrappers) once per process; fails the process without a display.
  static void initGtk();

  // Runs the main loop until no event, idle or due timeout is left (bounded, so that a running
  // animation cannot hang the test), after a round trip to the display server.
  static void pump();
  // Moves the virtual clock forward by ms in frames of stepMs, pumping the loop after each frame.
  static void pump(VirtualClock& clock, std::int64_t ms, std::int64_t stepMs = 16);

  // A new toplevel window of the given size holding child, shown and pumped.
  static GtkWindow* showInWindow(GtkWidget* child, int width, int height);
  static GtkWindow* showInWindow(Gtk::Widget& child, int width, int height);

  // The first widget below root (root included, internal children too, depth first) whose
  // widget name is name; null when none.
  static GtkWidget* findByName(GtkWidget* root, const std::string& name);
  static std::vector<GtkWidget*> findAllByName(GtkWidget* root, const std::string& name);
  // The first widget that shows text exactly: a label's text, a button's label, an entry's
  // text or a header bar's title.
  static GtkWidget* findByText(GtkWidget* root, const std::string& text);
  static std::vector<GtkWidget*> findAllByText(GtkWidget* root, const std::string& text);
  static GtkWidget* findByName(Gtk::Widget& root, const std::string& name);
  static GtkWidget* findByText(Gtk::Widget& root, const std::string& text);

  // Whether the widget and all its ancestors are visible and it is mapped.
  static bool isShown(GtkWidget* widget);

  // A button is clicked through its "clicked" signal; any other widget gets a pointer press and
  // release at its centre, delivered to the innermost window there. Pumps afterwards.
  static void click(GtkWidget* widget);
  // Always a synthesized pointer press and release at the widget's centre.
  static void tap(GtkWidget* widget);

  // Focuses an entry (or text view) and types text into it character by character, replacing
  // what it held when replace is true. Pumps afterwards.
  static void typeText(GtkWidget* widget, const std::string& text, bool replace = true);

  // Sends a key press and release (a GDK key value such as GDK_KEY_Escape, with modifiers such
  // as GDK_CONTROL_MASK) to the focused widget of the window.
  static void pressKey(GtkWindow* window, guint keyval, guint state = 0);
  // Tells the window it has the keyboard, as a window manager would on activation (Xvfb has
  // none), so that focus moves between its widgets as on a desktop.
  static void activate(GtkWindow* window);

  // Resizes the window and pumps until its allocation has followed.
  static void resize(GtkWindow* window, int width, int height);

  // Draws the widget (usually a window) into a PNG named <name>.png in $MENSALO_TEST_OUTPUT
  // (or ./test-output) and returns the file's path; empty when nothing could be drawn.
  static std::string writePng(GtkWidget* widget, const std::string& name);
  static std::string writePng(Gtk::Widget& widget, const std::string& name);
};

}  // namespace mensalo::test
