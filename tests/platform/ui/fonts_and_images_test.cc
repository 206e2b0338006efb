/*
 * Checks the fonts, icons, asset paths and SVG pictures that the program ships, mostly by what is
 * really picked or drawn. Font tests register the bundled fonts first and then ask Pango which
 * family it chose for a text. Drawing tests render into an image surface in memory and count or
 * read its pixels. The others compare names, paths and the icon list with what the build provides.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/fonts.h"
#include "mensalo/ui/icon_glyph.h"
#include "mensalo/ui/svg_image.h"
#include "tests/support/widget_tester.h"

namespace mensalo::ui {
namespace {

using test::WidgetTester;

// The family Pango actually picks for a description.
std::string familyFor(const std::string& family, int weight, const char* text) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = pango_font_map_create_context(map);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, family.c_str());
  pango_font_description_set_weight(desc, static_cast<PangoWeight>(weight));
  pango_font_description_set_absolute_size(desc, 16 * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, desc);
  pango_layout_set_text(layout, text, -1);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  // Looks at the first run only, so the text must not be empty and should need a single font; a
  // line without glyphs has no run to read.
  auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
  PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
  // Copied into a string before the description is freed, because the family name belongs to the
  // description.
  std::string result = pango_font_description_get_family(used);
  pango_font_description_free(used);
  g_object_unref(layout);
  pango_font_description_free(desc);
  g_object_unref(context);
  return result;
}

class FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WidgetTester::initGtk();
    // A fatal failure here keeps the test body from running, so no test judges fonts that were
    // never registered.
    ASSERT_TRUE(registerAppFonts());
  }
};

TEST_F(FontsTest, ShippedFontsAreFoundForLatinAndCyrillic) {
  EXPECT_EQ(familyFor(kTextFontFamily, 400, "Größe"), kTextFontFamily);
  EXPECT_EQ(familyFor(kTextFontFamily, 700, "Привіт"), kTextFontFamily);
  EXPECT_EQ(familyFor(kSemiBoldFontFamily, 600, "Halbfett"), kSemiBoldFontFamily);
  EXPECT_EQ(familyFor(kIconFontFamily, 400, "\xee\xa2\x8a"), kIconFontFamily);
  EXPECT_EQ(familyFor(kFallbackFontFamily, 400, "Noto"), kFallbackFontFamily);
}

// Letters asked of the icon font (Pango measures every icon layout on a sample sentence) are
// drawn with the program's text font, not with whichever system font sorts next.
TEST_F(FontsTest, LettersInTheIconFontFallBackToTheTextFont) {
  EXPECT_EQ(familyFor(kIconFontFamily, 400, "Mittagessen"), kTextFontFamily);
  EXPECT_EQ(familyFor(kIconFontFamily, 700, "Größe"), kTextFontFamily);
}

// The test's display has no settings daemon, no Xft resources and no settings file: text is
// hinted as the font configuration asks (slight on this system), not by the X backend's built-in
// medium hinting, which runs every glyph's TrueType program.
TEST_F(FontsTest, ABareDisplayHintsTextAsTheFontConfigurationAsks) {
  FcPattern* pattern = FcPatternCreate();
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  // Stands if the configuration sets no hint style, since the lookup below then leaves the
  // variable untouched.
  int style = FC_HINT_FULL;
  FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &style);
  FcPatternDestroy(pattern);
  // Ties Fontconfig's number to the two forms it is compared with: the name in the GTK setting and
  // cairo's own enum.
  const std::map<int, std::pair<std::string, cairo_hint_style_t>> names{
      {FC_HINT_NONE, {"hintnone", CAIRO_HINT_STYLE_NONE}},
      {FC_HINT_SLIGHT, {"hintslight", CAIRO_HINT_STYLE_SLIGHT}},
      {FC_HINT_MEDIUM, {"hintmedium", CAIRO_HINT_STYLE_MEDIUM}},
      {FC_HINT_FULL, {"hintfull", CAIRO_HINT_STYLE_FULL}}};
  gchar* taken = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-xft-hintstyle", &taken, nullptr);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(std::string(taken), names.at(style).first);
  g_free(taken);
  // What a label lays its text out with.
  GtkWidget* label = gtk_label_new("Hinting");
  const cairo_font_options_t* options =
      pango_cairo_context_get_font_options(gtk_widget_get_pango_context(label));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(cairo_font_options_get_hint_style(options), names.at(style).second);
  // A new widget has only a floating reference; taking it over first lets the unref destroy the
  // label, which was never put in a container.
  g_object_ref_sink(label);
  g_object_unref(label);
}

// A plain name follows the weight asked for, while a suffix overrides it: "-SemiBold" gives 600
// even when 400 is requested. Surrounding quotes are dropped, and a family the program does not
// know passes through unchanged.
TEST(FontFaces, LogicalNamesMapToInstalledFaces) {
  struct Case {
    const char* name;
    int weight;
    const char* family;
    int resolved;
  };
  for (const Case& c : {Case{"FiraSansCondensed", 400, kTextFontFamily, 400},
                        Case{"FiraSansCondensed", 600, kSemiBoldFontFamily, 600},
                        Case{"FiraSansCondensed-Regular", 700, kTextFontFamily, 700},
                        Case{"FiraSansCondensed-SemiBold", 400, kSemiBoldFontFamily, 600},
                        Case{"\"FiraSansCondensed-Bold\"", 400, kTextFontFamily, 700},
                        Case{"NotoSansCondensed", 400, kFallbackFontFamily, 400},
                        Case{"monospace", 400, "monospace", 400}}) {
    FontFace face = resolveFontFace(c.name, c.weight);
    EXPECT_EQ(face.family, c.family) << c.name;
    EXPECT_EQ(face.weight, c.resolved) << c.name;
  }
}

TEST(AssetPath, FindsBuildAssetsAndRefusesEscapes) {
  // The expected root is derived from this variable, so the test has to be started with it set.
  ASSERT_NE(std::getenv("MENSALO_BUILD_DIR"), nullptr);
  EXPECT_EQ(assetRoot(), std::string(std::getenv("MENSALO_BUILD_DIR")) + "/assets");
  EXPECT_TRUE(std::filesystem::exists(assetPath("fonts/MaterialSymbolsOutlined.ttf")));
  // A leading "assets/" is not doubled, and the file need not exist for its path to be given.
  EXPECT_EQ(assetPath("assets/fonts/x.ttf"), assetRoot() + "/fonts/x.ttf");
  // A path that would leave the root gives an empty string, also when the ".." comes after a real
  // folder or the path is absolute.
  EXPECT_EQ(assetPath("../secret"), "");
  EXPECT_EQ(assetPath("images/../../secret"), "");
  EXPECT_EQ(assetPath("/etc/passwd"), "");
  EXPECT_EQ(assetPath(""), "");
}

// Counts pixels whose alpha is set.
int inkedPixels(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int count = 0;
  for (int y = 0; y < h; ++y) {
    // Rows are found by the stride, which may be larger than the width times four.
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x)
      count += (row[x] >> 24) > 0x80 ? 1 : 0;
  }
  return count;
}

TEST_F(FontsTest, IconGlyphsDrawDistinctShapes) {
  // Different icons must give different ink; a missing font would draw the same box twice.
  IconGlyph home(0xE9B2, 48), cart(0xE8CC, 48);
  Gdk::RGBA black;
  black.set_rgba(0, 0, 0, 1);
  home.setColor(black);
  cart.setColor(black);
  // The glyph must be shown and have its size before it is drawn, or there would be nothing to
  // count.
  GtkWindow* a = WidgetTester::showInWindow(home, 48, 48);
  GtkWindow* b = WidgetTester::showInWindow(cart, 48, 48);
  EXPECT_EQ(home.get_allocated_width(), 48);
  // Draws the widget into a transparent surface of its own, so neither the window's background nor
  // the other icon adds to the ink.
  auto draw = [](IconGlyph& glyph) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(GTK_WIDGET(glyph.gobj()), cr);
    cairo_destroy(cr);
    int ink = inkedPixels(surface);
    cairo_surface_destroy(surface);
    return ink;
  };
  int homeInk = draw(home), cartInk = draw(cart);
  // A lower bound for both, so that two blank drawings fail here and not only in the comparison.
  EXPECT_GT(homeInk, 200);
  EXPECT_GT(cartInk, 200);
  EXPECT_NE(homeInk, cartInk);
  WidgetTester::writePng(GTK_WIDGET(a), "icon_glyph_home");
  gtk_widget_destroy(GTK_WIDGET(a));
  gtk_widget_destroy(GTK_WIDGET(b));
}

// A filled icon is the same glyph at the font's FILL 1: more ink than the outline.
TEST_F(FontsTest, AFilledIconInksMoreThanItsOutline) {
  constexpr char32_t kStar = 0xF09A;
  IconGlyph outlined(kStar, 48), filled(kStar, 48);
  filled.setFill(1);
  Gdk::RGBA black;
  black.set_rgba(0, 0, 0, 1);
  int ink[2] = {};
  int i = 0;
  // Both glyphs go through the same steps, outline first, so ink[0] and ink[1] differ by the fill
  // alone.
  for (IconGlyph* glyph : {&outlined, &filled}) {
    glyph->setColor(black);
    GtkWindow* window = WidgetTester::showInWindow(*glyph, 48, 48);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(GTK_WIDGET(glyph->gobj()), cr);
    cairo_destroy(cr);
    ink[i++] = inkedPixels(surface);
    cairo_surface_destroy(surface);
    gtk_widget_destroy(GTK_WIDGET(window));
  }
  EXPECT_GT(ink[0], 100);
  // Asks for more than half as much again: with 200 pixels for the outline, the filled star needs
  // over 300.
  EXPECT_GT(ink[1], ink[0] * 3 / 2);
}

// The bundled icon font holds only the glyphs the program names (tools/fonts/subset_icons.sh):
// an icon added to the list without a new subset would draw as an empty box.
TEST(IconFont, HoldsEveryIconTheProgramNames) {
  std::ifstream header(MENSALO_ICON_GLYPHS_HEADER);
  ASSERT_TRUE(header.good());
  std::stringstream text;
  text << header.rdbuf();
  const std::string source = text.str();
  // Queries the font file itself, so an installed font of the same family cannot hide a missing
  // glyph.
  FcPattern* font = FcFreeTypeQuery(
      reinterpret_cast<const FcChar8*>(assetPath("fonts/MaterialSymbolsOutlined.ttf").c_str()), 0,
      nullptr, nullptr);
  ASSERT_NE(font, nullptr);
  FcCharSet* covered = nullptr;
  ASSERT_EQ(FcPatternGetCharSet(font, FC_CHARSET, 0, &covered), FcResultMatch);
  // Group 1 is the constant's name, used in the failure message, and group 2 its code in
  // hexadecimal.
  const std::regex icon(R"(char32_t (k\w+) = (0x[0-9A-Fa-f]+);)");
  int named = 0;
  for (auto it = std::sregex_iterator(source.begin(), source.end(), icon);
       it != std::sregex_iterator(); ++it, ++named) {
    const auto codepoint = static_cast<FcChar32>(std::stoul((*it)[2].str(), nullptr, 16));
    EXPECT_TRUE(FcCharSetHasChar(covered, codepoint))
        << (*it)[1].str() << " is not in the icon font: run tools/fonts/subset_icons.sh";
  }
  // Guards the pattern: if the header were written differently and nothing matched, the loop would
  // pass without checking an icon.
  EXPECT_GT(named, 50);
  // The character set belongs to the pattern and goes with it, so it is not freed separately and
  // must not be used after this.
  FcPatternDestroy(font);
}

TEST_F(FontsTest, SvgPictureFitsAndRecolours) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "mensalo_svg_test";
  std::filesystem::create_directories(dir);
  std::string file = (dir / "square.svg").string();
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before it is loaded.
  std::ofstream(file) << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                         "<rect width='20' height='10' fill='#3B3B43'/></svg>";
  SvgPicture picture;
  // The style sheet wins over the fill attribute in the file, which is how one picture can be
  // shown in another colour.
  ASSERT_TRUE(picture.load(file, "rect { fill: #FF0000; }"));
  EXPECT_EQ(picture.intrinsicWidth(), 20);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(surface);
  // Contain takes the smaller of 100 / 20 and 100 / 10, so the picture grows five times to 100 by
  // 50. Aligned to the top, it leaves the lower half transparent, which the two pixels below
  // check.
  picture.render(cr, 100, 100, BoxFit::contain, Alignment::topCenter());
  cairo_destroy(cr);
  // Drawing has to be flushed before the pixels are read straight from memory.
  cairo_surface_flush(surface);
  auto at = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface) +
                                             y * cairo_image_surface_get_stride(surface))[x];
  };
  EXPECT_EQ(at(50, 25), 0xFFFF0000u);  // contained 100x50 at the top
  EXPECT_EQ(at(50, 75), 0u);
  cairo_surface_destroy(surface);
  EXPECT_FALSE(picture.load((dir / "missing.svg").string()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mensalo::ui
