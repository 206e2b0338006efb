#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "src/widgets/dish_rich_text.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

DishSpan explained(std::string text, std::string tooltip, DishSpanKind kind) {
  DishSpan span = textRun(std::move(text), {});
  span.kind = kind;
  span.tooltip = std::move(tooltip);
  return span;
}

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
  EXPECT_GT(narrow, 2 * wide);
}

}  // namespace
}  // namespace mensalo
