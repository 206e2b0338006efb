/*
 * Lets a test drive real GTK widgets in its own process: it shows them in a window, finds them by
 * name or text, feeds made-up pointer, focus and key events straight to GTK, and reads back focus,
 * accessible names and pixels. Showing, clicking, typing and pressing keys end in pump(), which
 * runs the default main context until it is idle, so the next assertion sees the result. The Tab
 * checks build on pressKey: walkTab records one round of the focus, and hasTabStops compares a
 * round in each direction with the expected one. GTK must be initialized first, which showInWindow
 * takes care of.
 */
#include "tests/support/widget_tester.h"

#include <cairo.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/main.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "mensalo/async/virtual_clock.h"

namespace mensalo::test {
namespace {

// Goes depth first with the parent before its children, so the first match of a search is the
// outermost one on its branch.
void forEachWidget(GtkWidget* root, const std::function<void(GtkWidget*)>& fn) {
  if (root == nullptr) return;
  fn(root);
  if (!GTK_IS_CONTAINER(root)) return;
  std::vector<GtkWidget*> children;
  // Unlike gtk_container_foreach, this also reaches internal children, such as those a composite
  // widget creates for itself. They are gathered first, so fn does not run inside GTK's own
  // iteration.
  gtk_container_forall(
      GTK_CONTAINER(root),
      [](GtkWidget* child, gpointer data) {
        static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
      },
      &children);
  for (GtkWidget* child : children)
    forEachWidget(child, fn);
}

// A button and the label inside it can both match the same text, and the button comes first. A
// button's label keeps its mnemonic underscore, so "_Save" matches the button while "Save" matches
// only the label within.
bool showsText(GtkWidget* widget, const std::string& text) {
  const char* shown = nullptr;
  if (GTK_IS_LABEL(widget)) {
    shown = gtk_label_get_text(GTK_LABEL(widget));
  } else if (GTK_IS_BUTTON(widget)) {
    shown = gtk_button_get_label(GTK_BUTTON(widget));
  } else if (GTK_IS_ENTRY(widget)) {
    shown = gtk_entry_get_text(GTK_ENTRY(widget));
  } else if (GTK_IS_HEADER_BAR(widget)) {
    shown = gtk_header_bar_get_title(GTK_HEADER_BAR(widget));
  }
  return shown != nullptr && text == shown;
}

// The innermost visible GdkWindow below `window` that contains (x, y), given in its coordinates;
// x and y are turned into that window's coordinates.
GdkWindow* innermostWindowAt(GdkWindow* window, double& x, double& y) {
  // The list belongs to the window and must not be freed.
  GList* children = gdk_window_peek_children(window);
  for (GList* l = children; l != nullptr; l = l->next) {
    auto* child = static_cast<GdkWindow*>(l->data);
    if (!gdk_window_is_visible(child)) continue;
    int cx = 0, cy = 0;
    gdk_window_get_position(child, &cx, &cy);
    int w = gdk_window_get_width(child), h = gdk_window_get_height(child);
    // The right and bottom edges are outside: a child at 10 with width 20 covers 10 up to, but not
    // including, 30.
    if (x >= cx && y >= cy && x < cx + w && y < cy + h) {
      // Shifts the point into the child's coordinates before searching on: x 35 in a child at 10
      // becomes 25.
      x -= cx;
      y -= cy;
      return innermostWindowAt(child, x, y);
    }
  }
  return window;
}

// The caller frees the event. That also drops the event's reference on the window, which is why
// each branch takes one.
GdkEvent* pointerEvent(GdkEventType type, GdkWindow* window, double x, double y) {
  GdkEvent* event = gdk_event_new(type);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  // GTK asks an event for its device when it handles grabs, and a new event has none.
  gdk_event_set_device(event, pointer);
  if (type == GDK_ENTER_NOTIFY || type == GDK_LEAVE_NOTIFY) {
    event->crossing.window = GDK_WINDOW(g_object_ref(window));
    event->crossing.send_event = TRUE;
    event->crossing.time = GDK_CURRENT_TIME;
    event->crossing.x = x;
    event->crossing.y = y;
    event->crossing.mode = GDK_CROSSING_NORMAL;
    event->crossing.detail = GDK_NOTIFY_ANCESTOR;
  } else {
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    // The state describes the buttons held just before the event, so button 1 is set on the
    // release but not on the press.
    event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  }
  return event;
}

// An empty variable counts as unset; the fallback is relative to the working directory.
std::string outputFolder() {
  const char* dir = std::getenv("MENSALO_TEST_OUTPUT");
  return dir != nullptr && *dir != '\0' ? dir : "test-output";
}

}  // namespace

// Later calls return at once, and the flag is set only after everything succeeded.
void WidgetTester::initGtk() {
  static bool done = false;
  if (done) return;
  // A display server under heavy load now and then refuses a connection for a moment: try
  // again a few times before giving up.
  bool opened = gtk_init_check(nullptr, nullptr);
  // Up to 30 more tries, 100 ms apart: about three seconds of waiting.
  for (int attempt = 0; !opened && attempt < 30; ++attempt) {
    g_usleep(100 * 1000);
    opened = gtk_init_check(nullptr, nullptr);
  }
  if (!opened) {
    std::fprintf(stderr, "widget tests need a display (run them under xvfb-run)\n");
    std::abort();
  }
  // Sets up gtkmm's wrapper tables, which a Gtk::Main object would otherwise do; none is created
  // here.
  Gtk::Main::init_gtkmm_internals();
  done = true;
}

// Both limits keep a source that is always ready, such as an idle handler that stays installed,
// from hanging the test.
void WidgetTester::pump() {
  GdkDisplay* display = gdk_display_get_default();
  // Events the display server sends in answer to what was just done arrive after a round trip;
  // repeat until a pass finds nothing new.
  for (int round = 0; round < 20; ++round) {
    // Sends what is queued and waits until the server has handled it, so that its answers are
    // there to be read.
    if (display != nullptr) gdk_display_sync(display);
    int iterations = 0;
    while (g_main_context_pending(nullptr) && iterations < 10000) {
      g_main_context_iteration(nullptr, FALSE);
      ++iterations;
    }
    if (display != nullptr) gdk_display_sync(display);
    // Done only when this pass ran nothing and the second sync brought nothing in.
    if (iterations == 0 && !g_main_context_pending(nullptr)) break;
  }
}

// Advances the clock in slices and pumps after each, so virtual timers and GTK's own work take
// turns as they would in real time. With ms 50 and stepMs 20 the slices are 20, 20 and 10. With ms
// at zero or below it only pumps.
void WidgetTester::pump(VirtualClock& clock, std::int64_t ms, std::int64_t stepMs) {
  // A step of zero would never finish the loop.
  if (stepMs <= 0) stepMs = 1;
  pump();
  for (std::int64_t done = 0; done < ms;) {
    std::int64_t step = std::min(stepMs, ms - done);
    clock.advance(step);
    done += step;
    pump();
  }
}

// Repeats until a forced resize no longer changes the widget's allocation and no work is pending.
// After ten rounds it returns without reporting anything.
void WidgetTester::settleLayout(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  for (int round = 0; round < 10; ++round) {
    pump();
    GtkAllocation before;
    gtk_widget_get_allocation(widget, &before);
    if (GTK_IS_WINDOW(toplevel)) gtk_container_check_resize(GTK_CONTAINER(toplevel));
    GtkAllocation after;
    gtk_widget_get_allocation(widget, &after);
    const bool moved = before.x != after.x || before.y != after.y || before.width != after.width ||
                       before.height != after.height;
    if (!moved && !g_main_context_pending(nullptr)) return;
  }
}

// The size is a default and not a guarantee; resize() waits for an exact one. The window stays
// open until the test destroys it, which destroys the child too.
GtkWindow* WidgetTester::showInWindow(GtkWidget* child, int width, int height) {
  initGtk();
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  pump();
  return GTK_WINDOW(window);
}

GtkWindow* WidgetTester::showInWindow(Gtk::Widget& child, int width, int height) {
  return showInWindow(GTK_WIDGET(child.gobj()), width, height);
}

GtkWidget* WidgetTester::findByName(GtkWidget* root, const std::string& name) {
  auto all = findAllByName(root, name);
  return all.empty() ? nullptr : all.front();
}

// A widget that was given no name answers with its type name, so searching for "GtkLabel" finds
// the unnamed labels.
std::vector<GtkWidget*> WidgetTester::findAllByName(GtkWidget* root, const std::string& name) {
  std::vector<GtkWidget*> found;
  forEachWidget(root, [&](GtkWidget* w) {
    if (name == gtk_widget_get_name(w)) found.push_back(w);
  });
  return found;
}

GtkWidget* WidgetTester::findByText(GtkWidget* root, const std::string& text) {
  auto all = findAllByText(root, text);
  return all.empty() ? nullptr : all.front();
}

std::vector<GtkWidget*> WidgetTester::findAllByText(GtkWidget* root, const std::string& text) {
  std::vector<GtkWidget*> found;
  forEachWidget(root, [&](GtkWidget* w) {
    if (showsText(w, text)) found.push_back(w);
  });
  return found;
}

GtkWidget* WidgetTester::findByName(Gtk::Widget& root, const std::string& name) {
  return findByName(GTK_WIDGET(root.gobj()), name);
}

GtkWidget* WidgetTester::findByText(Gtk::Widget& root, const std::string& text) {
  return findByText(GTK_WIDGET(root.gobj()), text);
}

// Needs the widget mapped and every ancestor visible; null counts as not shown. Being scrolled out
// of view does not matter here, see shownWhole.
bool WidgetTester::isShown(GtkWidget* widget) {
  if (widget == nullptr || !gtk_widget_get_mapped(widget)) return false;
  for (GtkWidget* w = widget; w != nullptr; w = gtk_widget_get_parent(w)) {
    if (!gtk_widget_get_visible(w)) return false;
  }
  return true;
}

// A button is clicked through its signal, without coordinates, so this works even where a pointer
// could not reach it. Anything else gets real pointer events.
void WidgetTester::click(GtkWidget* widget) {
  if (GTK_IS_BUTTON(widget)) {
    gtk_button_clicked(GTK_BUTTON(widget));
    pump();
    return;
  }
  tap(widget);
}

void WidgetTester::tap(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GdkWindow* top = gtk_widget_get_window(toplevel);
  // The toplevel has a GdkWindow only once it is realized, and the search for the target starts
  // there.
  if (top == nullptr) throw std::logic_error("tap: the widget is not realized in a window");
  // A layout still pending (a busy machine may not have run the frame yet) would aim the tap at
  // stale coordinates: allocate now.
  if (GTK_IS_CONTAINER(toplevel)) gtk_container_check_resize(GTK_CONTAINER(toplevel));
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int tx = 0, ty = 0;
  // Aims at the middle: a widget of 80 x 30 is hit at (40, 15) of its own area, expressed in the
  // toplevel's coordinates.
  gtk_widget_translate_coordinates(widget, toplevel, a.width / 2, a.height / 2, &tx, &ty);
  double x = tx, y = ty;
  // GTK finds the receiving widget through the event's window, so the event must name the
  // innermost one and use its coordinates.
  GdkWindow* target = innermostWindowAt(top, x, y);
  // The enter comes first because widgets may track whether the pointer is inside them before they
  // accept a press.
  for (GdkEventType type : {GDK_ENTER_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = pointerEvent(type, target, x, y);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  pump();
}

// Inserts one character at a time, so change handlers run after each as they do when a user types.
// Without replace, the text goes in at the cursor. No key events are sent.
void WidgetTester::typeText(GtkWidget* widget, const std::string& text, bool replace) {
  gtk_widget_grab_focus(widget);
  if (GTK_IS_EDITABLE(widget)) {
    GtkEditable* editable = GTK_EDITABLE(widget);
    if (replace) gtk_editable_delete_text(editable, 0, -1);
    // Read after the deletion, which moves the cursor; each insert then moves the position past
    // what it added.
    int position = gtk_editable_get_position(editable);
    for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
      // The length is in bytes, not characters: "é" takes two.
      int length = static_cast<int>(g_utf8_next_char(p) - p);
      gtk_editable_insert_text(editable, p, length, &position);
      gtk_editable_set_position(editable, position);
    }
  } else if (GTK_IS_TEXT_VIEW(widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    if (replace) gtk_text_buffer_set_text(buffer, "", 0);
    for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
      gtk_text_buffer_insert_at_cursor(buffer, p, static_cast<int>(g_utf8_next_char(p) - p));
    }
  } else {
    throw std::logic_error("typeText: the widget takes no text");
  }
  pump();
}

// gtest picks this up by its name and prints stops readably in failures; describe uses it as well.
void PrintTo(const TabStop& stop, std::ostream* os) {
  *os << "{" << stop.role << ", \"" << stop.name << "\"}";
}

// Sends the focus event a window manager would cause, since a bare display may never make the
// window active. A window that is not realized is left as it is.
void WidgetTester::activate(GtkWindow* window) {
  if (gtk_window_is_active(window)) return;
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
  if (target == nullptr) return;
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.window = GDK_WINDOW(g_object_ref(target));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = TRUE;
  gdk_event_set_device(
      event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
  pump();
}

// The modifiers go into the state of both the press and the release; no separate events are sent
// for the modifier keys themselves.
void WidgetTester::pressKey(GtkWindow* window, guint keyval, guint modifiers) {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
  if (target == nullptr) throw std::logic_error("pressKey: the window is not realized");
  // Typing goes to the window the user works in: the active one.
  activate(window);
  GdkDevice* keyboard =
      gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = modifiers;
    GdkKeymapKey* keys = nullptr;
    int count = 0;
    // GTK matches key bindings by hardware keycode as well, so the key value alone may not trigger
    // them. The first key that produces the value is used; if the keymap has none, the code stays
    // zero.
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          keyval, &keys, &count) &&
        count > 0) {
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  pump();
}

void WidgetTester::pressTab(GtkWindow* window, bool backward) {
  if (backward) {
    // With Shift held, X reports the Tab key under this value.
    pressKey(window, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  } else {
    pressKey(window, GDK_KEY_Tab);
  }
}

// Returns an empty stop when nothing has the focus or it has no accessible object; a missing name
// becomes "".
TabStop WidgetTester::focusedStop(GtkWindow* window) {
  GtkWidget* focus = gtk_window_get_focus(window);
  if (focus == nullptr) return {};
  AtkObject* accessible = gtk_widget_get_accessible(focus);
  if (accessible == nullptr) return {};
  const char* name = atk_object_get_name(accessible);
  return {atk_role_get_name(atk_object_get_role(accessible)), name != nullptr ? name : ""};
}

// Ends when the focus is lost, does not move, returns to a stop already seen, or maxStops is
// reached. The starting widget is recorded only when the walk comes back to it: from A in a round
// of A, B, C the result is B, C, A, and the focus is left on B.
std::vector<TabStop> WidgetTester::walkTab(GtkWindow* window, bool backward, int maxStops) {
  std::vector<TabStop> stops;
  std::vector<GtkWidget*> seen;
  // Starting from the current focus means a Tab that moves nothing gives an empty list.
  GtkWidget* previous = gtk_window_get_focus(window);
  for (int i = 0; i < maxStops; ++i) {
    pressTab(window, backward);
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus == nullptr || focus == previous) {
      if (focus == nullptr) stops.push_back({"<nothing>", ""});
      break;
    }
    // Compares widgets and not their role and name, so two stops that read alike are both kept.
    if (std::find(seen.begin(), seen.end(), focus) != seen.end()) break;
    seen.push_back(focus);
    stops.push_back(focusedStop(window));
    previous = focus;
  }
  return stops;
}

// Stricter than isShown: the whole rectangle must lie within the window and within every viewport
// around it.
bool WidgetTester::shownWhole(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!isShown(widget) || !GTK_IS_WINDOW(top)) return false;
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y)) return false;
  const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  // Compares in the toplevel's coordinates; touching an edge still counts as inside.
  auto inside = [&](GtkWidget* frame) {
    int fx = 0, fy = 0;
    if (frame != top && !gtk_widget_translate_coordinates(frame, top, 0, 0, &fx, &fy)) return false;
    return x >= fx && y >= fy && x + w <= fx + gtk_widget_get_allocated_width(frame) &&
           y + h <= fy + gtk_widget_get_allocated_height(frame);
  };
  if (!inside(top)) return false;
  // A widget scrolled out of a viewport stays mapped, so only its position tells. In a viewport
  // from 40 to 140, a widget at 130 with height 20 ends at 150 and fails.
  for (GtkWidget* p = gtk_widget_get_parent(widget); p != nullptr; p = gtk_widget_get_parent(p)) {
    if (GTK_IS_VIEWPORT(p) && !inside(p)) return false;
  }
  return true;
}

