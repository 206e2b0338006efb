/*
 * Gives widget tests a themed GTK process, bounded waits for layout, synthetic input, and ways to
 * read back pixels and bounds. Its state is process-wide: one style provider on the screen, the
 * current theme and the animation switches, so a test that changes them has to put them back. The
 * input helpers find the innermost GDK window at a point, hand GTK an event for it directly and
 * then pump the main loop. The widget has to be realized and laid out before that, which is what
 * settle waits for.
 */
#include "tests/widgets/support/component_test_support.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cstdint>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/ui/fonts.h"
#include "src/config/tenant.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"

namespace mensalo::test {
namespace {

// Holds the style provider now on the screen, empty until the first useTheme. It is returned by
// reference so that useTheme can replace it in place.
Glib::RefPtr<Gtk::CssProvider>& provider() {
  static Glib::RefPtr<Gtk::CssProvider> css;
  return css;
}

// The innermost GDK window below the widget's window that contains the point.
GdkWindow* innermostAt(GtkWidget* widget, double& x, double& y) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  GdkWindow* window = gtk_widget_get_window(widget);
  // A widget without a window of its own draws in its parent's, and its allocation is relative to
  // that window. Adding the allocation's origin turns (5, 5) in a widget at (20, 30) into (25,
  // 35).
  if (!gtk_widget_get_has_window(widget)) {
    x += a.x;
    y += a.y;
  }
  // Descend into child windows that hold the point.
  for (bool found = true; found;) {
    found = false;
    for (GList* l = gdk_window_peek_children(window); l != nullptr; l = l->next) {
      auto* child = static_cast<GdkWindow*>(l->data);
      if (!gdk_window_is_visible(child)) continue;
      int cx, cy;
      gdk_window_get_position(child, &cx, &cy);
      int cw = gdk_window_get_width(child), ch = gdk_window_get_height(child);
      // The right and bottom edges are exclusive, so touching siblings do not both claim a point.
      // On a hit x and y become relative to the child, and the search goes on among its own
      // children; with no hit the current window stands, even for a point outside it.
      if (x >= cx && y >= cy && x < cx + cw && y < cy + ch) {
        x -= cx;
        y -= cy;
        window = child;
        found = true;
        break;
      }
    }
  }
  return window;
}

void sendButton(GtkWidget* widget, double x, double y, GdkEventType type) {
  double wx = x, wy = y;
  GdkWindow* window = innermostAt(widget, wx, wy);
  GdkEvent* event = gdk_event_new(type);
  // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = wx;
  event->button.y = wy;
  event->button.button = 1;
  // The state tells which buttons were down just before the event: none for a press, button 1 for
  // its release.
  event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  // Dispatches at once instead of queueing, so the handlers run before the event is freed.
  gtk_main_do_event(event);
  gdk_event_free(event);
  WidgetTester::pump();
}

}  // namespace

