/*
 * Holds the font, size and spacing presets for HTML texts and turns them into style maps keyed by
 * tag name. The presets share the values of common and then set their own fonts, link look and
 * heading colour rules. The two free functions at the end take the theme's preset, or the orv one
 * when it has none, and build the document or the compact map from it. Colours are not part of a
 * preset: they are read from the theme at build time, so one preset serves light and dark.
 */
#include "src/themes/app_html_theme_data.h"

#include "src/themes/theme.h"

namespace mensalo {
namespace {

constexpr const char* kBoldFamily = "FiraSansCondensed-Bold";

AppHtmlThemeData common() {
  AppHtmlThemeData d;
  d.boldFontFamily = kBoldFamily;
  d.bodyFontSize = 16.0;
  d.h1FontSize = 27.2;
  d.h2FontSize = 24.0;
  d.h3FontSize = 19.2;
  d.h1MarginTop = 22.0;
  d.h1MarginBottom = 8.0;
  d.h2MarginTop = 19.0;
  d.h2MarginBottom = 7.0;
  d.h3MarginTop = 15.0;
  d.h3MarginBottom = 6.0;
  d.paragraphBottomMargin = 12.0;
  d.listIndent = 24.0;
  d.listItemBottomMargin = 8.0;
  return d;
}

// Linear and not clamped: t = 0 gives a and t = 1 gives b. From 27.2 to 43.2 at t = 0.25 the
// result is 31.2.
double mix(double a, double b, double t) {
  return a + (b - a) * t;
}

// The brand's own colour wins; the scheme's secondary colour is used only for a theme without a
// brand colour.
Color secondaryTextColor(const Theme& theme) {
  return theme.brandColor ? theme.brandColor->secondaryTextColor : theme.colorScheme.secondary;
}

// Also the link colour of the compact styles, so a change here reaches both maps.
Color headingColor(const Theme& theme) {
  return theme.isDark() ? theme.colorScheme.onSurface : theme.colorScheme.primary;
}

HtmlStyle textStyle(const std::string& family, double size) {
  HtmlStyle s;
  s.fontFamily = family;
  s.fontSize = size;
  s.lineHeight = 1.5;
  return s;
}

const AppHtmlThemeData& htmlDataOf(const Theme& theme) {
  // Built once and returned by reference, so it must outlive the call.
  static const AppHtmlThemeData fallback = AppHtmlThemeData::orv();
  return theme.appHtml ? *theme.appHtml : fallback;
}

}  // namespace

AppHtmlThemeData AppHtmlThemeData::orv() {
  AppHtmlThemeData d = common();
  d.bodyFontFamily = "FiraSansCondensed-Regular";
  d.headingFontFamily = "FiraSansCondensed-SemiBold";
  d.underlineLinks = false;
  d.h2UsesSecondaryColor = false;
  d.h3UsesH2Color = false;
  d.linkColorRole = HtmlLinkColorRole::body;
  return d;
}

AppHtmlThemeData AppHtmlThemeData::plattora() {
  // Starts from vik, so a change there carries over here, except for the three h1 values below.
  AppHtmlThemeData d = vik();
  d.h1FontSize = 43.2;
  d.h1MarginTop = 35.0;
  d.h1MarginBottom = 13.0;
  return d;
}

AppHtmlThemeData AppHtmlThemeData::vik() {
  AppHtmlThemeData d = common();
  d.bodyFontFamily = "FiraSansCondensed";
  d.headingFontFamily = "FiraSansCondensed";
  d.underlineLinks = true;
  d.h2UsesSecondaryColor = true;
  d.h3UsesH2Color = true;
  d.linkColorRole = HtmlLinkColorRole::secondary;
  return d;
}

AppHtmlThemeData AppHtmlThemeData::lerp(const AppHtmlThemeData* other, double t) const {
  if (other == nullptr) return *this;
  // Fonts, flags and the link role cannot be blended, so they switch as a whole; at exactly 0.5
  // the other side is already taken.
  const AppHtmlThemeData& pick = t < 0.5 ? *this : *other;
  AppHtmlThemeData r;
  r.bodyFontFamily = pick.bodyFontFamily;
  r.headingFontFamily = pick.headingFontFamily;
  r.boldFontFamily = kBoldFamily;
  r.bodyFontSize = mix(bodyFontSize, other->bodyFontSize, t);
  r.h1FontSize = mix(h1FontSize, other->h1FontSize, t);
  r.h2FontSize = mix(h2FontSize, other->h2FontSize, t);
  r.h3FontSize = mix(h3FontSize, other->h3FontSize, t);
  r.h1MarginTop = mix(h1MarginTop, other->h1MarginTop, t);
  r.h1MarginBottom = mix(h1MarginBottom, other->h1MarginBottom, t);
  r.h2MarginTop = mix(h2MarginTop, other->h2MarginTop, t);
  r.h2MarginBottom = mix(h2MarginBottom, other->h2MarginBottom, t);
  r.h3MarginTop = mix(h3MarginTop, other->h3MarginTop, t);
  r.h3MarginBottom = mix(h3MarginBottom, other->h3MarginBottom, t);
  r.paragraphBottomMargin = mix(paragraphBottomMargin, other->paragraphBottomMargin, t);
  r.listIndent = mix(listIndent, other->listIndent, t);
  r.listItemBottomMargin = mix(listItemBottomMargin, other->listItemBottomMargin, t);
  r.underlineLinks = pick.underlineLinks;
  r.h2UsesSecondaryColor = pick.h2UsesSecondaryColor;
  r.h3UsesH2Color = pick.h3UsesH2Color;
  r.linkColorRole = pick.linkColorRole;
  return r;
}

HtmlStyles AppHtmlThemeData::buildDocumentStyles(const Theme& theme) const {
  const ColorScheme& scheme = theme.colorScheme;
  const bool dark = theme.isDark();
  const Color body = scheme.onSurface;
  const Color heading = headingColor(theme);
  const Color secondaryText = secondaryTextColor(theme);
  // In a dark theme the flags have no effect on h2. In a light one vik gives the secondary text
  // colour and orv the primary colour.
  const Color h2 =
      dark ? scheme.onSurface : (h2UsesSecondaryColor ? secondaryText : scheme.primary);
  // Follows the h2 colour computed above, so with h3UsesH2Color set a dark theme still gives
  // onSurface.
  const Color h3 = h3UsesH2Color ? h2 : scheme.onSurface;
  Color link = scheme.onSurface;
  // The body role matches neither test and keeps onSurface, as does a dark theme whatever its
  // role.
  if (!dark) {
    if (linkColorRole == HtmlLinkColorRole::primary) link = scheme.primary;
    if (linkColorRole == HtmlLinkColorRole::secondary) link = secondaryText;
  }

  auto headingStyle = [&](double size, Color color, double top, double bottom) {
    HtmlStyle s;
    s.fontFamily = headingFontFamily;
    s.fontSize = size;
    s.lineHeight = 1.2;
    s.fontWeight = 400;
    s.color = color;
    s.textAlign = "left";
    s.margin.top = top;
    s.margin.bottom = bottom;
    return s;
  };

  HtmlStyle bodyStyle = textStyle(bodyFontFamily, bodyFontSize);
  bodyStyle.color = body;
  // Copied after the colour is set, so paragraphs carry the body's font, size, line height and
  // colour themselves.
  HtmlStyle p = bodyStyle;
  p.textAlign = "left";
  p.margin.bottom = paragraphBottomMargin;
  // Only spacing and bullets; the look of the text is set on li.
  HtmlStyle ul;
  ul.padding.left = listIndent;
  ul.margin.bottom = paragraphBottomMargin;
  ul.listStyleType = "disc";
  HtmlStyle li = bodyStyle;
  li.margin.bottom = listItemBottomMargin;
  HtmlStyle a;
  a.color = link;
  a.textDecoration = underlineLinks ? "underline" : "none";
  HtmlStyle strong;
  strong.fontFamily = kBoldFamily;
  strong.fontWeight = 600;

  return {{"body", bodyStyle},
          {"p", p},
          {"h1", headingStyle(h1FontSize, heading, h1MarginTop, h1MarginBottom)},
          {"h2", headingStyle(h2FontSize, h2, h2MarginTop, h2MarginBottom)},
          {"h3", headingStyle(h3FontSize, h3, h3MarginTop, h3MarginBottom)},
          {"ul", ul},
          {"li", li},
          {"a", a},
          {"strong", strong}};
}

HtmlStyles AppHtmlThemeData::buildCompactStyles(const Theme& theme, double paragraphMargin) const {
  const Color body = theme.colorScheme.onSurface;
  HtmlStyle bodyStyle = textStyle(bodyFontFamily, bodyFontSize);
  bodyStyle.color = body;
  bodyStyle.margin = HtmlBoxSides::all(0);
  bodyStyle.padding = HtmlBoxSides::all(0);
  HtmlStyle p = textStyle(bodyFontFamily, bodyFontSize);
  p.color = body;
  // A margin above 0 sets the bottom side only; zero or a negative value sets all four sides to 0.
  if (paragraphMargin > 0) {
    p.margin.bottom = paragraphMargin;
  } else {
    p.margin = HtmlBoxSides::all(0);
  }
  p.padding = HtmlBoxSides::all(0);
  HtmlStyle li = textStyle(bodyFontFamily, bodyFontSize);
  li.color = body;
  HtmlStyle a;
  // Compact links ignore linkColorRole and underlineLinks: they are primary in a light theme and
  // onSurface in a dark one.
  a.color = headingColor(theme);
  return {{"body", bodyStyle}, {"p", p}, {"li", li}, {"a", a}};
}

HtmlStyles buildAppHtmlStyles(const Theme& theme) {
  return htmlDataOf(theme).buildDocumentStyles(theme);
}

HtmlStyles buildAppCompactHtmlStyles(const Theme& theme, double paragraphBottomMargin) {
  return htmlDataOf(theme).buildCompactStyles(theme, paragraphBottomMargin);
}

}  // namespace mensalo
