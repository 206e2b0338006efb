#pragma once

#include <string>
#include <string_view>

struct _PangoLayout;
struct _cairo;

namespace mensalo::ui {

inline constexpr const char* kTextFontFamily = "Fira Sans Condensed";
inline constexpr const char* kSemiBoldFontFamily = "Fira Sans Condensed SemiBold";
inline constexpr const char* kFallbackFontFamily = "Noto Sans";
inline constexpr const char* kIconFontFamily = "Material Symbols Outlined 48pt";

// Adds the shipped font folder to fontconfig; call once at start before any text is laid out.
// Where the desktop gives no hint style, it takes the font configuration's. False when the folder
// is missing.
bool registerAppFonts();

// Lays an icon glyph's layout out for cr's target without hinting. The icon font has no hints of
// its own, so full hinting (an X display's default) ran the auto-hinter over every icon outline at
// its first drawing, most of what an icon cost, and bent its curves to the pixel grid.
void layOutIconUnhinted(_PangoLayout* layout, _cairo* cr);

struct FontFace {
  std::string family;
  int weight = 400;
};

// Maps the face names the themes use ("FiraSansCondensed", "FiraSansCondensed-Bold",
// "NotoSansCondensed", ...) to an installed family and weight; other names pass unchanged.
FontFace resolveFontFace(std::string_view name, int weight);

}  // namespace mensalo::ui
