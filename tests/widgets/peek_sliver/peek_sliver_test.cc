#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "src/widgets/peek_sliver.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

struct GeometryCase {
  double child, peek, offset, remaining;
  double layout;
  bool visible;
};

class PeekGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(PeekGeometry, LaysOutTheVisiblePartOfTheSpan) {
  const auto& c = GetParam();
  auto g = PeekSliverGeometry::compute(c.child, c.peek, c.offset, c.remaining);
  EXPECT_DOUBLE_EQ(g.layoutExtent, c.layout);
  EXPECT_EQ(g.visible, c.visible);
  // The header always counts its full height as scroll extent.
  EXPECT_DOUBLE_EQ(g.scrollExtent, c.child);
}

INSTANTIATE_TEST_SUITE_P(
    All, PeekGeometry,
    ::testing::Values(GeometryCase{250, 30, 0, 600, 220, true},
                      GeometryCase{250, 250, 0, 600, 0, false},  // peek as tall as the header
                      GeometryCase{250, 300, 0, 600, 0, false},
                      GeometryCase{250, 30, 100, 600, 120, true},
                      // Scrolled past the span but not the full height: nothing drawn.
                      GeometryCase{250, 30, 230, 600, 0, false},
                      GeometryCase{250, 30, 0, 100, 100, true}));

TEST(PeekSliver, ContentStartsAtTheSpanAndCornerPiecesReachBelow) {
  test::initComponentTests();
  Gtk::Window window;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  PeekSliver header(
      [](const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) {
        cr->rectangle(0, 0, w, h);
        cr->set_source_rgb(1, 0, 0);
        cr->fill();
      },
      250, 30, 30);
  Gtk::Label content("Content");
  content.set_valign(Gtk::ALIGN_START);
  column.pack_start(header, false, false);
  column.pack_start(content, true, true);
  window.add(column);
  window.show_all();
  WidgetTester::resize(window.gobj(), 300, 400);
  test::settle(GTK_WIDGET(content.gobj()));
  EXPECT_EQ(test::boundsIn(GTK_WIDGET(content.gobj()), GTK_WIDGET(window.gobj())).y, 220);
  GtkWidget* root = GTK_WIDGET(window.gobj());
  const Color red(0xFFFF0000);
  EXPECT_EQ(test::pixelAt(root, 150, 210), red);  // the header itself
  EXPECT_EQ(test::pixelAt(root, 1, 225), red);    // a corner piece below the span
  EXPECT_EQ(test::pixelAt(root, 298, 225), red);
  EXPECT_NE(test::pixelAt(root, 150, 240), red);  // the content between the corners
  EXPECT_NE(test::pixelAt(root, 1, 255), red);    // below the corner pieces
  test::writeSettledPng(root, "peek_sliver");

  // Radius 0: a plain rectangle.
  header.setCornerRadius(0);
  EXPECT_NE(test::pixelAt(root, 1, 225), red);
}

}  // namespace
}  // namespace mensalo
