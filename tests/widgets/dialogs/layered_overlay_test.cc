/*
 * Lays out a long wrapping text as a layer over an overlay of fixed size and compares its
 * allocation with the label's own measurements. Each fixture builds and settles a whole window in
 * its constructor, so the tests only read sizes afterwards. One test goes through the vertical
 * alignments with the layer filling the width; the other aligns it to the start.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <string>

#include "src/widgets/layered_overlay.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// An overlay of 400 x 300 whose layer is a wrapping text far wider on one line than the overlay.
struct LayerPage : test::ComponentTestInit {
  // The base is constructed before these members, so its set-up runs before the first widget is
  // made.
  Gtk::Window window;
  Gtk::Overlay overlay;
  Gtk::Box page;
  Gtk::Label layer;

  LayerPage(Gtk::Align halign, Gtk::Align valign) {
    std::string text;
    for (int i = 0; i < 40; ++i)
      text += "Mittagessen ";
    layer.set_text(text);
    layer.set_line_wrap(true);
    layer.set_halign(halign);
    layer.set_valign(valign);
    placeLayersAtTheOverlaysWidth(overlay);
    overlay.add(page);
    overlay.add_overlay(layer);
    window.add(overlay);
    window.set_default_size(kWidth, kHeight);
    window.show_all();
    WidgetTester::resize(window.gobj(), kWidth, kHeight);
    WidgetTester::settleLayout(GTK_WIDGET(window.gobj()));
  }

  int naturalWidth() const {
    int minimum = 0, natural = 0;
    layer.get_preferred_width(minimum, natural);
    return natural;
  }

  int heightAt(int width) const {
    int minimum = 0, natural = 0;
    layer.get_preferred_height_for_width(width, minimum, natural);
    return natural;
  }
};

struct Placement {
  Gtk::Align valign;
  // Negative values are resolved in the test, because the layer's height depends on the font; -2
  // means centred.
  int expectedY;  // -1: the overlay's height less the layer's
  bool fillsHeight;
};

TEST(LayeredOverlay, AWideLayerIsPlacedWithTheHeightItsTextTakesAtTheOverlaysWidth) {
  // Measured at its natural width, the text is one line high and its wrapped lines were cut off.
  const Placement cases[] = {
      {Gtk::ALIGN_START, 0, false},
      {Gtk::ALIGN_END, -1, false},
      {Gtk::ALIGN_CENTER, -2, false},
      {Gtk::ALIGN_FILL, 0, true},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.valign));
    LayerPage page(Gtk::ALIGN_FILL, c.valign);
    const Gtk::Allocation placed = page.layer.get_allocation();
    const int wrapped = page.heightAt(kWidth);
    // Without real wrapping, the height checks below could not tell the two ways of measuring
    // apart.
    ASSERT_GT(wrapped, page.heightAt(page.naturalWidth()) * 2)
        << "the text wraps into several lines";
    // The text must leave room to spare, or start, end, centre and fill would coincide.
    ASSERT_LT(wrapped, kHeight);
    EXPECT_EQ(placed.get_width(), kWidth);
    const int height = c.fillsHeight ? kHeight : wrapped;
    EXPECT_EQ(placed.get_height(), height);
    // Each half is rounded down by itself: a height of 85 gives 150 - 42 = 108.
    const int y = c.expectedY == -1   ? kHeight - height
                  : c.expectedY == -2 ? kHeight / 2 - height / 2
                                      : c.expectedY;
    int x = -1, top = -1;
    // An allocation's origin is relative to a GdkWindow, so the position is translated into the
    // overlay's coordinates.
    ASSERT_TRUE(page.layer.translate_coordinates(page.overlay, 0, 0, x, top));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(top, y);
  }
}

TEST(LayeredOverlay, ALayerNotAsWideAsTheOverlayIsPlacedByTheToolkit) {
  LayerPage page(Gtk::ALIGN_START, Gtk::ALIGN_START);
  int minimum = 0, natural = 0;
  page.layer.get_preferred_width(minimum, natural);
  const Gtk::Allocation placed = page.layer.get_allocation();
  EXPECT_EQ(placed.get_x(), 0);
  // The natural width is capped at the overlay's, but the minimum wins: natural 900 and minimum 80
  // give 400.
  EXPECT_EQ(placed.get_width(), std::max(minimum, std::min(kWidth, natural)));
}

}  // namespace
}  // namespace mensalo
