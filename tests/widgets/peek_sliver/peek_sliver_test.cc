#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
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

void paintRed(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) {
  cr->rectangle(0, 0, w, h);
  cr->set_source_rgb(1, 0, 0);
  cr->fill();
}

TEST(PeekSliver, ContentStartsAtTheSpanAndCornerPiecesReachBelow) {
  test::initComponentTests();
  Gtk::Window window;
  PeekSliver header(paintRed, 250, 30, 30);
  Gtk::Label content("Content");
  content.set_valign(Gtk::ALIGN_START);
  header.setFollowing(content);
  window.add(header);
  window.show_all();
  WidgetTester::resize(window.gobj(), 300, 400);
  test::settle(GTK_WIDGET(content.gobj()));
  EXPECT_EQ(test::boundsIn(GTK_WIDGET(content.gobj()), GTK_WIDGET(window.gobj())).y, 220);
  GtkWidget* root = GTK_WIDGET(window.gobj());
  const Color red(0xFFFF0000);
  EXPECT_EQ(test::pixelAt(root, 150, 210), red);  // the header itself
  EXPECT_EQ(test::pixelAt(root, 1, 225), red);    // a corner piece over the content's corner
  EXPECT_EQ(test::pixelAt(root, 298, 225), red);
  EXPECT_NE(test::pixelAt(root, 150, 240), red);  // the content between the corners
  EXPECT_NE(test::pixelAt(root, 1, 255), red);    // below the corner pieces
  test::writeSettledPng(root, "peek_sliver");

  // Radius 0: a plain rectangle.
  header.setCornerRadius(0);
  EXPECT_NE(test::pixelAt(root, 1, 225), red);
}

// In a scroll view the sliver follows its geometry: the header's full height is scroll extent,
// and the content waits at the top while the offset goes from the span to the full height.
TEST(PeekSliver, LaysTheContentOutByItsGeometryAsTheViewScrolls) {
  test::initComponentTests();
  Gtk::Window window;
  Gtk::ScrolledWindow scroller;
  scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  PeekSliver header(paintRed, 250, 30, 30);
  // Windowless, as a page's content is.
  Gtk::Box content;
  content.set_size_request(-1, 1000);
  header.setFollowing(content);
  header.setScrollController(scroller.get_vadjustment());
  scroller.add(header);
  window.add(scroller);
  window.show_all();
  WidgetTester::resize(window.gobj(), 300, 400);
  GtkWidget* root = GTK_WIDGET(window.gobj());
  test::settle(GTK_WIDGET(content.gobj()));
  auto adjustment = scroller.get_vadjustment();
  EXPECT_DOUBLE_EQ(adjustment->get_upper(), 250 + 1000);
  const Color red(0xFFFF0000);
  struct Case {
    double offset;
    int contentTop;  // in the view
    bool headerDrawn;
  } cases[] = {{0, 220, true},  {100, 120, true}, {219, 1, true},   {220, 0, false},
               {235, 0, false}, {250, 0, false},  {300, -50, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    adjustment->set_value(c.offset);
    test::settle(GTK_WIDGET(content.gobj()));
    WidgetTester::pump();
    const auto g = header.geometry();
    EXPECT_EQ(g.visible, c.headerDrawn);
    EXPECT_EQ(test::boundsIn(GTK_WIDGET(content.gobj()), root).y, c.contentTop);
    // Past the span nothing of the header shows, not even its corner pieces. What the sliver
    // paints is read from the sliver itself: a window's picture through a scrolled view comes
    // from the view's pixel cache, which a drawing outside a frame does not always fill.
    const int y = static_cast<int>(c.offset) + std::max(0, c.contentTop) + 2;
    EXPECT_EQ(test::pixelAt(GTK_WIDGET(header.gobj()), 1, y) == red, c.headerDrawn);
  }
}

}  // namespace
}  // namespace mensalo
