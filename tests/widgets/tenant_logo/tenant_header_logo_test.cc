/*
 * Checks by counting pixels that the header logo is recoloured for one tenant in dark mode and
 * left alone otherwise. Each case builds a logo for a tenant and theme, shows it at 360 x 96, and
 * asks whether it maps colours; the first case also draws it off screen and compares the amounts
 * of lettering and white. The mapping is chosen in build, so a theme change needs another build
 * and a pump before the widget is looked at.
 */
#include <gtest/gtest.h>

#include "mensalo/ui/fonts.h"
#include "src/config/tenant_config.h"
#include "src/themes/tenant_themes.h"
#include "src/widgets/tenant_header_logo.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The two counts cannot overlap, and a pixel that fits neither colour is left out of both.
struct Ink {
  int white = 0;      // opaque, near white
  int lettering = 0;  // opaque, near 0x3B3B43
};

// Draws the logo alone on a transparent surface, so that the window behind it adds no white. The
// logo must have its size already, since the surface takes it over.
Ink inkOf(TenantHeaderLogo& logo) {
  const int w = logo.get_allocated_width(), h = logo.get_allocated_height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(GTK_WIDGET(logo.gobj()), cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  Ink ink;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < w; ++x) {
      uint32_t p = row[x];
      // Skips empty pixels and soft glyph edges. At full alpha the premultiplied channels are the
      // plain colour, so they can be compared directly.
      if ((p >> 24) != 0xFF) continue;
      int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (r > 240 && g > 240 && b > 240) ++ink.white;
      if (std::abs(r - 0x3B) < 8 && std::abs(g - 0x3B) < 8 && std::abs(b - 0x43) < 8) {
        ++ink.lettering;
      }
    }
  }
  cairo_surface_destroy(surface);
  return ink;
}

class TenantHeaderLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WidgetTester::initGtk();
    ui::registerAppFonts();
  }
};

TEST_F(TenantHeaderLogoTest, VikLogoTurnsWhiteOnlyInDarkMode) {
  TenantHeaderLogo logo(*TenantConfig::of(Tenant::vik).branding.headerLogo);
  logo.build(Tenant::vik, TenantThemes::lightTheme(Tenant::vik));
  GtkWindow* window = WidgetTester::showInWindow(logo, 360, 96);
  WidgetTester::pump();
  // The counts below are only comparable at one fixed size, so a wrong size ends the case here.
  ASSERT_EQ(logo.get_allocated_width(), 360);
  ASSERT_EQ(logo.get_allocated_height(), 96);
  EXPECT_FALSE(logo.mapsColors());
  Ink light = inkOf(logo);
  EXPECT_GT(light.lettering, 500);
  EXPECT_EQ(light.white, 0);

  // A theme change switches the mapping at the next build.
  logo.build(Tenant::vik, TenantThemes::darkTheme(Tenant::vik));
  WidgetTester::pump();
  EXPECT_TRUE(logo.mapsColors());
  Ink dark = inkOf(logo);
  EXPECT_EQ(dark.lettering, 0);
  // Lettering has to turn white rather than vanish. Half the light count leaves room for pixels
  // that miss the near-white limit.
  EXPECT_GT(dark.white, light.lettering / 2);
  WidgetTester::writePng(GTK_WIDGET(window), "tenant_header_logo_vik_dark");

  logo.build(Tenant::vik, TenantThemes::lightTheme(Tenant::vik));
  WidgetTester::pump();
  Ink again = inkOf(logo);
  // The same drawing at the same size must give exactly the same count, so nothing of the dark
  // mapping may linger.
  EXPECT_EQ(again.lettering, light.lettering)
      << logo.get_allocated_width() << "x" << logo.get_allocated_height() << " loaded "
      << logo.file();
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(TenantHeaderLogoTest, OtherTenantsKeepTheirColoursInDarkMode) {
  for (Tenant tenant : {Tenant::orv, Tenant::plattora}) {
    // The decision can be asked without a widget; the checks below confirm that a built logo
    // follows it.
    EXPECT_FALSE(TenantHeaderLogo::needsDarkTreatment(tenant, TenantThemes::darkTheme(tenant)));
    TenantHeaderLogo logo(*TenantConfig::of(tenant).branding.headerLogo);
    GtkWindow* window = WidgetTester::showInWindow(logo, 360, 96);
    logo.build(tenant, TenantThemes::darkTheme(tenant));
    WidgetTester::pump();
    EXPECT_FALSE(logo.mapsColors());
    EXPECT_TRUE(logo.stylesheet().empty());
    gtk_widget_destroy(GTK_WIDGET(window));
  }
  // The build's tenant decides, whatever theme class is on screen.
  EXPECT_TRUE(
      TenantHeaderLogo::needsDarkTreatment(Tenant::vik, TenantThemes::darkTheme(Tenant::orv)));
}

}  // namespace
}  // namespace mensalo
