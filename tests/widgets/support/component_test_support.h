#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

#include "src/themes/color.h"

namespace mensalo {
class VirtualClock;
}

namespace mensalo::test {

// Sets the components' theme and the matching application style sheet (tenant of the build).
void useTheme(Brightness brightness);
// GTK, fonts and the light theme, once per process; animations jump to their end.
void initComponentTests();
// A first base or member that runs initComponentTests before GTK objects are built.
struct ComponentTestInit {
  ComponentTestInit() { initComponentTests(); }
};

// For its lifetime animations no longer jump to their end but take their frames from the
// current scheduler, so that a VirtualClock drives them.
struct AnimationsOnClock {
  AnimationsOnClock();
  ~AnimationsOnClock();
};

// Alternately lets layout finish and runs the work posted to the clock, without moving its time.
void settleWith(VirtualClock& clock, GtkWidget* widget);

// Pumps until the widget has been given a real allocation (bounded).
void settle(GtkWidget* widget);

// Lets pending layout finish, then writes the widget's picture to the test output.
std::string writeSettledPng(GtkWidget* widget, const std::string& name);
// writeSettledPng, and a failure of the running test unless the picture was written at the
// widget's size and shows more than one colour.
std::string writeCheckedPng(GtkWidget* widget, const std::string& name);

// A pointer press or release at a point of the widget (local coordinates), delivered to the
// innermost window there; pumps afterwards.
void pressAt(GtkWidget* widget, double x, double y);
void releaseAt(GtkWidget* widget, double x, double y);
void motionAt(GtkWidget* widget, double x, double y);
void scrollOn(GtkWidget* widget, GdkScrollDirection direction);
// A touchpad scroll by (dx, dy) at the middle of the widget, at the event time (milliseconds).
void smoothScrollOn(GtkWidget* widget, double dx, double dy, guint32 time = GDK_CURRENT_TIME);
// A finger put down at the middle of the widget, drawn by (dx, dy) on a touchscreen over ms
// milliseconds (event times) and lifted there.
void touchDragOn(GtkWidget* widget, double dx, double dy, int ms = 96);

// The colour of a pixel of the widget as drawn now (ARGB, premultiplied alpha undone).
Color pixelAt(GtkWidget* widget, int x, int y);

// Runs the main loop until the frame clock's next frame, at most ms.
void waitForFrame(int ms);

// The widget's allocation relative to an ancestor.
GdkRectangle boundsIn(GtkWidget* widget, GtkWidget* ancestor);

}  // namespace mensalo::test