// Each stop is judged right after its Tab, because taking the focus may scroll it into view. The
// walk ends when the focus is lost or reaches a widget a second time, which covers a Tab that
// moves nothing.
std::vector<TabStop> WidgetTester::stopsOutOfView(GtkWindow* window, int maxStops) {
  std::vector<TabStop> hidden;
  std::vector<GtkWidget*> seen;
  for (int i = 0; i < maxStops; ++i) {
    pressTab(window);
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus == nullptr || std::find(seen.begin(), seen.end(), focus) != seen.end()) break;
    seen.push_back(focus);
    if (!shownWhole(focus)) hidden.push_back(focusedStop(window));
  }
  return hidden;
}

namespace {

std::string describe(const std::vector<TabStop>& stops) {
  std::ostringstream out;
  for (const TabStop& stop : stops) {
    PrintTo(stop, &out);
    out << "\n";
  }
  return out.str();
}

// The cycle turned so that it starts with `first`; empty when `first` is not in it.
std::vector<TabStop> startingWith(const std::vector<TabStop>& cycle, const TabStop& first) {
  auto at = std::find(cycle.begin(), cycle.end(), first);
  if (at == cycle.end()) return {};
  // For the cycle B, C, A and first A this gives A, B, C. When equal stops repeat, the first match
  // is the turning point.
  std::vector<TabStop> turned(at, cycle.end());
  turned.insert(turned.end(), cycle.begin(), at);
  return turned;
}

}  // namespace

