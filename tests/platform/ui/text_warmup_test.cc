#include "mensalo/ui/text_warmup.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <string>

#include "mensalo/ui/fonts.h"
#include "tests/support/widget_tester.h"

namespace mensalo::ui {
namespace {

using test::WidgetTester;

// The family the first run of a label's layout was set in.
std::string firstRunFamily(GtkWidget* label) {
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (line == nullptr || line->runs == nullptr) return {};
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
  std::string family = pango_font_description_get_family(used);
  pango_font_description_free(used);
  return family;
}

// Once per process, as the program does it: the worker's font map becomes the main thread's
// default only when adopted, and text laid out afterwards is set in it.
TEST(TextWarmupTest, TheWarmedFontMapBecomesTheDefaultOnlyWhenAdopted) {
  WidgetTester::initGtk();
  ASSERT_TRUE(registerAppFonts());
  PangoFontMap* before = pango_cairo_font_map_get_default();
  adoptWarmedText();  // nothing started: nothing changes
  EXPECT_EQ(pango_cairo_font_map_get_default(), before);
  EXPECT_EQ(warmedFontMap(), nullptr);

  const std::string family = std::string(kTextFontFamily) + "," + kFallbackFontFamily;
  startTextWarmup({{family, 400, 16, WarmFont::Target::widget, "Warm"},
                   {kIconFontFamily, 400, 24, WarmFont::Target::unhintedSurface, "\xee\xa2\x8a"}});
  // The main thread goes on with its own font map meanwhile.
  EXPECT_EQ(pango_cairo_font_map_get_default(), before);
  adoptWarmedText();
  PangoFontMap* warmed = warmedFontMap();
  ASSERT_NE(warmed, nullptr);
  EXPECT_NE(warmed, before);
  EXPECT_EQ(pango_cairo_font_map_get_default(), warmed);

  // A second start (another root in the same process) and a second adoption change nothing.
  startTextWarmup({{family, 700, 30, WarmFont::Target::widget, "Again"}});
  adoptWarmedText();
  EXPECT_EQ(warmedFontMap(), warmed);
  EXPECT_EQ(pango_cairo_font_map_get_default(), warmed);

  GtkWidget* label = gtk_label_new("Größe");
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      css,
      ("label { font-family: \"" + std::string(kTextFontFamily) + "\"; font-size: 16px; }").c_str(),
      -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(label), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  GtkWindow* window = WidgetTester::showInWindow(label, 200, 60);
  WidgetTester::pump();
  EXPECT_EQ(pango_context_get_font_map(gtk_widget_get_pango_context(label)), warmed);
  EXPECT_EQ(firstRunFamily(label), kTextFontFamily);
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace
}  // namespace mensalo::ui
