/*
 * Measures real labels to check that a text style's line height reaches Pango. Labels get their
 * style by CSS class or directly, are laid out in a window, and their height is compared with
 * three times the expected line. A last case looks at the Pango attributes themselves, to show
 * that the line height and the markup's bold both survive. The theme has to be set up first,
 * because the expected values are read from it.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cmath>

#include "src/themes/text_style.h"
#include "src/widgets/text_line_height.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The breaks are explicit and the lines short, so the count stays at three in a 300 wide window.
constexpr const char* kThreeLines = "first line\nsecond line\nthird line";

// The height of a label of three lines, styled by the given step.
template <typename Style>
int threeLinesHigh(Style style) {
  // The label is packed without expanding in a vertical box, so it keeps its natural height. Put
  // straight into the window it would be stretched to 300.
  Gtk::Window window;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label label(kThreeLines);
  style(label);
  column.pack_start(label, false, false);
  window.add(column);
  window.show_all();
  WidgetTester::resize(window.gobj(), 300, 300);
  test::settle(GTK_WIDGET(label.gobj()));
  return label.get_allocated_height();
}

struct ClassCase {
  const char* cssClass;
  // Points into the theme that is passed in, so the result is valid only as long as that theme is.
  // The lambdas below capture nothing and so convert to this plain function pointer.
  const TextStyle* (*style)(const Theme&);
};

TEST(TextLineHeight, LabelsOfATextStyleClassTakeItsLineHeight) {
  test::initComponentTests();
  const Theme& theme = WidgetTheme::current();
  const ClassCase cases[] = {
      {"text-bodyMedium", [](const Theme& t) { return &t.textTheme.bodyMedium; }},
      {"text-headlineSmall", [](const Theme& t) { return &t.textTheme.headlineSmall; }},
  };
  for (const ClassCase& c : cases) {
    const TextStyle* style = c.style(theme);
    auto lineHeight = lineHeightOf(*style);
    // Stops the test before the empty optional would be dereferenced.
    ASSERT_TRUE(lineHeight) << c.cssClass;
    const int high = threeLinesHigh([&](Gtk::Label& l) {
      l.get_style_context()->add_class(c.cssClass);
      setWidgetCss(l, "font-size:" + std::to_string(*style->fontSize) + "px;");
    });
    // The 2 pixels allow for rounding over the three lines.
    EXPECT_NEAR(high, 3 * *lineHeight, 2) << c.cssClass;
  }
}

TEST(TextLineHeight, ALabelStyledDirectlyKeepsItsStylesLineHeightAndNoneWithoutOne) {
  test::initComponentTests();
  TextStyle spacious;
  spacious.fontSize = 12;
  spacious.height = 2.5;
  // 12 * 2.5 is 30 a line, so 90 for three.
  EXPECT_NEAR(threeLinesHigh([&](Gtk::Label& l) { styleLabel(l, spacious); }), 90, 2);
  // A style without a height leaves Pango's own spacing, which is tighter than that.
  TextStyle plain;
  plain.fontSize = 12;
  EXPECT_LT(threeLinesHigh([&](Gtk::Label& l) { styleLabel(l, plain); }), 60);
}

TEST(TextLineHeight, MarkupAttributesStayBesideTheLineHeight) {
  test::initComponentTests();
  Gtk::Window window;
  Gtk::Label label;
  label.set_markup("<b>bold</b>\nplain");
  label.get_style_context()->add_class("text-bodyMedium");
  window.add(label);
  window.show_all();
  test::settle(GTK_WIDGET(label.gobj()));
  PangoAttrList* attrs = gtk_label_get_attributes(label.gobj());
  ASSERT_NE(attrs, nullptr);
  bool lineHeight = false;
  PangoAttrIterator* it = pango_attr_list_get_iterator(attrs);
  // The attribute may cover only part of the text, so every range is searched.
  do {
    lineHeight = lineHeight || pango_attr_iterator_get(it, PANGO_ATTR_ABSOLUTE_LINE_HEIGHT);
  } while (pango_attr_iterator_next(it));
  pango_attr_iterator_destroy(it);
  EXPECT_TRUE(lineHeight);
  // The bold run of the markup is still drawn bold.
  PangoLayout* layout = gtk_label_get_layout(label.gobj());
  // The label's own list above leaves out what came from markup; the layout's list holds what is
  // really drawn.
  PangoAttrList* drawn = pango_layout_get_attributes(layout);
  ASSERT_NE(drawn, nullptr);
  PangoAttrIterator* d = pango_attr_list_get_iterator(drawn);
  // A new iterator stands on the first range, which is where the bold word begins.
  bool bold = pango_attr_iterator_get(d, PANGO_ATTR_WEIGHT) != nullptr;
  pango_attr_iterator_destroy(d);
  EXPECT_TRUE(bold);
}

}  // namespace
}  // namespace mensalo