::testing::AssertionResult WidgetTester::hasTabStops(GtkWindow* window,
                                                     const std::vector<TabStop>& expected) {
  // The comparisons below take the first and last expected stop, so there has to be one.
  if (expected.empty()) return ::testing::AssertionFailure() << "no stops expected";
  GtkWidget* start = gtk_window_get_focus(window);
  // Keeps the widget alive during the walks, since focus handlers may destroy it.
  if (start != nullptr) g_object_ref(start);
  std::vector<TabStop> forward = walkTab(window);
  // Begins wherever the forward walk left the focus; turning the cycle below makes the starting
  // point irrelevant.
  std::vector<TabStop> backward = walkTab(window, true);
  // Back to where the walk began, as far as the focus can go there.
  if (start != nullptr) {
    // The widget may have left the window or been hidden meanwhile, and then the focus stays where
    // it is.
    if (gtk_widget_get_toplevel(start) == GTK_WIDGET(window) && gtk_widget_is_drawable(start))
      gtk_widget_grab_focus(start);
    g_object_unref(start);
    pump();
  }
  for (const TabStop& stop : forward) {
    // Also catches a walk that lost the focus, because its "<nothing>" stop has no name.
    if (stop.name.empty()) {
      return ::testing::AssertionFailure() << "a stop without a name (" << stop.role << ") in:\n"
                                           << describe(forward);
    }
  }
  // An expected first stop that was never reached gives an empty cycle, which cannot equal the
  // expected list.
  if (startingWith(forward, expected.front()) != expected) {
    return ::testing::AssertionFailure() << "Tab goes round\n"
                                         << describe(forward) << "instead of\n"
                                         << describe(expected);
  }
  // If A, B, C is expected, going back must read C, B, A. A backward walk recorded as A, C, B
  // turns into just that.
  std::vector<TabStop> reversed(expected.rbegin(), expected.rend());
  if (startingWith(backward, reversed.front()) != reversed) {
    return ::testing::AssertionFailure() << "Shift+Tab goes round\n"
                                         << describe(backward) << "instead of\n"
                                         << describe(reversed);
  }
  return ::testing::AssertionSuccess();
}

