/*
 * Checks the style rules for HTML text that are built from a theme: the full set for documents,
 * the compact set, and the CSS text written from them. The tests build a rule list from a tenant's
 * theme, read it through the helpers style and tags, and compare it with fixed values or with the
 * theme's own colour scheme.
 */
#include <gtest/gtest.h>

#include "src/themes/orv_app_theme.h"
#include "src/themes/plattora_app_theme.h"
#include "src/themes/vik_app_theme.h"

namespace mensalo {
namespace {

// A missing tag is recorded as a failure and answered with an empty style, so the test goes on
// without a null dereference. The result may refer into styles, so callers keep the list in a
// local variable while they use it.
const HtmlStyle& style(const HtmlStyles& styles, const std::string& tag) {
  const HtmlStyle* s = findHtmlStyle(styles, tag);
  EXPECT_NE(s, nullptr) << tag;
  // Static because a reference to it leaves the function.
  static const HtmlStyle empty;
  return s != nullptr ? *s : empty;
}

// Keeps the order of the list, so comparing the result also catches a moved, extra or repeated
// rule.
std::vector<std::string> tags(const HtmlStyles& styles) {
  std::vector<std::string> names;
  for (const auto& [tag, s] : styles)
    names.push_back(tag);
  return names;
}

TEST(DocumentStyles, NineRulesInOrder) {
  HtmlStyles styles = buildAppHtmlStyles(OrvAppTheme::lightTheme());
  EXPECT_EQ(tags(styles),
            (std::vector<std::string>{"body", "p", "h1", "h2", "h3", "ul", "li", "a", "strong"}));
  const HtmlStyle& h1 = style(styles, "h1");
  EXPECT_EQ(h1.fontFamily, "FiraSansCondensed-SemiBold");
  EXPECT_EQ(h1.fontSize, 27.2);
  EXPECT_EQ(h1.lineHeight, 1.2);
  EXPECT_EQ(h1.fontWeight, 400);
  EXPECT_EQ(h1.margin.top, 22.0);
  EXPECT_EQ(h1.margin.bottom, 8.0);
  // An unset side is not the same as 0: it stands for no declaration at all, as in the h1 rule of
  // the CSS test, which has only a top and a bottom margin.
  EXPECT_FALSE(h1.margin.left.has_value());
  const HtmlStyle& ul = style(styles, "ul");
  EXPECT_EQ(ul.padding.left, 24.0);
  EXPECT_EQ(ul.margin.bottom, 12.0);
  EXPECT_EQ(ul.listStyleType, "disc");
  EXPECT_EQ(style(styles, "li").margin.bottom, 8.0);
  EXPECT_EQ(style(styles, "strong").fontFamily, "FiraSansCondensed-Bold");
  EXPECT_EQ(style(styles, "strong").fontWeight, 600);
  EXPECT_EQ(style(styles, "p").textAlign, "left");
}

// One theme with the colours expected for its headings and links. The body colour is not a field
// because it is onSurface in each case.
struct ColourCase {
  const char* name;
  Theme theme;
  Color h1, h2, h3, link;
  std::string decoration;
};

TEST(DocumentStyles, HeadingAndLinkColours) {
  Theme orvLight = OrvAppTheme::lightTheme();
  Theme plattoraLight = PlattoraAppTheme::lightTheme();
  Theme plattoraDark = PlattoraAppTheme::darkTheme();
  Theme vikLight = VikAppTheme::lightTheme();
  Theme vikDark = VikAppTheme::darkTheme();
  const std::vector<ColourCase> cases = {
      // orv: primary headings, H3 in onSurface, links in the body colour, no underline.
      {"orv light", orvLight, orvLight.colorScheme.primary, orvLight.colorScheme.primary,
       orvLight.colorScheme.onSurface, orvLight.colorScheme.onSurface, "none"},
      // plattora has no brand extension: the scheme's secondary colour.
      {"plattora light", plattoraLight, plattoraLight.colorScheme.primary, Color(0xFF941D60),
       Color(0xFF941D60), Color(0xFF941D60), "underline"},
      {"vik light", vikLight, Color(0xFF0073B1), Color(0xFF506A22), Color(0xFF506A22),
       Color(0xFF506A22), "underline"},
      // Dark mode: everything in onSurface, the underline stays.
      {"plattora dark", plattoraDark, plattoraDark.colorScheme.onSurface,
       plattoraDark.colorScheme.onSurface, plattoraDark.colorScheme.onSurface,
       plattoraDark.colorScheme.onSurface, "underline"},
      {"vik dark", vikDark, vikDark.colorScheme.onSurface, vikDark.colorScheme.onSurface,
       vikDark.colorScheme.onSurface, vikDark.colorScheme.onSurface, "underline"},
  };
  for (const ColourCase& c : cases) {
    // The checks below are shared by the cases, so the trace tells which theme a failure belongs
    // to.
    SCOPED_TRACE(c.name);
    HtmlStyles styles = buildAppHtmlStyles(c.theme);
    EXPECT_EQ(style(styles, "h1").color, c.h1);
    EXPECT_EQ(style(styles, "h2").color, c.h2);
    EXPECT_EQ(style(styles, "h3").color, c.h3);
    EXPECT_EQ(style(styles, "a").color, c.link);
    EXPECT_EQ(style(styles, "a").textDecoration, c.decoration);
    EXPECT_EQ(style(styles, "body").color, c.theme.colorScheme.onSurface);
  }
}

TEST(DocumentStyles, ThemeWithoutHtmlExtensionUsesOrvValues) {
  Theme theme = VikAppTheme::lightTheme();
  // Starting from this tenant makes the fallback visible: with its extension, links are underlined
  // and H2 is 0xFF506A22. Without it the fonts and rules are the default ones, but the colours
  // still come from the theme's own scheme.
  theme.appHtml.reset();
  HtmlStyles styles = buildAppHtmlStyles(theme);
  EXPECT_EQ(style(styles, "h1").fontFamily, "FiraSansCondensed-SemiBold");
  EXPECT_EQ(style(styles, "a").textDecoration, "none");
  EXPECT_EQ(style(styles, "a").color, theme.colorScheme.onSurface);
  EXPECT_EQ(style(styles, "h2").color, theme.colorScheme.primary);
}

TEST(CompactStyles, ParagraphMarginOnlyWhenPositive) {
  Theme theme = PlattoraAppTheme::lightTheme();
  // Zero and a negative margin give the same result: all four sides are set to 0 rather than left
  // out.
  for (double margin : {0.0, -4.0}) {
    HtmlStyles styles = buildAppCompactHtmlStyles(theme, margin);
    EXPECT_EQ(tags(styles), (std::vector<std::string>{"body", "p", "li", "a"}));
    EXPECT_EQ(style(styles, "p").margin, HtmlBoxSides::all(0));
    EXPECT_EQ(style(styles, "p").padding, HtmlBoxSides::all(0));
  }
  HtmlStyles twelve = buildAppCompactHtmlStyles(theme, 12);
  EXPECT_EQ(style(twelve, "p").margin.bottom, 12.0);
  // A positive margin goes to the bottom only, and the top is left unset instead of being set to
  // 0.
  EXPECT_FALSE(style(twelve, "p").margin.top.has_value());
  EXPECT_EQ(style(twelve, "body").margin, HtmlBoxSides::all(0));
  // Links take the heading colour and no decoration, whatever the tenant's flags.
  EXPECT_EQ(style(twelve, "a").color, theme.colorScheme.primary);
  // Unset, not "none": the compact link says nothing about decoration, while the document styles
  // underline links for this same theme.
  EXPECT_FALSE(style(twelve, "a").textDecoration.has_value());
  HtmlStyles dark = buildAppCompactHtmlStyles(PlattoraAppTheme::darkTheme());
  EXPECT_EQ(style(dark, "a").color, PlattoraAppTheme::darkTheme().colorScheme.onSurface);
}

TEST(HtmlStylesCss, WritesEveryPresentDeclaration) {
  HtmlStyles styles = buildAppHtmlStyles(VikAppTheme::lightTheme());
  std::string css = htmlStylesToCss(styles);
  // The whole rule is matched up to its closing brace, so an added, missing or reordered
  // declaration fails. The colour 0xFF0073B1 is written as red 0x00 = 0, green 0x73 = 115, blue
  // 0xB1 = 177 and an alpha of 1.
  EXPECT_NE(css.find("h1{font-family:\"FiraSansCondensed\";font-size:27.2px;line-height:1.2;"
                     "font-weight:400;color:rgba(0,115,177,1);text-align:left;margin-top:22px;"
                     "margin-bottom:8px;}"),
            std::string::npos)
      << css;
  // The link's 0xFF506A22 becomes 80, 106, 34. Fields that the link leaves unset, such as the
  // font, write nothing.
  EXPECT_NE(css.find("a{color:rgba(80,106,34,1);text-decoration:underline;}"), std::string::npos);
  EXPECT_NE(css.find("ul{list-style-type:disc;margin-bottom:12px;padding-left:24px;}"),
            std::string::npos);
}

}  // namespace
}  // namespace mensalo
