#pragma once

#include <string>
#include <string_view>

namespace mensalo::ui {

inline constexpr const char* kTextFontFamily = "Fira Sans Condensed";
inline constexpr const char* kSemiBoldFontFamily = "Fira Sans Condensed SemiBold";
inline constexpr const char* kFallbackFontFamily = "Noto Sans";
inline constexpr const char* kIconFontFamily = "Material Symbols Outlined 48pt";

// Adds the shipped font folder to fontconfig; call once at start before any text is laid out.
// False when the folder is missing.
bool registerAppFonts();

struct FontFace {
  std::string family;
  int weight = 400;
};

// Maps the face names the themes use ("FiraSansCondensed", "FiraSansCondensed-Bold",
// "NotoSansCondensed", ...) to an installed family and weight; other names pass unchanged.
FontFace resolveFontFace(std::string_view name, int weight);

}  // namespace mensalo::ui
