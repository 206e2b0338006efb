/*
 * Merges, blends and colours text styles and supplies a default type scale. Style fields may be
 * absent: merge then keeps the value it already has, and lerpTextStyle switches from one side to
 * the other at t = 0.5 instead of interpolating. The default scale carries no colours;
 * colorTextTheme fills them in afterwards.
 */
#include "src/themes/text_style.h"

namespace mensalo {
namespace {

template <typename T>
void take(std::optional<T>& into, const std::optional<T>& from) {
  if (from) into = from;
}

std::optional<double> lerpNumber(std::optional<double> a, std::optional<double> b, double t) {
  if (!a && !b) return std::nullopt;
  // Counting the absent side as 0 would shrink text towards nothing. Instead, 14 against an absent
  // value gives 14 at t = 0.49 and absent from 0.5 on.
  if (!a) return t < 0.5 ? a : b;
  if (!b) return t < 0.5 ? a : b;
  return *a + (*b - *a) * t;
}

template <typename T>
std::optional<T> pick(const std::optional<T>& a, const std::optional<T>& b, double t) {
  return t < 0.5 ? a : b;
}

}  // namespace

TextStyle TextStyle::merge(const TextStyle& other) const {
  TextStyle result = *this;
  take(result.fontFamily, other.fontFamily);
  take(result.fontSize, other.fontSize);
  take(result.fontWeight, other.fontWeight);
  take(result.height, other.height);
  take(result.letterSpacing, other.letterSpacing);
  take(result.color, other.color);
  take(result.italic, other.italic);
  return result;
}

TextStyle lerpTextStyle(const std::optional<TextStyle>& a, const std::optional<TextStyle>& b,
                        double t) {
  if (!a && !b) return {};
  // With one whole style missing, the result is the existing style on its side of the midpoint and
  // an empty style on the other.
  if (!a || !b) return t < 0.5 ? a.value_or(TextStyle{}) : b.value_or(TextStyle{});
  TextStyle r;
  r.fontFamily = pick(a->fontFamily, b->fontFamily, t);
  r.fontSize = lerpNumber(a->fontSize, b->fontSize, t);
  // Weights switch rather than pass through values in between: 400 to 700 is 400 below t = 0.5 and
  // 700 from there on.
  r.fontWeight = pick(a->fontWeight, b->fontWeight, t);
  r.height = lerpNumber(a->height, b->height, t);
  r.letterSpacing = lerpNumber(a->letterSpacing, b->letterSpacing, t);
  if (a->color && b->color) {
    r.color = lerpColor(*a->color, *b->color, t);
  } else {
    // A colour present on one side only switches at the midpoint; it does not fade through alpha
    // as in lerpOptionalColor.
    r.color = pick(a->color, b->color, t);
  }
  r.italic = pick(a->italic, b->italic, t);
  return r;
}

std::vector<std::pair<std::string, const TextStyle*>> TextTheme::entries() const {
  // The pointers refer to members of this TextTheme, so the list must not outlive it; called on a
  // temporary, they dangle once the full expression ends.
  return {{"displayLarge", &displayLarge},     {"displayMedium", &displayMedium},
          {"displaySmall", &displaySmall},     {"headlineLarge", &headlineLarge},
          {"headlineMedium", &headlineMedium}, {"headlineSmall", &headlineSmall},
          {"titleLarge", &titleLarge},         {"titleMedium", &titleMedium},
          {"titleSmall", &titleSmall},         {"bodyLarge", &bodyLarge},
          {"bodyMedium", &bodyMedium},         {"bodySmall", &bodySmall},
          {"labelLarge", &labelLarge},         {"labelMedium", &labelMedium},
          {"labelSmall", &labelSmall}};
}

TextTheme defaultTypography() {
  auto style = [](double size, int weight, double lineHeight, double spacing) {
    TextStyle s;
    s.fontSize = size;
    s.fontWeight = weight;
    // Height is stored as a multiple of the font size: a line of 20 at size 14 gives about 1.43.
    // Changing fontSize later therefore scales the line as well, unless height is set anew.
    s.height = lineHeight / size;
    s.letterSpacing = spacing;
    return s;
  };
  TextTheme t;
  t.displayLarge = style(57, 400, 64, -0.25);
  t.displayMedium = style(45, 400, 52, 0);
  t.displaySmall = style(36, 400, 44, 0);
  t.headlineLarge = style(32, 400, 40, 0);
  t.headlineMedium = style(28, 400, 36, 0);
  t.headlineSmall = style(24, 400, 32, 0);
  t.titleLarge = style(22, 400, 28, 0);
  t.titleMedium = style(16, 500, 24, 0.15);
  t.titleSmall = style(14, 500, 20, 0.1);
  t.bodyLarge = style(16, 400, 24, 0.5);
  t.bodyMedium = style(14, 400, 20, 0.25);
  t.bodySmall = style(12, 400, 16, 0.4);
  t.labelLarge = style(14, 500, 20, 0.1);
  t.labelMedium = style(12, 500, 16, 0.5);
  t.labelSmall = style(11, 500, 16, 0.5);
  return t;
}

// The theme is taken by value, so the caller's typography stays as it was and can be coloured
// again, as standardBase does for the two text themes.
TextTheme colorTextTheme(TextTheme theme, Color color) {
  // A style added to TextTheme has to be listed here and in entries, otherwise it keeps its old
  // colour and is absent from the list.
  for (TextStyle* s :
       {&theme.displayLarge, &theme.displayMedium, &theme.displaySmall, &theme.headlineLarge,
        &theme.headlineMedium, &theme.headlineSmall, &theme.titleLarge, &theme.titleMedium,
        &theme.titleSmall, &theme.bodyLarge, &theme.bodyMedium, &theme.bodySmall, &theme.labelLarge,
        &theme.labelMedium, &theme.labelSmall}) {
    s->color = color;
  }
  return theme;
}

}  // namespace mensalo