void useTheme(Brightness brightness) {
  // A case may set its theme before it makes its first widget: the wrappers need GTK first.
  WidgetTester::initGtk();
  Theme theme = TenantThemes::getTheme(buildTenant(), brightness);
  auto screen = Gdk::Screen::get_default();
  // Without this the old sheet would stay on the screen beside the new one. There is none on the
  // first call.
  if (provider()) Gtk::StyleContext::remove_provider_for_screen(screen, provider());
  provider() = Gtk::CssProvider::create();
  provider()->load_from_data(buildThemeStylesheet(theme));
  Gtk::StyleContext::add_provider_for_screen(screen, provider(),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Comes after the style sheet is built, because the move empties the local theme.
  WidgetTheme::setCurrent(std::move(theme));
  WidgetTester::pump();
}

void initComponentTests() {
  static bool done = false;
  // Later calls leave the theme and the animation switches alone, so a test may call this again
  // without losing its own choice.
  if (done) return;
  done = true;
  WidgetTester::initGtk();
  ui::registerAppFonts();
  AnimatedValue::setJumpToEnd(true);
  useTheme(Brightness::light);
}

// Waits for the next frame of the frame clock (it spaces its frames), at most ms.
void waitForFrame(int ms) {
  WidgetTester::waitForEvent(ms);
  WidgetTester::pump();
}

AnimationsOnClock::AnimationsOnClock() {
  // Has to run first: its first run turns jumping to the end on, which would undo the next line.
  initComponentTests();
  AnimatedValue::setJumpToEnd(false);
  AnimatedValue::setFramesFromScheduler(true);
}

AnimationsOnClock::~AnimationsOnClock() {
  // Sets the fixed defaults of the tests rather than the values found at construction, so an inner
  // object would end the mode for an outer one too.
  AnimatedValue::setFramesFromScheduler(false);
  AnimatedValue::setJumpToEnd(true);
}

void settleWith(VirtualClock& clock, GtkWidget* widget) {
  settle(widget);
  // Clock work may queue a layout, and the frame that does the layout may post new clock work,
  // hence a drain on both sides of each frame and several rounds.
  for (int i = 0; i < 4; ++i) {
    clock.drain();
    waitForFrame(20);
    clock.drain();
  }
}

void settle(GtkWidget* widget) {
  for (int i = 0; i < 100; ++i) {
    WidgetTester::pump();
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    // GTK gives a widget a 1 x 1 placeholder before its first layout, so only a larger size counts
    // as real. After 100 rounds of at most 20 ms of waiting this gives up without a failure, and
    // the caller's own checks have to notice.
    if (a.width > 1 && a.height > 1 && gtk_widget_get_mapped(widget)) return;
    waitForFrame(20);
  }
}

std::string writeSettledPng(GtkWidget* widget, const std::string& name) {
  // A few frames: layout, and what the first frame's layout scheduled.
  for (int i = 0; i < 4; ++i)
    waitForFrame(20);
  return WidgetTester::writePng(widget, name);
}

std::string writeCheckedPng(GtkWidget* widget, const std::string& name) {
  std::string path = writeSettledPng(widget, name);
  // The size is read after settling. A failed check does not stop the test, and the path is still
  // returned.
  EXPECT_TRUE(isDrawnPicture(path, gtk_widget_get_allocated_width(widget),
                             gtk_widget_get_allocated_height(widget)))
      << name;
  return path;
}

// Leaves the button down until releaseAt, so a caller can move a clock or the pointer in between.
void pressAt(GtkWidget* widget, double x, double y) {
  sendButton(widget, x, y, GDK_BUTTON_PRESS);
}
void releaseAt(GtkWidget* widget, double x, double y) {
  sendButton(widget, x, y, GDK_BUTTON_RELEASE);
}

// Delivers a pointer event at widget-local coordinates to the innermost window there.
static void sendPointer(GtkWidget* widget, double x, double y, GdkEventType type,
                        GdkScrollDirection direction = GDK_SCROLL_UP, double dx = 0, double dy = 0,
                        guint32 time = GDK_CURRENT_TIME) {
  double wx = x, wy = y;
  GdkWindow* window = innermostAt(widget, wx, wy);
  GdkEvent* event = gdk_event_new(type);
  event->any.window = GDK_WINDOW(g_object_ref(window));
  event->any.send_event = TRUE;
  if (type == GDK_MOTION_NOTIFY) {
    event->motion.time = GDK_CURRENT_TIME;
    event->motion.x = wx;
    event->motion.y = wy;
    // Marks button 1 as held, so that the motion counts as part of a drag.
    event->motion.state = GDK_BUTTON1_MASK;
  } else {
    // Every type but motion is filled in as a scroll event, so only those two kinds may be passed.
    event->scroll.time = time;
    event->scroll.x = wx;
    event->scroll.y = wy;
    event->scroll.direction = direction;
    event->scroll.delta_x = dx;
    event->scroll.delta_y = dy;
  }
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
  WidgetTester::pump();
}

void motionAt(GtkWidget* widget, double x, double y) {
  sendPointer(widget, x, y, GDK_MOTION_NOTIFY);
}

void scrollOn(GtkWidget* widget, GdkScrollDirection direction) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  sendPointer(widget, a.width / 2.0, a.height / 2.0, GDK_SCROLL, direction);
}

