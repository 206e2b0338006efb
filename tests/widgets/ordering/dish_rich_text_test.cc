/*
 * Checks how a list of styled runs becomes one piece of laid-out text. Two tests put the runs into
 * a widget in a shown window and ask it for tooltips, accessible text and heights. The third skips
 * the widget and feeds the converted text and attributes straight to Pango, to see which font each
 * run ends up with.
 */
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "src/widgets/widget_theme.h"
#include "src/widgets/dish_rich_text.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Starts from a plain run, so everything but the kind and the tooltip keeps the values textRun
// gives it.
DishSpan explained(std::string text, std::string tooltip, DishSpanKind kind) {
  DishSpan span = textRun(std::move(text), {});
  span.kind = kind;
  span.tooltip = std::move(tooltip);
  return span;
}

// The text is declared after the window and so is destroyed before it, while its container still
// exists.
struct RichTextPage : test::ComponentTestInit {
  Gtk::Window window;
  DishRichText text;

  RichTextPage() {
    window.add(text);
    window.show_all();
    WidgetTester::resize(window.gobj(), 400, 200);
  }
};

TEST(DishRichText, EachExplainedRunHasItsOwnTooltip) {
  RichTextPage page;
  // The runs are joined without separators, so any space has to be part of a run. The superscript
  // therefore follows its word directly.
  page.text.setSpans({textRun("Nudeln mit Soße", {}),
                      explained("1", "Farbstoff", DishSpanKind::superscript), textRun(" und ", {}),
                      explained("Senf", "enthält Senf", DishSpanKind::tooltipText)});
  test::settle(GTK_WIDGET(page.window.gobj()));
  EXPECT_EQ(page.text.text(), "Nudeln mit Soße1 und Senf");
  struct Case {
    const char* part;
    std::optional<std::string> tooltip;
  };
  for (const Case& c :
       std::vector<Case>{{"Nudeln", std::nullopt}, {"1", "Farbstoff"}, {"Senf", "enthält Senf"}}) {
    SCOPED_TRACE(c.part);
    auto at = page.text.positionOf(c.part);
    ASSERT_TRUE(at);
    // The small offset moves the point off the part's corner and into it, away from the border
    // with the run before. A plain run must give no tooltip at all; an empty string would not
    // compare equal.
    EXPECT_EQ(page.text.tooltipAt(at->first + 2, at->second + 4), c.tooltip);
  }
  // Screen readers get the runs' text.
  EXPECT_EQ(page.text.accessibleText(), "Nudeln mit Soße1 und Senf");
}

TEST(DishRichText, WrapsToTheWidthItGets) {
  RichTextPage page;
  page.text.setSpans(
      {textRun("Hausgemachte Gemüselasagne mit Tomatensoße, Basilikum und "
               "überbackenem Käse, dazu ein kleiner Salat",
               {})});
  int minimum = 0, wide = 0, narrow = 0;
  page.text.get_preferred_height_for_width(600, minimum, wide);
  page.text.get_preferred_height_for_width(120, minimum, narrow);
  // Without wrapping both heights would be equal. A fifth of the width must give more than twice
  // the height.
  EXPECT_GT(narrow, 2 * wide);
}

// An inline picture stands in the text's font: every run of the line, the picture's too, is set
// in the theme's family, so that no other face is loaded just to measure the picture's place.
TEST(DishRichText, AnInlinePictureTakesNoFontOfItsOwn) {
  test::initComponentTests();
  DishSpan icon;
  icon.kind = DishSpanKind::icon;
  // The pixels are left unset, which is enough here because the picture is only given a place and
  // never drawn. The deleter releases the reference that gdk_pixbuf_new returns.
  icon.image.reset(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 12, 12), g_object_unref);
  icon.size = 12;
  const PangoDishText text =
      toPangoText({textRun("Linsen ", {}), icon, textRun(" vegan", {})});
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, WidgetTheme::current().fontFamily.c_str());
  pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
  // This is the base font; a run departs from it only where the attributes or a missing glyph call
  // for another.
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, text.text.c_str(), static_cast<int>(text.text.size()));
  // The layout takes its own reference to the list, so text keeps and later releases its own.
  pango_layout_set_attributes(layout, text.attributes.get());
  int runs = 0;
  std::string family;
  // The line and its runs belong to the layout and are not freed here.
  for (GSList* r = pango_layout_get_line_readonly(layout, 0)->runs; r != nullptr; r = r->next) {
    auto* run = static_cast<PangoGlyphItem*>(r->data);
    PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
    // The family name belongs to the description freed below, so it is copied into a string to
    // compare the later runs with.
    if (runs == 0) family = pango_font_description_get_family(used);
    EXPECT_EQ(pango_font_description_get_family(used), family) << "run " << runs;
    pango_font_description_free(used);
    ++runs;
  }
  // Text, picture, text. Without this count the loop would also pass if the picture had merged
  // into its neighbours or there were no runs.
  EXPECT_EQ(runs, 3);
  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
}

}  // namespace
}  // namespace mensalo
