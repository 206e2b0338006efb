/*
 * Builds the list of fonts, sizes and sample characters that the warm-up needs for the signed-out
 * screen. Seven text requests share one family list and one set of letters and differ in weight
 * and size, while four icon requests share one string of glyphs and differ in size only.
 */
#include "src/app/first_screen_fonts.h"

#include <glib.h>

#include <string>

#include "mensalo/ui/fonts.h"
#include "src/extensions/icon_glyphs.h"

namespace mensalo {

namespace {

std::string utf8(std::initializer_list<char32_t> codepoints) {
  std::string text;
  for (char32_t c : codepoints) {
    // g_unichar_to_utf8 writes at most six bytes and no terminator, so the append takes the length
    // it returns.
    char buffer[8] = {};
    text.append(buffer, g_unichar_to_utf8(static_cast<gunichar>(c), buffer));
  }
  return text;
}

}  // namespace

std::vector<ui::WarmFont> firstScreenFonts() {
  using Target = ui::WarmFont::Target;
  const std::string text = std::string(ui::kTextFontFamily) + "," + ui::kFallbackFontFamily;
  const std::string letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f"
      "0123456789 .,:;-!?()/";
  // The toolkit's default size, 10 pt at 96 dpi, for text that names no size.
  const double defaultSize = 40.0 / 3.0;
  // Sizes are pixels: 10 pt * 96 / 72 gives the 13.33 of defaultSize, beside the explicit 12 and
  // 18.
  std::vector<ui::WarmFont> fonts{
      {text, 400, defaultSize, Target::widget, letters},
      {text, 500, defaultSize, Target::widget, letters},
      {text, 400, 12, Target::widget, letters},
      {text, 500, 12, Target::widget, letters},
      {text, 600, 12, Target::widget, letters},
      {text, 700, 12, Target::widget, letters},
      {text, 600, 18, Target::widget, letters},
  };
  const std::string icons = utf8({icons::kLogin, icons::kPersonAdd, icons::kGroup, icons::kCall,
                                  icons::kHelp, icons::kSettings, icons::kGroupAdd,
                                  icons::kChevronRight, icons::kQuestionMark, icons::kRefresh});
  // The menu's, the cards' and the footer's icons.
  for (int size : {18, 24, 28, 32})
    fonts.push_back(
        {ui::kIconFontFamily, 400, static_cast<double>(size), Target::unhintedSurface, icons});
  return fonts;
}

}  // namespace mensalo
