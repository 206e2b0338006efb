#pragma once

#include <gtest/gtest.h>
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

// One stop of a walk with the keyboard: the focused control as assistive technology sees it.
struct TabStop {
  // The ATK role's name ("push button", "text", "password text", "toggle button", ...).
  std::string role;
  // The accessible name.
  std::string name;
  bool operator==(const TabStop& other) const { return role == other.role && name == other.name; }
};
void PrintTo(const TabStop& stop, std::ostream* os);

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
  // Runs one pass of the main loop, waiting at most ms for something to come (the display
  // server's answer, a frame).
  static void waitForEvent(int ms);
  // Pumps and lays out widget's window until a pass changes nothing: what a widget changes
  // after its allocation (a part built for the width it got) is laid out only on the window's
  // next frame, which a busy machine may not have run when pump() finds the loop idle.
  static void settleLayout(GtkWidget* widget);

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

  // Makes the window the active one, as the desktop does for the window the user types into
  // (without a window manager, as under Xvfb, no window is).
  static void activate(GtkWindow* window);
  // Sends a key press and release (a GDK key value such as GDK_KEY_Escape) to the focused widget
  // of the active window, with the modifiers held.
  static void pressKey(GtkWindow* window, guint keyval, guint modifiers = 0);
  // Tab (Shift+Tab when backward) as the keyboard sends it.
  static void pressTab(GtkWindow* window, bool backward = false);

  // The focused control of the window as a stop (empty role and name when nothing has the focus).
  static TabStop focusedStop(GtkWindow* window);
  // Presses Tab (Shift+Tab) until the focus comes back to a control it has been on, and answers
  // the controls in the order they took the focus, starting from the one after the present
  // focus. A focus that does not move ends the walk.
  static std::vector<TabStop> walkTab(GtkWindow* window, bool backward = false, int maxStops = 80);
  // The check of every screen's keyboard test, in one line:
  //   EXPECT_TRUE(WidgetTester::hasTabStops(window, {{"push button", "Login"}, ...}));
  // Tab goes round exactly these controls in this order (as a cycle: the walk may start at any of
  // them), Shift+Tab goes round them in reverse, and each of them has a name. It leaves the focus
  // where it found it.
  static ::testing::AssertionResult hasTabStops(GtkWindow* window,
                                                const std::vector<TabStop>& expected);
  // The names of everything assistive technology finds shown below the widget (its accessible
  // tree, objects in the showing state), depth first.
  static std::vector<std::string> shownAccessibleNames(GtkWidget* root);

  // Resizes the window and pumps until its allocation has followed.
  static void resize(GtkWindow* window, int width, int height);

  // Draws the widget (usually a window) into a PNG named <name>.png in $MENSALO_TEST_OUTPUT
  // (or ./test-output) and returns the file's path; empty when nothing could be drawn.
  static std::string writePng(GtkWidget* widget, const std::string& name);
  static std::string writePng(Gtk::Widget& widget, const std::string& name);
};

}  // namespace mensalo::test