void smoothScrollOn(GtkWidget* widget, double dx, double dy, guint32 time) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  // The smooth direction makes GTK read dx and dy instead of a wheel step. The time lets a caller
  // space several events, for code that works out a speed.
  sendPointer(widget, a.width / 2.0, a.height / 2.0, GDK_SCROLL, GDK_SCROLL_SMOOTH, dx, dy, time);
}

void touchDragOn(GtkWidget* widget, double dx, double dy, int ms) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  double wx = a.width / 2.0, wy = a.height / 2.0;
  GdkWindow* window = innermostAt(widget, wx, wy);
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(window));
  // The finger moves over the screen: the window it came down on may move under it (a view
  // scrolling with it), and its points are told relative to where that window is then.
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  const double rootX = ox + wx, rootY = oy + wy;
  static int finger = 0;
  // An opaque token that tells one touch from another. Counting up before use keeps it from being
  // null and gives each drag its own.
  auto* sequence = reinterpret_cast<GdkEventSequence*>(static_cast<std::intptr_t>(++finger));
  constexpr int kSteps = 6;
  // Eight events: begin, six updates and end. The end repeats the last update's point and time, so
  // with dy = -60 and ms = 96 the third update is at -30 and 1048, the sixth and the end at -60
  // and 1096.
  for (int i = 0; i <= kSteps + 1; ++i) {
    const GdkEventType type =
        i == 0 ? GDK_TOUCH_BEGIN : (i <= kSteps ? GDK_TOUCH_UPDATE : GDK_TOUCH_END);
    const double f = std::min(i, kSteps) / static_cast<double>(kSteps);
    GdkEvent* event = gdk_event_new(type);
    event->touch.window = GDK_WINDOW(g_object_ref(window));
    event->touch.send_event = TRUE;
    event->touch.time = static_cast<guint32>(1000 + ms * std::min(i, kSteps) / kSteps);
    gdk_window_get_origin(window, &ox, &oy);
    event->touch.x_root = rootX + f * dx;
    event->touch.y_root = rootY + f * dy;
    // With the root point fixed by the finger, a window that has moved up by 30 sees the point 30
    // further down.
    event->touch.x = event->touch.x_root - ox;
    event->touch.y = event->touch.y_root - oy;
    event->touch.sequence = sequence;
    event->touch.emulating_pointer = TRUE;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
    WidgetTester::pump();
  }
}

Color pixelAt(GtkWidget* widget, int x, int y) {
  WidgetTester::pump();
  int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // x and y index straight into the buffer, so they must lie inside the allocation. The stride is
  // used because a row may be longer than w * 4 bytes.
  std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
  cairo_surface_destroy(surface);
  std::uint32_t a = px >> 24;
  // Cairo stores colours multiplied by alpha. Half transparent red is stored as 128 with alpha
  // 128, and (128 * 255 + 64) / 128 gives 255 again; alpha 0 has no colour to recover and yields
  // 0.
  auto un = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
  return Color((a << 24) | (un((px >> 16) & 0xFF) << 16) | (un((px >> 8) & 0xFF) << 8) |
               un(px & 0xFF));
}

GdkRectangle boundsIn(GtkWidget* widget, GtkWidget* ancestor) {
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  int x = 0, y = 0;
  // The allocation's own x and y are relative to a GDK window, not to the ancestor, so they are
  // translated. If the two widgets share no toplevel, nothing is stored and x and y stay 0.
  gtk_widget_translate_coordinates(widget, ancestor, 0, 0, &x, &y);
  return GdkRectangle{x, y, a.width, a.height};
}

}  // namespace mensalo::test
