/*
 * Pins down the values of the tenants' themes: colour roles, extensions, HTML data, card buttons,
 * list tiles, app bars and text styles, plus how the extensions blend. The role tests compare a
 * finished theme with the generated scheme it starts from, so they show which colours are fixed
 * and which are left alone. Most other tests compare a component's colour with a role of the same
 * theme, and use a literal where the value is fixed. No window or GTK setup is needed, because
 * only data is compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/themes/generated_color_schemes.h"
#include "src/themes/orv_app_theme.h"
#include "src/themes/plattora_app_theme.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/vik_app_theme.h"
#include "src/themes/vik_dark_logo_color_mapper.h"

namespace mensalo {
namespace {

// One theme's expected roles. Colours are written as 0xAARRGGBB, and generated points to the
// scheme that supplies the roles not listed.
struct RoleCase {
  const char* name;
  Tenant tenant;
  Brightness brightness;
  const ColorScheme* generated;
  uint32_t primary, secondary, surface, error;
  // Zero can serve as the mark because an opaque colour has FF in its top byte; even black is
  // 0xFF000000.
  uint32_t onPrimary, onSecondary, onError;  // 0: the generated role
};

class FixedRolesTest : public ::testing::TestWithParam<RoleCase> {};

TEST_P(FixedRolesTest, FixedRolesOverrideAndTheRestStaysGenerated) {
  const RoleCase& c = GetParam();
  Theme theme = TenantThemes::getTheme(c.tenant, c.brightness);
  const ColorScheme& s = theme.colorScheme;
  // Two sources for the comparisons below: s is the scheme the theme really uses, g the generated
  // one before the fixed roles are applied.
  const ColorScheme& g = *c.generated;
  EXPECT_EQ(theme.brightness, c.brightness);
  EXPECT_EQ(s.brightness, c.brightness);
  EXPECT_EQ(s.primary, Color(c.primary));
  EXPECT_EQ(s.secondary, Color(c.secondary));
  EXPECT_EQ(s.surface, Color(c.surface));
  EXPECT_EQ(s.error, Color(c.error));
  // In orv_light onPrimary is 0, so the generated colour must come through, while orv_dark names
  // black and must show exactly that.
  EXPECT_EQ(s.onPrimary, c.onPrimary ? Color(c.onPrimary) : g.onPrimary);
  EXPECT_EQ(s.onSecondary, c.onSecondary ? Color(c.onSecondary) : g.onSecondary);
  EXPECT_EQ(s.onError, c.onError ? Color(c.onError) : g.onError);
  // A sample of roles the table leaves to the generator.
  EXPECT_EQ(s.primaryContainer, g.primaryContainer);
  EXPECT_EQ(s.onSurface, g.onSurface);
  EXPECT_EQ(s.onSurfaceVariant, g.onSurfaceVariant);
  EXPECT_EQ(s.surfaceContainer, g.surfaceContainer);
  EXPECT_EQ(s.outline, g.outline);
}

// The order of the colours is primary, secondary, surface, error, then the three colours on top of
// them. Vik is the tenant whose primary and error change between light and dark; orv and plattora
// keep theirs and swap only the surface and some of the text colours.
INSTANTIATE_TEST_SUITE_P(
    Tenants, FixedRolesTest,
    ::testing::Values(
        RoleCase{"orv_light", Tenant::orv, Brightness::light, &generated::kOrvLight, 0xFF9BA228,
                 0xFFF9B200, 0xFFFFFFFF, 0xFFD30001, 0, 0, 0},
        RoleCase{"orv_dark", Tenant::orv, Brightness::dark, &generated::kOrvDark, 0xFF9BA228,
                 0xFFF9B200, 0xFF000000, 0xFFD30001, 0xFF000000, 0xFF000000, 0xFFFFFFFF},
        RoleCase{"plattora_light", Tenant::plattora, Brightness::light, &generated::kPlattoraLight,
                 0xFF9FBE35, 0xFF941D60, 0xFFFFFFFF, 0xFFD30001, 0, 0xFF4D0F32, 0},
        RoleCase{"plattora_dark", Tenant::plattora, Brightness::dark, &generated::kPlattoraDark,
                 0xFF9FBE35, 0xFF941D60, 0xFF000000, 0xFFD30001, 0xFF000000, 0xFFFFFFFF,
                 0xFFFFFFFF},
        RoleCase{"vik_light", Tenant::vik, Brightness::light, &generated::kVikLight, 0xFF0073B1,
                 0xFF8AB43E, 0xFFFFFFFF, 0xFFD30001, 0xFFFFFFFF, 0xFF1F2A0B, 0xFFFFFFFF},
        RoleCase{"vik_dark", Tenant::vik, Brightness::dark, &generated::kVikDark, 0xFF80B9D8,
                 0xFF8AB43E, 0xFF000000, 0xFFFFB4AB, 0xFF003352, 0xFF1F2A0B, 0xFF690005}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GeneratedSchemes, DarkVikComesFromItsOwnSeed) {
  // Schemes from different seeds differ in their tonal containers.
  EXPECT_NE(generated::kVikDark.primaryContainer, generated::kVikLight.primaryContainer);
  EXPECT_EQ(generated::kVikDark.brightness, Brightness::dark);
  EXPECT_EQ(generated::kVikLight.brightness, Brightness::light);
  // Dark schemes have light text on dark surfaces.
  for (const ColorScheme* s :
       {&generated::kOrvDark, &generated::kPlattoraDark, &generated::kVikDark}) {
    // The red channel stands in for lightness here, which is enough for near-grey surface and text
    // colours.
    EXPECT_GT(s->onSurface.red(), s->surfaceContainer.red());
  }
}

// Whole themes are compared, so a difference in any field covered by their equality fails. The
// value 7 lies outside the enum and must give the vik theme, the same fallback the configuration
// has.
TEST(TenantThemes, PicksByIndexRule) {
  EXPECT_EQ(TenantThemes::lightTheme(Tenant::orv), OrvAppTheme::lightTheme());
  EXPECT_EQ(TenantThemes::darkTheme(Tenant::plattora), PlattoraAppTheme::darkTheme());
  EXPECT_EQ(TenantThemes::darkTheme(Tenant::vik), VikAppTheme::darkTheme());
  EXPECT_EQ(TenantThemes::lightTheme(static_cast<Tenant>(7)), VikAppTheme::lightTheme());
  EXPECT_EQ(TenantThemes::getTheme(Tenant::vik, Brightness::light), VikAppTheme::lightTheme());
}

// brand is unset for tenants without a brand colour, and the test then requires the extension to
// be missing as well.
struct ExtensionCase {
  Tenant tenant;
  Brightness brightness;
  std::vector<std::string> names;
  std::optional<uint32_t> brand;
  AppHtmlThemeData html;
};

TEST(ThemeExtensions, PresentOnEveryThemeInOrder) {
  const std::vector<ExtensionCase> cases = {
      {Tenant::orv,
       Brightness::light,
       {"CardButtonThemeData", "AppHtmlThemeData"},
       {},
       AppHtmlThemeData::orv()},
      {Tenant::orv,
       Brightness::dark,
       {"CardButtonThemeData", "AppHtmlThemeData"},
       {},
       AppHtmlThemeData::orv()},
      {Tenant::plattora,
       Brightness::light,
       {"CardButtonThemeData", "AppHtmlThemeData"},
       {},
       AppHtmlThemeData::plattora()},
      {Tenant::plattora,
       Brightness::dark,
       {"CardButtonThemeData", "AppHtmlThemeData"},
       {},
       AppHtmlThemeData::plattora()},
      {Tenant::vik,
       Brightness::light,
       {"BrandColorThemeData", "CardButtonThemeData", "AppHtmlThemeData"},
       0xFF506A22,
       AppHtmlThemeData::vik()},
      {Tenant::vik,
       Brightness::dark,
       {"BrandColorThemeData", "CardButtonThemeData", "AppHtmlThemeData"},
       0xFF8AB43E,
       AppHtmlThemeData::vik()},
  };
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(tenantName(c.tenant) + (c.brightness == Brightness::dark ? " dark" : " light"));
    Theme theme = TenantThemes::getTheme(c.tenant, c.brightness);
    // Vectors compare element by element, so the order counts too: BrandColorThemeData has to come
    // first where it exists.
    EXPECT_EQ(theme.extensionNames(), c.names);
    // These two stop the test because the optionals are dereferenced further down.
    ASSERT_TRUE(theme.cardButton.has_value());
    ASSERT_TRUE(theme.appHtml.has_value());
    EXPECT_EQ(*theme.appHtml, c.html);
    EXPECT_EQ(theme.brandColor.has_value(), c.brand.has_value());
    // Only the vik rows get here, with a darker green for light mode and a brighter one for dark
    // mode.
    if (c.brand) {
      EXPECT_EQ(theme.brandColor->secondaryTextColor, Color(*c.brand));
    }
    EXPECT_EQ(theme.fontFamily, "FiraSansCondensed");
    EXPECT_EQ(theme.fontFamilyFallback, std::vector<std::string>{"NotoSansCondensed"});
    // The card button data carries the same tile theme as the theme itself; changing one without
    // the other breaks this.
    EXPECT_EQ(theme.cardButton->listTileTheme, theme.listTileTheme);
  }
}

// Checks the tenants' own values first and the shared ones in the loop. The orv families name a
// single face, such as FiraSansCondensed-Regular, whereas the body family of plattora is the plain
// family name.
TEST(HtmlThemeData, TenantValues) {
  AppHtmlThemeData orv = AppHtmlThemeData::orv(), plattora = AppHtmlThemeData::plattora(),
                   vik = AppHtmlThemeData::vik();
  EXPECT_EQ(orv.bodyFontFamily, "FiraSansCondensed-Regular");
  EXPECT_EQ(orv.headingFontFamily, "FiraSansCondensed-SemiBold");
  EXPECT_FALSE(orv.underlineLinks);
  EXPECT_EQ(orv.linkColorRole, HtmlLinkColorRole::body);
  EXPECT_DOUBLE_EQ(plattora.h1FontSize, 43.2);
  EXPECT_DOUBLE_EQ(plattora.h1MarginTop, 35.0);
  EXPECT_DOUBLE_EQ(plattora.h1MarginBottom, 13.0);
  EXPECT_EQ(plattora.bodyFontFamily, "FiraSansCondensed");
  EXPECT_DOUBLE_EQ(vik.h1FontSize, 27.2);
  EXPECT_TRUE(vik.underlineLinks && vik.h2UsesSecondaryColor && vik.h3UsesH2Color);
  EXPECT_EQ(vik.linkColorRole, HtmlLinkColorRole::secondary);
  // Sizes and the bold family that all three have in common; a tenant that needs another value has
  // to leave this loop.
  for (const auto& d : {orv, plattora, vik}) {
    EXPECT_EQ(d.boldFontFamily, "FiraSansCondensed-Bold");
    EXPECT_DOUBLE_EQ(d.bodyFontSize, 16.0);
    EXPECT_DOUBLE_EQ(d.h2FontSize, 24.0);
    EXPECT_DOUBLE_EQ(d.h3FontSize, 19.2);
    EXPECT_DOUBLE_EQ(d.listIndent, 24.0);
  }
}

TEST(CardButtonTheme, VariantColoursPerTenant) {
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    for (Brightness b : {Brightness::light, Brightness::dark}) {
      Theme theme = TenantThemes::getTheme(tenant, b);
      const ColorScheme& s = theme.colorScheme;
      const CardButtonThemeData& d = *theme.cardButton;
      SCOPED_TRACE(tenantName(tenant) + (b == Brightness::dark ? " dark" : " light"));
      // These two variants have no fill of their own, so colorFor answers with an empty optional
      // rather than a colour.
      EXPECT_FALSE(d.colorFor(CardButtonVariant::none).has_value());
      EXPECT_FALSE(d.colorFor(CardButtonVariant::errorForeground).has_value());
      EXPECT_EQ(d.colorFor(CardButtonVariant::primary), s.primary);
      EXPECT_EQ(d.colorFor(CardButtonVariant::secondary), s.secondary);
      EXPECT_EQ(d.colorFor(CardButtonVariant::error), s.error);
      // The onSurface variant is filled with the surface role, not with the role that shares its
      // name.
      EXPECT_EQ(d.colorFor(CardButtonVariant::onSurface), s.surface);
      EXPECT_EQ(d.none.iconBackgroundColor, s.primary);
      // On a filled card the disc takes the text colour, so it stands out from the primary
      // background.
      EXPECT_EQ(d.primary.iconBackgroundColor, s.onPrimary);
      EXPECT_EQ(d.primary.listTileTheme->titleTextStyle->color, s.onPrimary);
      EXPECT_EQ(d.error.chevronColor, s.onError);
      // The disc is a faint tint of the error colour: 0x18 is 24 of 255, about 9 percent, and 0x20
      // is 32 of 255, about 13 percent.
      EXPECT_EQ(d.errorForeground.iconBackgroundColor,
                s.error.withAlpha(tenant == Tenant::vik ? 0x18 : 0x20));
      EXPECT_EQ(d.errorForeground.listTileTheme->textColor, s.error);
      // True for orv and plattora in dark mode only. There the chevron, title and subtitle take
      // the surface text colours; in the other four themes the chevron keeps the primary colour.
      const bool recolouredSurface = tenant != Tenant::vik && b == Brightness::dark;
      EXPECT_EQ(d.onSurface.chevronColor, recolouredSurface ? s.onSurface : s.primary);
      if (recolouredSurface) {
        EXPECT_EQ(d.onSurface.listTileTheme->subtitleTextStyle->color, s.onSurfaceVariant);
        EXPECT_EQ(d.onSurface.listTileTheme->titleTextStyle->color, s.onSurface);
      }
    }
  }
}

TEST(CardButtonTheme, SecondaryVariantsDiffer) {
  Theme orv = OrvAppTheme::lightTheme();
  // Orv inverts the pair: the disc has the text colour and the icon the colour of the card.
  EXPECT_EQ(orv.cardButton->secondary.iconBackgroundColor, orv.colorScheme.onSecondary);
  EXPECT_EQ(orv.cardButton->secondary.iconColor, orv.colorScheme.secondary);

  Theme plattora = PlattoraAppTheme::lightTheme();
  const CardButtonVariantThemeData& p = plattora.cardButton->secondary;
  // Plattora light puts its primary green on the dark red secondary card for title, icons and
  // chevron. The literal is the primary from the role table above.
  EXPECT_EQ(p.listTileTheme->titleTextStyle->color, Color(0xFF9FBE35));
  // An alpha of 200 out of 255 leaves the white at about 78 percent, which sets the subtitle back
  // from the title.
  EXPECT_EQ(p.listTileTheme->subtitleTextStyle->color, kWhite.withAlpha(200));
  EXPECT_EQ(p.listTileTheme->iconColor, Color(0xFF9FBE35));
  // Not overridden by the variant, so the value of the general tile theme must still be there.
  EXPECT_EQ(p.listTileTheme->textColor, plattora.listTileTheme.textColor);
  EXPECT_EQ(p.iconBackgroundColor, Color(0xFF9FBE35));
  EXPECT_EQ(p.chevronColor, Color(0xFF9FBE35));

  // The remaining themes share one pattern: a primary disc with its matching icon colour, and
  // onSecondary for what lies directly on the card.
  for (Theme t :
       {PlattoraAppTheme::darkTheme(), VikAppTheme::lightTheme(), VikAppTheme::darkTheme()}) {
    EXPECT_EQ(t.cardButton->secondary.iconBackgroundColor, t.colorScheme.primary);
    EXPECT_EQ(t.cardButton->secondary.iconColor, t.colorScheme.onPrimary);
    EXPECT_EQ(t.cardButton->secondary.chevronColor, t.colorScheme.onSecondary);
    EXPECT_EQ(t.cardButton->secondary.listTileTheme->titleTextStyle->color,
              t.colorScheme.onSecondary);
  }
}

TEST(ListTileTheme, TitleAndSubtitleStyles) {
  struct Case {
    Theme theme;
    int titleWeight;
    double titleHeight, subtitleHeight;
    bool italic;
    Color subtitleColor;
  };
  // Kept in variables because the rows need the theme twice, once as the subject and once for the
  // expected subtitle colour.
  Theme orvLight = OrvAppTheme::lightTheme();
  Theme vikLight = VikAppTheme::lightTheme();
  // Light themes use the scheme's onSurfaceVariant for the subtitle and dark ones a translucent
  // white. The tenants differ in weight and slant: 700 with italics for orv and plattora, 500
  // upright for vik.
  const std::vector<Case> cases = {
      {orvLight, 700, 1.1, 1.2, true, orvLight.colorScheme.onSurfaceVariant},
      {OrvAppTheme::darkTheme(), 700, 1.2, 1.0, true, kWhite.withAlpha(200)},
      {PlattoraAppTheme::darkTheme(), 700, 1.2, 1.0, true, kWhite.withAlpha(200)},
      {vikLight, 500, 1.1, 1.2, false, vikLight.colorScheme.onSurfaceVariant},
      {VikAppTheme::darkTheme(), 500, 1.2, 1.2, false, kWhite.withAlpha(200)},
  };
  for (const Case& c : cases) {
    const ListTileThemeData& tile = c.theme.listTileTheme;
    // Zero height and padding leave the tile's size to its content and the 15 px of
    // contentPadding.
    EXPECT_EQ(tile.minTileHeight, 0);
    EXPECT_EQ(tile.minVerticalPadding, 0);
    EXPECT_EQ(tile.contentPadding, EdgeInsets::all(15));
    EXPECT_EQ(tile.titleTextStyle->fontSize, 18);
    EXPECT_EQ(tile.titleTextStyle->fontWeight, c.titleWeight);
    EXPECT_DOUBLE_EQ(*tile.titleTextStyle->height, c.titleHeight);
    // The title colour is the theme's own primary in each row, so it needs no column in the table.
    EXPECT_EQ(tile.titleTextStyle->color, c.theme.colorScheme.primary);
    EXPECT_EQ(tile.subtitleTextStyle->fontSize, 12);
    EXPECT_DOUBLE_EQ(*tile.subtitleTextStyle->height, c.subtitleHeight);
    EXPECT_EQ(tile.subtitleTextStyle->italic, c.italic);
    EXPECT_EQ(tile.subtitleTextStyle->color, c.subtitleColor);
  }
  EXPECT_EQ(vikLight.listTileTheme.subtitleTextStyle->fontWeight, 100);
}

TEST(AppBarTheme, ColoursPerTenant) {
  Theme orvDark = OrvAppTheme::darkTheme();
  EXPECT_EQ(orvDark.appBarTheme.backgroundColor, orvDark.colorScheme.primary);
  EXPECT_EQ(orvDark.appBarTheme.foregroundColor, Color(0xFF000000));
  Theme plattoraLight = PlattoraAppTheme::lightTheme();
  // Plattora changes its scheme with the brightness: primary text on white when light, but the
  // neutral surface pair when dark. Orv dark, by contrast, fills the bar with its primary colour.
  EXPECT_EQ(plattoraLight.appBarTheme.backgroundColor, kWhite);
  EXPECT_EQ(plattoraLight.appBarTheme.foregroundColor, plattoraLight.colorScheme.primary);
  Theme plattoraDark = PlattoraAppTheme::darkTheme();
  EXPECT_EQ(plattoraDark.appBarTheme.backgroundColor, plattoraDark.colorScheme.surfaceContainer);
  EXPECT_EQ(plattoraDark.appBarTheme.foregroundColor, plattoraDark.colorScheme.onSurface);
  Theme vikDark = VikAppTheme::darkTheme();
  EXPECT_EQ(vikDark.appBarTheme.backgroundColor, kBlack);
  EXPECT_EQ(vikDark.appBarTheme.foregroundColor, Color(0xFF80B9D8));
  // Stops here if the style is missing, since the next lines dereference it. Its colour repeats
  // the foreground colour and the two have to agree.
  ASSERT_TRUE(vikDark.appBarTheme.titleTextStyle.has_value());
  EXPECT_EQ(vikDark.appBarTheme.titleTextStyle->color, Color(0xFF80B9D8));
  EXPECT_EQ(vikDark.appBarTheme.titleTextStyle->fontWeight, 400);
  EXPECT_DOUBLE_EQ(*vikDark.appBarTheme.titleTextStyle->height, 1.2);
  // Having no title style is valid; code that reads it must allow for the absence.
  EXPECT_FALSE(plattoraLight.appBarTheme.titleTextStyle.has_value());
}

TEST(VikTextTheme, ColoursAndWeights) {
  Theme light = VikAppTheme::lightTheme();
  Theme dark = VikAppTheme::darkTheme();
  // Body text in light mode is a fixed dark grey, not a scheme role, while bodySmall follows
  // onSurfaceVariant.
  EXPECT_EQ(light.textTheme.bodyLarge.color, Color(0xFF3B3B43));
  EXPECT_EQ(light.textTheme.bodySmall.color, light.colorScheme.onSurfaceVariant);
  EXPECT_EQ(dark.textTheme.bodyMedium.color, kWhite);
  EXPECT_EQ(dark.textTheme.labelSmall.color, kWhite.withAlpha(200));
  EXPECT_EQ(light.textTheme.headlineMedium.fontWeight, 100);
  EXPECT_DOUBLE_EQ(*light.textTheme.titleMedium.height, 1.24);
  EXPECT_EQ(light.textTheme.labelLarge.letterSpacing, 0.0);
  // Both text themes must be equal, so a change to one style has to reach both.
  EXPECT_EQ(light.primaryTextTheme, light.textTheme);
  // Untouched styles keep the default typography.
  EXPECT_EQ(light.textTheme.displayLarge.fontSize, defaultTypography().displayLarge.fontSize);
}

TEST(Lerp, ExtensionsInterpolateAndIgnoreOtherTypes) {
  AppHtmlThemeData orv = AppHtmlThemeData::orv(), plattora = AppHtmlThemeData::plattora();
  // Without a partner the data comes back unchanged, whatever the position is.
  EXPECT_EQ(orv.lerp(nullptr, 0.7), orv);
  AppHtmlThemeData mid = orv.lerp(&plattora, 0.5);
  // Numbers move linearly: halfway between 27.2 and 43.2 is 35.2.
  EXPECT_DOUBLE_EQ(mid.h1FontSize, (27.2 + 43.2) / 2);
  // Values that cannot be mixed, such as names and flags, switch over at the middle. At exactly
  // 0.5 the target's value is already used, and at 0.25 the start's value still is.
  EXPECT_EQ(mid.bodyFontFamily, "FiraSansCondensed");
  EXPECT_TRUE(mid.underlineLinks);
  AppHtmlThemeData early = orv.lerp(&plattora, 0.25);
  EXPECT_EQ(early.headingFontFamily, "FiraSansCondensed-SemiBold");
  EXPECT_FALSE(early.underlineLinks);
  AppHtmlThemeData nan = orv.lerp(&plattora, std::nan(""));
  // A NaN position lands on the target's side for such values: orv's role is body, yet the result
  // is secondary.
  EXPECT_EQ(nan.linkColorRole, HtmlLinkColorRole::secondary);
  EXPECT_EQ(nan.boldFontFamily, "FiraSansCondensed-Bold");

  CardButtonThemeData a = *OrvAppTheme::lightTheme().cardButton;
  CardButtonThemeData b = *OrvAppTheme::darkTheme().cardButton;
  EXPECT_EQ(a.lerp(nullptr, 0.3), a);
  EXPECT_EQ(a.lerp(&b, 0.0).primary.backgroundColor, a.primary.backgroundColor);
  EXPECT_EQ(a.lerp(&b, 1.0).onSurface.backgroundColor, b.onSurface.backgroundColor);
  // The tile theme is not mixed field by field but switches as a whole, which the results at 0.6
  // and 0.4 show from both sides.
  EXPECT_EQ(a.lerp(&b, 0.6).listTileTheme, b.listTileTheme);
  EXPECT_EQ(a.lerp(&b, 0.4).listTileTheme, a.listTileTheme);
  // An absent colour fades through its alpha.
  CardButtonVariantThemeData none;
  CardButtonVariantThemeData red;
  red.backgroundColor = Color(0xFFFF0000);
  // Half of the alpha 0xFF is 127.5, rounded to 0x80. The red stays at full strength, so the
  // colour fades in without darkening on the way.
  EXPECT_EQ(none.lerp(red, 0.5).backgroundColor, Color(0x80FF0000));

  BrandColorThemeData light{Color(0xFF506A22)}, dark{Color(0xFF8AB43E)};
  EXPECT_EQ(light.lerp(nullptr, 1.0), light);
  EXPECT_EQ(light.lerp(&dark, 1.0), dark);
}

// Only the exact opaque colour is replaced. The same grey with alpha 0x80 stays as it is, so
// half-transparent pixels do not turn white, and the blue is left alone.
TEST(VikDarkLogoColorMapper, OnlyTheOpaqueLetteringTurnsWhite) {
  EXPECT_EQ(VikDarkLogoColorMapper::substitute(Color(0xFF3B3B43)), kWhite);
  EXPECT_EQ(VikDarkLogoColorMapper::substitute(Color(0x803B3B43)), Color(0x803B3B43));
  EXPECT_EQ(VikDarkLogoColorMapper::substitute(Color(0xFF0073B1)), Color(0xFF0073B1));
}

}  // namespace
}  // namespace mensalo
