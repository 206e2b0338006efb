/*
 * Checks the colour of the keyboard focus ring, first on the real tenant themes and then on a
 * small hand-made scheme whose answers are known. groundsOf turns a theme into pairs of background
 * and ring, and the first test measures the contrast of each pair. The last test looks for the
 * same computed colours in the text of the generated style sheet.
 */
#include <gtest/gtest.h>

#include "src/themes/focus_ring.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/theme_stylesheet.h"

namespace mensalo {
namespace {

// What a control can lie on, and the ring the style sheet (or the card itself) draws there.
struct Ground {
  std::string name;
  Color background;
  Color ring;
};

std::vector<Ground> groundsOf(const Theme& theme) {
  const ColorScheme& s = theme.colorScheme;
  std::vector<Ground> grounds;
  // The ring is chosen once for the whole list of neutral surfaces, so the seven grounds below
  // share it, and each is still measured on its own.
  const Color pageRing = FocusRing::colorOn(s, FocusRing::neutralSurfaces(s));
  const std::pair<const char*, Color> neutral[] = {
      {"surface", s.surface},
      {"surfaceContainerLowest", s.surfaceContainerLowest},
      {"surfaceContainerLow", s.surfaceContainerLow},
      {"surfaceContainer", s.surfaceContainer},
      {"surfaceContainerHigh", s.surfaceContainerHigh},
      {"surfaceContainerHighest", s.surfaceContainerHighest},
      {"secondaryContainer", s.secondaryContainer}};
  for (const auto& [name, color] : neutral)
    grounds.push_back({name, color, pageRing});
  const Color bar = theme.appBarTheme.backgroundColor.value_or(s.surface);
  grounds.push_back({"app bar", bar, FocusRing::colorOn(s, bar)});
  grounds.push_back({"primary bar", s.primary, FocusRing::colorOn(s, s.primary)});
  grounds.push_back(
      {"tinted bar", FocusRing::primaryTint(s), FocusRing::colorOn(s, FocusRing::primaryTint(s))});
  for (CardButtonVariant v : kCardButtonVariants) {
    // The ring is chosen for the face as laid over the surface, not for the variant's raw colour.
    // A variant without a colour counts as surfaceContainerLow. The theme must have its cardButton
    // set.
    const Color face =
        FocusRing::over(theme.cardButton->colorFor(v).value_or(s.surfaceContainerLow), s.surface);
    grounds.push_back(
        {std::string("card ") + cardButtonVariantName(v), face, FocusRing::colorOn(s, face)});
  }
  return grounds;
}

TEST(FocusRing, StandsOutFromEveryGroundOfEveryTenantInLightAndDark) {
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    for (Brightness b : {Brightness::light, Brightness::dark}) {
      const Theme theme = TenantThemes::getTheme(tenant, b);
      for (const Ground& g : groundsOf(theme)) {
        EXPECT_GE(FocusRing::contrast(g.ring, g.background), FocusRing::kMinContrast)
            << tenantName(tenant) << (b == Brightness::dark ? " dark " : " light ") << g.name
            << ": " << g.ring.toCss() << " on " << g.background.toCss();
      }
    }
  }
  EXPECT_GE(FocusRing::kWidth, 2);
}

TEST(FocusRing, ThePrimaryColourWhereItStandsOutElseTheTextColour) {
  ColorScheme s;
  s.primary = Color(0xFF9BA228);  // a light olive
  s.onSurface = Color(0xFF1C1C14);
  s.surface = kWhite;
  EXPECT_EQ(FocusRing::colorOn(s, Color(0xFF000000)), s.primary);
  EXPECT_EQ(FocusRing::colorOn(s, kWhite), s.onSurface);
  // On the primary colour itself the text colour, and on a ground that neither nor the surface
  // stands out from, black or white.
  EXPECT_EQ(FocusRing::colorOn(s, s.primary), s.onSurface);
  // Text and surface become greys on either side of 0x80, and primary stays the olive, so none of
  // the three stands out and the last choice is reached: black on 0x80, white on the darker 0x60.
  // The check with two grounds below still uses this changed scheme.
  s.onSurface = Color(0xFF777777);
  s.surface = Color(0xFF888888);
  EXPECT_EQ(FocusRing::colorOn(s, Color(0xFF808080)), kBlack);
  EXPECT_EQ(FocusRing::colorOn(s, Color(0xFF606060)), kWhite);
  // One colour for several grounds stands out from each of them.
  EXPECT_EQ(FocusRing::colorOn(s, std::vector<Color>{Color(0xFFF0F0F0), Color(0xFF9BA228)}),
            kBlack);
}

TEST(FocusRing, TheStyleSheetDrawsItAroundControlsAndAsTheFocusedFieldsBorder) {
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    const Theme theme = TenantThemes::getTheme(Tenant::orv, b);
    const ColorScheme& s = theme.colorScheme;
    const std::string css = buildThemeStylesheet(theme);
    const std::string ring = FocusRing::colorOn(s, FocusRing::neutralSurfaces(s)).toCss();
    // The search is for literal text, so the order, spacing and 2px of the declarations count as
    // well as the colour.
    EXPECT_NE(css.find("outline-width:2px;outline-offset:2px;outline-color:" + ring),
              std::string::npos);
    EXPECT_NE(css.find("entry:focus {border:2px solid " + ring), std::string::npos);
    // Controls on a primary bar need a colour of their own, since the page's ring may be the
    // primary colour itself.
    EXPECT_NE(css.find(".on-primary * {outline-color:" + FocusRing::colorOn(s, s.primary).toCss()),
              std::string::npos);
  }
}

}  // namespace
}  // namespace mensalo
