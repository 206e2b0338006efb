#include "src/widgets/idle_memory_release.h"

#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "mensalo/async/virtual_clock.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

struct Quiet : test::ComponentTestInit {
  VirtualClock clock;
  Gtk::Window window;
  Gtk::DrawingArea area;
  int released = 0;
  std::unique_ptr<IdleMemoryRelease> release;

  void show() {
    window.add(area);
    window.set_default_size(120, 80);
    window.show_all();
    WidgetTester::pump();
    frame();
  }
  // Draws a frame of the window and waits until it is out.
  void frame() {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(area.gobj()));
    ASSERT_NE(clock, nullptr);
    bool painted = false;
    const gulong handler = g_signal_connect(
        clock, "after-paint",
        G_CALLBACK(+[](GdkFrameClock*, gpointer done) { *static_cast<bool*>(done) = true; }),
        &painted);
    area.queue_draw();
    for (int i = 0; i < 200 && !painted; ++i)
      WidgetTester::waitForEvent(50);
    g_signal_handler_disconnect(clock, handler);
    ASSERT_TRUE(painted);
    WidgetTester::pump();
  }
};

TEST(IdleMemoryRelease, ReleasesOnceTheWindowHasDrawnNoFrameForAWhile) {
  Quiet q;
  q.release = std::make_unique<IdleMemoryRelease>(q.area, [&q] { ++q.released; });
  q.show();
  q.clock.advance(IdleMemoryRelease::kQuietMs - 100);
  EXPECT_EQ(q.released, 0);
  // A frame meanwhile (an animation, a page being built) starts the wait anew.
  q.frame();
  q.clock.advance(IdleMemoryRelease::kQuietMs - 100);
  EXPECT_EQ(q.released, 0);
  q.clock.advance(100);
  EXPECT_EQ(q.released, 1);
  // Nothing drawn since: nothing more to hand back.
  q.clock.advance(10 * IdleMemoryRelease::kQuietMs);
  EXPECT_EQ(q.released, 1);
  q.frame();
  q.clock.advance(IdleMemoryRelease::kQuietMs);
  EXPECT_EQ(q.released, 2);
}

TEST(IdleMemoryRelease, FollowsAWindowShownBeforeAndStopsWhenItGoes) {
  Quiet q;
  q.show();
  q.release = std::make_unique<IdleMemoryRelease>(q.area, [&q] { ++q.released; });
  q.frame();
  q.clock.advance(IdleMemoryRelease::kQuietMs);
  EXPECT_EQ(q.released, 1);
  // Gone with a wait running: the wait goes with it.
  q.frame();
  q.release.reset();
  q.clock.advance(IdleMemoryRelease::kQuietMs);
  EXPECT_EQ(q.released, 1);
}

// Resident kB of the process's shared memory segments, through which pixels reach the server.
long sharedSegmentsKb() {
  std::ifstream smaps("/proc/self/smaps");
  long kb = 0;
  bool segment = false;
  for (std::string line; std::getline(smaps, line);) {
    if (line.find("SYSV") != std::string::npos) {
      segment = true;
    } else if (line.rfind("Rss:", 0) == 0) {
      if (segment) kb += std::stol(line.substr(4));
      segment = false;
    }
  }
  return kb;
}

TEST(IdleMemoryRelease, LetsTheDisplayTransfersOfTheLastFramesGo) {
  Quiet q;
  // A large picture drawn onto the window goes to the server through shared memory.
  auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 800, 600);
  {
    auto cr = Cairo::Context::create(picture);
    cr->set_source_rgb(0.2, 0.5, 0.7);
    cr->paint();
  }
  q.area.signal_draw().connect([&picture](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source(picture, 0, 0);
    cr->paint();
    return true;
  });
  q.area.set_size_request(800, 600);
  q.release = std::make_unique<IdleMemoryRelease>(q.area);
  q.show();
  q.frame();
  const long drawn = sharedSegmentsKb();
  if (drawn < 800 * 600 * 4 / 1024 / 2) GTEST_SKIP() << "the display takes no shared memory";
  q.clock.advance(IdleMemoryRelease::kQuietMs);
  EXPECT_LT(sharedSegmentsKb(), drawn / 4) << "kB before: " << drawn;
}

}  // namespace
}  // namespace mensalo
