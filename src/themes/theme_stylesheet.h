#pragma once

#include <string>

#include "src/themes/theme.h"

namespace mensalo {

// The GTK style sheet of a theme. Classes other widgets use: .app-bar, .card,
// .card-<variant> (card-button variants), .list-tile-title, .list-tile-subtitle,
// .text-<textTheme entry> (for example .text-bodyMedium), button.text, button.outlined,
// entry.error.
std::string buildThemeStylesheet(const Theme& theme);

// A text style as GTK CSS declarations (GTK has no line height; it is left out).
std::string textStyleCss(const TextStyle& style);

}  // namespace mensalo
