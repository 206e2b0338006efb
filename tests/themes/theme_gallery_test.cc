/*
 * Draws one sample page per tenant and brightness and writes it as a picture for people to look
 * at. The controller is set up first with the wanted mode, then the page is filled from top to
 * bottom with widgets styled through CSS classes, hand-drawn cards, icons and HTML, and finally
 * shown and saved. The automatic checks are few: the fonts register, the HTML gets a real height
 * and the picture is written.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/stylecontext.h>
#include <pango/pangocairo.h>

#include <memory>

#include "mensalo/ui/fonts.h"
#include "mensalo/ui/html_view.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/config/tenant_config.h"
#include "src/extensions/icon_glyphs.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/theme_controller.h"
#include "src/widgets/tenant_header_logo.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Color holds channels from 0 to 255 while cairo expects 0 to 1, so each is divided by 255.
void setSource(cairo_t* cr, Color c) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                        c.alpha() / 255.0);
}

// Draws one run of text with its top left corner, not its baseline, at x and y. The family and
// weight first go through resolveFontFace, which may answer with another family name and weight,
// so both are taken from its result.
void drawText(cairo_t* cr, const std::string& text, const std::string& family, int weight,
              double size, bool italic, Color color, double x, double y) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_new();
  ui::FontFace face = ui::resolveFontFace(family, weight);
  // Pango reads the comma as a list of families and takes characters missing from the first one
  // from the fallback.
  pango_font_description_set_family(font, (face.family + "," + ui::kFallbackFontFamily).c_str());
  pango_font_description_set_weight(font, static_cast<PangoWeight>(face.weight));
  pango_font_description_set_style(font, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // An absolute size is in device units, so the text does not grow with the screen's DPI setting;
  // Pango counts in units of 1/PANGO_SCALE.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the description, so ours can be freed before the text is
  // drawn.
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.c_str(), -1);
  setSource(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// A plain card in the colours of one card-button variant (the card component itself lives
// elsewhere).
class VariantCard : public Gtk::DrawingArea {
 public:
  // Theme and variant are stored by value, so the card can be drawn again whatever happens to the
  // caller's theme. The theme must carry the cardButton extension, because on_draw dereferences it
  // unchecked.
  VariantCard(const Theme& theme, CardButtonVariant variant) : theme_(theme), variant_(variant) {
    set_size_request(400, 70);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& context) override {
    cairo_t* cr = context->cobj();
    const CardButtonVariantThemeData& v = theme_.cardButton->styleFor(variant_);
    // A variant without a tile theme of its own uses the general one, so the text styles below
    // have a source either way.
    const ListTileThemeData tile = v.listTileTheme.value_or(theme_.listTileTheme);
    const double w = get_allocated_width(), h = get_allocated_height(), r = 12;
    // Starts a path without a current point; otherwise a line would run from the old point to the
    // first arc. The four arcs go clockwise from the top right corner and cairo joins them with
    // straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    setSource(cr, v.backgroundColor.value_or(theme_.colorScheme.surfaceContainerLow));
    cairo_fill(cr);
    setSource(cr, v.iconBackgroundColor.value_or(theme_.colorScheme.primary));
    // The disc has its centre at x = 35 and radius 20, so it covers 15 to 55 and leaves 15 px
    // before the text at x = 70.
    cairo_arc(cr, 15 + 20, h / 2, 20, 0, 2 * M_PI);
    cairo_fill(cr);
    // The icon is a character of the icon font. At 24 px wide from x = 23 it is centred on 23 + 12
    // = 35, the middle of the disc.
    drawText(cr, Glib::ustring(1, icons::kRestaurant), ui::kIconFontFamily, 400, 24, false,
             v.iconColor.value_or(kWhite), 23, h / 2 - 14);
    // Styles and their single fields may both be absent. An empty style stands in for a missing
    // one, and each field then falls back separately in the calls below.
    const TextStyle title = tile.titleTextStyle.value_or(TextStyle{});
    const TextStyle subtitle = tile.subtitleTextStyle.value_or(TextStyle{});
    drawText(cr, cardButtonVariantName(variant_), theme_.fontFamily, title.fontWeight.value_or(400),
             title.fontSize.value_or(18), title.italic.value_or(false),
             title.color.value_or(theme_.colorScheme.onSurface), 70, 12);
    drawText(cr, "Untertitel der Karte", theme_.fontFamily, subtitle.fontWeight.value_or(400),
             subtitle.fontSize.value_or(12), subtitle.italic.value_or(false),
             subtitle.color.value_or(theme_.colorScheme.onSurfaceVariant), 70, 38);
    drawText(cr, Glib::ustring(1, icons::kChevronRight), ui::kIconFontFamily, 400, 24, false,
             v.chevronColor.value_or(theme_.colorScheme.primary), w - 40, h / 2 - 14);
    // Returning true tells GTK that drawing is finished and stops further handlers.
    return true;
  }

 private:
  Theme theme_;
  CardButtonVariant variant_;
};

struct GalleryCase {
  Tenant tenant;
  Brightness brightness;
};

class ThemeGalleryTest : public ::testing::TestWithParam<GalleryCase> {
 protected:
  void SetUp() override {
    WidgetTester::initGtk();
    // Without the fonts the picture would show substitutes, so a failed registration ends the test
    // before its body runs.
    ASSERT_TRUE(ui::registerAppFonts());
  }
};

TEST_P(ThemeGalleryTest, WritesGallery) {
  const GalleryCase& c = GetParam();
  const Theme theme = TenantThemes::getTheme(c.tenant, c.brightness);
  // The controller supplies the stylesheet that the widgets' classes refer to, so it has to live
  // as long as the page. An explicit mode keeps the desktop's own preference out of the picture.
  ThemeController controller(TenantThemes::lightTheme(c.tenant), TenantThemes::darkTheme(c.tenant),
                             c.brightness == Brightness::dark ? ThemeMode::dark : ThemeMode::light);
  const TenantConfig& config = TenantConfig::of(c.tenant);

  Gtk::Box page(Gtk::ORIENTATION_VERTICAL, 12);
  page.get_style_context()->add_class("background");

  Gtk::Box appBar(Gtk::ORIENTATION_HORIZONTAL, 12);
  appBar.get_style_context()->add_class("app-bar");
  // Dereferenced without a check; the configuration test asserts that each tenant sets headerLogo.
  TenantHeaderLogo logo(*config.branding.headerLogo, ui::Alignment::centerLeft());
  logo.set_size_request(170, 44);
  logo.build(c.tenant, theme);
  Gtk::Label title("Speiseplan");
  title.get_style_context()->add_class("title");
  appBar.pack_start(logo, false, false);
  appBar.pack_start(title, false, false);
  page.pack_start(appBar, false, false);

  Gtk::Box content(Gtk::ORIENTATION_VERTICAL, 8);
  content.set_margin_start(16);
  content.set_margin_end(16);
  page.pack_start(content, true, true);

  Gtk::Box buttons(Gtk::ORIENTATION_HORIZONTAL, 8);
  Gtk::Button filled("Bestellen"), text("Abbrechen"), outlined("Details"), danger("Löschen"),
      disabled("Gesperrt");
  // The looks are chosen by class name alone, and the button without a class shows the default
  // filled look.
  text.get_style_context()->add_class("text");
  outlined.get_style_context()->add_class("outlined");
  danger.get_style_context()->add_class("error");
  disabled.set_sensitive(false);
  for (Gtk::Button* b : {&filled, &text, &outlined, &danger, &disabled}) {
    buttons.pack_start(*b, false, false);
  }
  content.pack_start(buttons, false, false);
  Gtk::Entry entry;
  entry.set_text("Kundennummer 4711");
  content.pack_start(entry, false, false);

  // The box does not own these cards. Holding them through pointers keeps each widget at its
  // address when the vector grows and alive until the picture is written.
  std::vector<std::unique_ptr<VariantCard>> cards;
  for (CardButtonVariant v : kCardButtonVariants) {
    cards.push_back(std::make_unique<VariantCard>(theme, v));
    content.pack_start(*cards.back(), false, false);
  }

  std::vector<std::unique_ptr<Gtk::Label>> styles;
  for (const char* name : {"headlineSmall", "titleLarge", "titleMedium", "bodyLarge", "bodyMedium",
                           "bodySmall", "labelLarge"}) {
    // Umlauts, Cyrillic letters and the euro sign are in the sample so that gaps in the font or
    // its fallback become visible.
    styles.push_back(std::make_unique<Gtk::Label>(std::string(name) + ": Größe Übung Привіт €"));
    styles.back()->set_xalign(0);
    styles.back()->get_style_context()->add_class(std::string("text-") + name);
    content.pack_start(*styles.back(), false, false);
  }

  // This variable shares its name with the icons namespace. Lookup before :: ignores variables, so
  // icons::kHome below still finds the constant.
  Gtk::Box icons(Gtk::ORIENTATION_HORIZONTAL, 12);
  std::vector<std::unique_ptr<ui::IconGlyph>> glyphs;
  for (char32_t cp : {icons::kHome, icons::kRestaurant, icons::kShoppingCart, icons::kSettings,
                      icons::kReceiptLong, icons::kPerson}) {
    glyphs.push_back(std::make_unique<ui::IconGlyph>(cp, 32));
    Color primary = theme.colorScheme.primary;
    Gdk::RGBA color;
    color.set_rgba(primary.red() / 255.0, primary.green() / 255.0, primary.blue() / 255.0);
    glyphs.back()->setColor(color);
    icons.pack_start(*glyphs.back(), false, false);
  }
  content.pack_start(icons, false, false);

  ui::HtmlView html;
  html.setStylesheet(htmlStylesToCss(buildAppHtmlStyles(theme)));
  html.setHtml(
      "<h1>Neuigkeiten</h1><h2>Speiseplan</h2><p>Ab <strong>Montag</strong> gibt es neue "
      "Gerichte. Mehr auf <a href=\"https://www.mensalo.example\">unserer Seite</a>.</p>"
      "<h3>Hinweise</h3><ul><li>Bestellung bis 8 Uhr</li><li>Abbestellung bis 9 Uhr</li></ul>");
  content.pack_start(html, false, false);

  GtkWindow* window = WidgetTester::showInWindow(page, 760, 1180);
  WidgetTester::pump();
  // A height is only assigned once the window has been laid out, hence the check after showing and
  // pumping. A view that rendered nothing would stay below it.
  EXPECT_GT(html.get_allocated_height(), 100);
  std::string name = "theme_gallery_" + tenantName(c.tenant) +
                     (c.brightness == Brightness::dark ? "_dark" : "_light");
  // An empty result counts as a failed write. The name holds tenant and brightness, such as
  // theme_gallery_vik_dark, so the six pictures do not overwrite each other.
  EXPECT_FALSE(WidgetTester::writePng(GTK_WIDGET(window), name).empty());
  gtk_widget_destroy(GTK_WIDGET(window));
}

INSTANTIATE_TEST_SUITE_P(AllThemes, ThemeGalleryTest,
                         ::testing::Values(GalleryCase{Tenant::orv, Brightness::light},
                                           GalleryCase{Tenant::orv, Brightness::dark},
                                           GalleryCase{Tenant::plattora, Brightness::light},
                                           GalleryCase{Tenant::plattora, Brightness::dark},
                                           GalleryCase{Tenant::vik, Brightness::light},
                                           GalleryCase{Tenant::vik, Brightness::dark}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs each name to be unique, which tenant plus brightness provides.
                           return tenantName(info.param.tenant) +
                                  (info.param.brightness == Brightness::dark ? "_dark" : "_light");
                         });

}  // namespace
}  // namespace mensalo
