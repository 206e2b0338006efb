/*
 * Looks up card-button styles by variant and blends two sets of them. The blend of a set hands
 * each variant to the variant's own lerp, which goes field by field through helpers that accept
 * absent values. A new variant needs an entry in the name switch, in styleFor and in the set's
 * lerp, or it falls back to none and stays empty in a blend.
 */
#include "src/themes/card_button_theme_data.h"

namespace mensalo {

const char* cardButtonVariantName(CardButtonVariant variant) {
  switch (variant) {
    case CardButtonVariant::none:
      return "none";
    case CardButtonVariant::primary:
      return "primary";
    case CardButtonVariant::secondary:
      return "secondary";
    case CardButtonVariant::error:
      return "error";
    case CardButtonVariant::errorForeground:
      return "errorForeground";
    case CardButtonVariant::onSurface:
      return "onSurface";
  }
  return "none";
}

CardButtonVariantThemeData CardButtonVariantThemeData::lerp(const CardButtonVariantThemeData& o,
                                                            double t) const {
  CardButtonVariantThemeData r;
  r.backgroundColor = lerpOptionalColor(backgroundColor, o.backgroundColor, t);
  // lerpListTileTheme returns a tile even when both inputs are absent, so this check keeps an
  // absent tile absent.
  if (listTileTheme || o.listTileTheme) {
    r.listTileTheme = lerpListTileTheme(listTileTheme, o.listTileTheme, t);
  }
  r.iconBackgroundColor = lerpOptionalColor(iconBackgroundColor, o.iconBackgroundColor, t);
  r.iconColor = lerpOptionalColor(iconColor, o.iconColor, t);
  r.chevronColor = lerpOptionalColor(chevronColor, o.chevronColor, t);
  return r;
}

const CardButtonVariantThemeData& CardButtonThemeData::styleFor(CardButtonVariant v) const {
  switch (v) {
    case CardButtonVariant::primary:
      return primary;
    case CardButtonVariant::secondary:
      return secondary;
    case CardButtonVariant::error:
      return error;
    case CardButtonVariant::errorForeground:
      return errorForeground;
    case CardButtonVariant::onSurface:
      return onSurface;
    case CardButtonVariant::none:
      break;
  }
  // The reference points into this object and is valid only as long as the object lives.
  return none;
}

CardButtonThemeData CardButtonThemeData::lerp(const CardButtonThemeData* other, double t) const {
  if (other == nullptr) return *this;
  CardButtonThemeData r;
  // The shared tile is not blended but switches at the midpoint: t = 0.49 keeps this one, t = 0.5
  // takes the other.
  r.listTileTheme = t < 0.5 ? listTileTheme : other->listTileTheme;
  r.none = none.lerp(other->none, t);
  r.primary = primary.lerp(other->primary, t);
  r.secondary = secondary.lerp(other->secondary, t);
  r.error = error.lerp(other->error, t);
  r.errorForeground = errorForeground.lerp(other->errorForeground, t);
  r.onSurface = onSurface.lerp(other->onSurface, t);
  return r;
}

}  // namespace mensalo