namespace {

// An object that is not showing hides its whole subtree, so names below it are skipped as well.
// The depth limit stops a tree that never ends.
void collectShown(AtkObject* object, std::vector<std::string>& names, int depth) {
  if (object == nullptr || depth > 200) return;
  // The state set comes with a reference of its own, released before the early return.
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool showing = states != nullptr && atk_state_set_contains_state(states, ATK_STATE_SHOWING);
  if (states != nullptr) g_object_unref(states);
  if (!showing) return;
  const char* name = atk_object_get_name(object);
  if (name != nullptr && *name != '\0') names.emplace_back(name);
  const int count = atk_object_get_n_accessible_children(object);
  for (int i = 0; i < count; ++i) {
    // Each child is handed over with a reference; a null one is accepted by the check at the top.
    AtkObject* child = atk_object_ref_accessible_child(object, i);
    collectShown(child, names, depth + 1);
    if (child != nullptr) g_object_unref(child);
  }
}

}  // namespace

// Names come in tree order with the parent first, starting with the root's own; objects without a
// name are left out but their children are still visited.
std::vector<std::string> WidgetTester::shownAccessibleNames(GtkWidget* root) {
  std::vector<std::string> names;
  collectShown(gtk_widget_get_accessible(root), names, 0);
  return names;
}

