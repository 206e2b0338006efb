/*
 * Recolours a list tile style and blends two of them field by field. A value missing on one side
 * counts as zero for numbers and padding, as the other colour at alpha 0 for colours, and follows
 * lerpTextStyle for text styles. A field missing on both sides stays absent.
 */
#include "src/themes/list_tile_theme_data.h"

namespace mensalo {
namespace {

std::optional<double> lerpDouble(std::optional<double> a, std::optional<double> b, double t) {
  if (!a && !b) return std::nullopt;
  // From 40 to an absent value at t = 0.25 this gives 30. The text style blend differs: it
  // switches at the midpoint instead of counting absence as 0.
  return a.value_or(0) + (b.value_or(0) - a.value_or(0)) * t;
}

}  // namespace

ListTileThemeData ListTileThemeData::inColor(Color color) const {
  ListTileThemeData r = *this;
  r.textColor = color;
  r.iconColor = color;
  // An absent style becomes an empty one so that the colour has somewhere to go; an existing style
  // keeps its size, weight and height.
  r.titleTextStyle = r.titleTextStyle.value_or(TextStyle{});
  r.titleTextStyle->color = color;
  r.subtitleTextStyle = r.subtitleTextStyle.value_or(TextStyle{});
  r.subtitleTextStyle->color = color;
  return r;
}

std::optional<Color> lerpOptionalColor(std::optional<Color> a, std::optional<Color> b, double t) {
  if (!a && !b) return std::nullopt;
  // Borrowing the other side's RGB means only alpha moves: absent to 0xFFD30001 at t = 0.5 gives
  // 0x80D30001, without a detour through black.
  if (!a) a = b->withAlpha(0);
  if (!b) b = a->withAlpha(0);
  return lerpColor(*a, *b, t);
}

ListTileThemeData lerpListTileTheme(const std::optional<ListTileThemeData>& a,
                                    const std::optional<ListTileThemeData>& b, double t) {
  if (!a && !b) return {};
  ListTileThemeData x = a.value_or(ListTileThemeData{});
  ListTileThemeData y = b.value_or(ListTileThemeData{});
  ListTileThemeData r;
  r.minTileHeight = lerpDouble(x.minTileHeight, y.minTileHeight, t);
  r.minVerticalPadding = lerpDouble(x.minVerticalPadding, y.minVerticalPadding, t);
  if (x.contentPadding || y.contentPadding) {
    EdgeInsets p = x.contentPadding.value_or(EdgeInsets{});
    EdgeInsets q = y.contentPadding.value_or(EdgeInsets{});
    r.contentPadding =
        EdgeInsets{p.left + (q.left - p.left) * t, p.top + (q.top - p.top) * t,
                   p.right + (q.right - p.right) * t, p.bottom + (q.bottom - p.bottom) * t};
  }
  if (x.titleTextStyle || y.titleTextStyle) {
    r.titleTextStyle = lerpTextStyle(x.titleTextStyle, y.titleTextStyle, t);
  }
  if (x.subtitleTextStyle || y.subtitleTextStyle) {
    r.subtitleTextStyle = lerpTextStyle(x.subtitleTextStyle, y.subtitleTextStyle, t);
  }
  r.textColor = lerpOptionalColor(x.textColor, y.textColor, t);
  r.iconColor = lerpOptionalColor(x.iconColor, y.iconColor, t);
  return r;
}

}  // namespace mensalo