// Repeats until the allocation has the exact size. If that never happens within 50 attempts it
// returns silently, so a test that depends on the size should check it.
void WidgetTester::resize(GtkWindow* window, int width, int height) {
  gtk_window_resize(window, width, height);
  for (int attempt = 0; attempt < 50; ++attempt) {
    pump();
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(window), &a);
    if (a.width == width && a.height == height) return;
    // The display server answers a resize on its own time: wait for its next event, at most a
    // moment.
    waitForEvent(20);
  }
}

// Blocks for one turn of the main context; the timeout makes sure that something wakes it after
// about ms milliseconds.
void WidgetTester::waitForEvent(int ms) {
  bool fired = false;
  guint wake = g_timeout_add(
      ms,
      [](gpointer data) {
        *static_cast<bool*>(data) = true;
        return G_SOURCE_REMOVE;
      },
      &fired);
  g_main_context_iteration(nullptr, TRUE);
  // When something else woke the loop, the timeout is still attached and points at a local
  // variable, so it must go before the return. Once it has fired it removed itself, and removing
  // it again would be an error.
  if (!fired) g_source_remove(wake);
}

// Returns the path of the picture, or an empty string on failure, which isDrawnPicture reports as
// no picture written.
std::string WidgetTester::writePng(GtkWidget* widget, const std::string& name) {
  pump();
  // A layout still pending (a busy machine may not have run the frame yet) cannot be drawn:
  // allocate now.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (GTK_IS_WINDOW(toplevel)) gtk_container_check_resize(GTK_CONTAINER(toplevel));
  int width = gtk_widget_get_allocated_width(widget);
  int height = gtk_widget_get_allocated_height(widget);
  // GTK gives a widget that was never laid out a size of 1 x 1, so there is nothing to draw yet.
  if (width <= 1 || height <= 1) return {};
  std::string folder = outputFolder();
  g_mkdir_with_parents(folder.c_str(), 0755);
  std::string path = folder + "/" + name + ".png";
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // A window without a compositor has no background of its own in the picture: paint white.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  // The outcome is kept, because the surface is released before the result is decided.
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS ? path : std::string();
}

std::string WidgetTester::writePng(Gtk::Widget& widget, const std::string& name) {
  return writePng(GTK_WIDGET(widget.gobj()), name);
}

}  // namespace mensalo::test
