#include "src/themes/theme_stylesheet.h"

#include "mensalo/ui/fonts.h"
#include "src/themes/focus_ring.h"
#include "src/themes/html_style.h"

namespace mensalo {
namespace {

std::string px(double v) {
  return cssNumber(v) + "px";
}

std::string rule(const std::string& selector, const std::string& body) {
  return selector + " {" + body + "}\n";
}

std::string tileRules(const std::string& scope, const ListTileThemeData& tile) {
  std::string css;
  if (tile.titleTextStyle) {
    css += rule(scope + " .list-tile-title", textStyleCss(*tile.titleTextStyle));
  }
  if (tile.subtitleTextStyle) {
    css += rule(scope + " .list-tile-subtitle", textStyleCss(*tile.subtitleTextStyle));
  }
  if (tile.iconColor)
    css += rule(scope + " .list-tile-icon", "color:" + tile.iconColor->toCss() + ";");
  return css;
}

}  // namespace

std::string textStyleCss(const TextStyle& s) {
  std::string css;
  if (s.fontFamily) {
    ui::FontFace face = ui::resolveFontFace(*s.fontFamily, s.fontWeight.value_or(400));
    css += "font-family:\"" + face.family + "\",\"" + ui::kFallbackFontFamily + "\";";
    css += "font-weight:" + std::to_string(face.weight) + ";";
  } else if (s.fontWeight) {
    css += "font-weight:" + std::to_string(*s.fontWeight) + ";";
  }
  if (s.fontSize) css += "font-size:" + px(*s.fontSize) + ";";
  if (s.letterSpacing) css += "letter-spacing:" + px(*s.letterSpacing) + ";";
  if (s.color) css += "color:" + s.color->toCss() + ";";
  if (s.italic) css += std::string("font-style:") + (*s.italic ? "italic" : "normal") + ";";
  return css;
}

std::string buildThemeStylesheet(const Theme& theme) {
  const ColorScheme& s = theme.colorScheme;
  const std::string fonts = "font-family:\"" + ui::resolveFontFace(theme.fontFamily, 400).family +
                            "\",\"" + ui::kFallbackFontFamily + "\";";
  std::string css;
  css += rule("*", fonts);
  css += rule("window, .background",
              "background-color:" + s.surface.toCss() + ";color:" + s.onSurface.toCss() + ";");
  css += rule("label", "color:inherit;");
  css += rule("label:disabled", "color:" + s.onSurface.withAlpha(97).toCss() + ";");
  css += rule("*:selected, selection", "background-color:" + s.primaryContainer.toCss() +
                                           ";color:" + s.onPrimaryContainer.toCss() + ";");
  // Tooltips in the inverse colours: the window's background would otherwise lie under the
  // toolkit's light, shadowed tooltip text.
  css +=
      rule("tooltip, tooltip.background",
           "background-color:" + s.inverseSurface.toCss() + ";color:" + s.inverseOnSurface.toCss() +
               ";text-shadow:none;border:none;border-radius:4px;box-shadow:none;");
  css += rule("tooltip label", "color:" + s.inverseOnSurface.toCss() + ";text-shadow:none;");

  const AppBarThemeData& bar = theme.appBarTheme;
  std::string barCss;
  if (bar.backgroundColor) barCss += "background-color:" + bar.backgroundColor->toCss() + ";";
  if (bar.foregroundColor) barCss += "color:" + bar.foregroundColor->toCss() + ";";
  css += rule(".app-bar", barCss + "background-image:none;min-height:56px;padding:0 8px;");
  if (bar.titleTextStyle) css += rule(".app-bar .title", textStyleCss(*bar.titleTextStyle));
  css += rule(".app-bar button", "background-color:transparent;color:inherit;box-shadow:none;");

  css += rule("button", "background-image:none;background-color:" + s.primary.toCss() +
                            ";color:" + s.onPrimary.toCss() +
                            ";border:none;border-radius:20px;box-shadow:none;text-shadow:none;"
                            "padding:8px 24px;min-height:24px;font-weight:500;");
  css += rule("button:hover",
              "background-color:" + lerpColor(s.primary, s.onPrimary, 0.08).toCss() + ";");
  css += rule("button:active",
              "background-color:" + lerpColor(s.primary, s.onPrimary, 0.12).toCss() + ";");
  css += rule("button:disabled", "background-color:" + s.onSurface.withAlpha(31).toCss() +
                                     ";color:" + s.onSurface.withAlpha(97).toCss() + ";");
  css += rule("button.text",
              "background-color:transparent;color:" + s.primary.toCss() + ";padding:8px 12px;");
  css += rule("button.text:hover", "background-color:" + s.primary.withAlpha(20).toCss() + ";");
  css += rule("button.outlined", "background-color:transparent;color:" + s.primary.toCss() +
                                     ";border:1px solid " + s.outline.toCss() + ";");
  css += rule("button.outlined:hover", "background-color:" + s.primary.withAlpha(20).toCss() + ";");
  css += rule("button.error",
              "background-color:" + s.error.toCss() + ";color:" + s.onError.toCss() + ";");
  // The one secondary button: raised on the low surface container, in the primary colour.
  css += rule("button.raised", "background-color:" + s.surfaceContainerLow.toCss() +
                                   ";color:" + s.primary.toCss() + ";box-shadow:0 1px 3px " +
                                   s.shadow.withAlpha(77).toCss() + ";");
  css +=
      rule("button.raised:hover",
           "background-color:" + lerpColor(s.surfaceContainerLow, s.primary, 0.08).toCss() + ";");
  css += rule("button.raised:disabled", "background-color:" + s.onSurface.withAlpha(31).toCss() +
                                            ";color:" + s.onSurface.withAlpha(97).toCss() +
                                            ";box-shadow:none;");
  // Round buttons that show one glyph (close, back, menu, show password).
  css += rule("button.icon",
              "background-color:transparent;color:inherit;border-radius:9999px;padding:4px;"
              "min-height:0;min-width:0;box-shadow:none;");
  css += rule("button.icon:hover", "background-color:" + s.onSurface.withAlpha(20).toCss() + ";");
  css += rule("button.icon:checked", "background-color:" + s.primary.withAlpha(31).toCss() + ";");
  // The circles of the login screen's footer.
  css += rule("button.footer-circle", "background-color:" + s.surfaceContainerLow.toCss() +
                                          ";border-radius:26px;min-width:52px;min-height:52px;"
                                          "padding:0;box-shadow:0 1px 3px rgba(0,0,0,0.35);");
  // Destinations of the drawer (pills) and its legal links; the current one filled.
  css += rule("button.drawer-destination",
              "background-color:transparent;color:" + s.onSurfaceVariant.toCss() +
                  ";border-radius:28px;padding:0 0 0 16px;min-height:56px;box-shadow:none;");
  css += rule("button.drawer-destination:hover",
              "background-color:" + s.onSurface.withAlpha(20).toCss() + ";");
  css +=
      rule("button.drawer-link",
           "background-color:transparent;color:" + s.onSurfaceVariant.toCss() +
               ";border-radius:4px;padding:2px 4px;min-height:0;font-size:12px;box-shadow:none;");
  css += rule("button.drawer-destination.current, button.drawer-link.current",
              "background-color:" + s.primary.toCss() + ";color:" + s.onPrimary.toCss() + ";");
  // The account switcher of the app bar and the tabs of the bottom bar.
  css += rule("button.account-switcher",
              "background-color:transparent;border-radius:6px;padding:2px 6px;box-shadow:none;");
  css +=
      rule("button.account-switcher:hover",
           "background-color:" + (bar.foregroundColor.value_or(s.onSurface)).withAlpha(20).toCss() +
               ";");
  css += rule("button.tab",
              "background-color:transparent;border-radius:16px;padding:2px;box-shadow:none;");

  // The toolkit's own dialogs (the file chooser, the print dialog) are no screens of ours: their
  // many small buttons (path bar, column headers, sidebar) stay plain outlined ones in the surface
  // colours instead of taking the filled look of our actions; their one suggested action keeps it.
  const auto inToolkitDialogs = [](const std::string& suffix) {
    return "dialog button" + suffix + ", printdialog button" + suffix;
  };
  css += rule(inToolkitDialogs(""),
              "background-color:transparent;color:" + s.onSurface.toCss() + ";border:1px solid " +
                  s.outlineVariant.toCss() +
                  ";border-radius:6px;padding:4px 8px;min-height:20px;font-weight:normal;");
  css += rule(inToolkitDialogs(":hover"),
              "background-color:" + s.onSurface.withAlpha(20).toCss() + ";");
  css += rule(inToolkitDialogs(":checked") + ", " + inToolkitDialogs(":active"),
              "background-color:" + s.onSurface.withAlpha(31).toCss() + ";");
  css += rule(inToolkitDialogs(":disabled"), "color:" + s.onSurface.withAlpha(97).toCss() + ";");
  css += rule(inToolkitDialogs(".suggested-action"), "background-color:" + s.primary.toCss() +
                                                         ";color:" + s.onPrimary.toCss() +
                                                         ";border-color:transparent;");

  // The focus ring: GTK draws it only while the keyboard moves the focus. It lies just outside
  // each control and follows its corners, round for round controls. Both of its sides show what
  // the control lies on, so its colour stands out from that: the page's and the cards' surfaces,
  // and the bars in the primary colour (plain, or tinted over the surface) or the app bar's.
  const Color ring = FocusRing::colorOn(s, FocusRing::neutralSurfaces(s));
  css += rule("*", "outline-style:solid;outline-width:" + px(FocusRing::kWidth) +
                       ";outline-offset:2px;outline-color:" + ring.toCss() +
                       ";-gtk-outline-radius:6px;");
  css += rule(".app-bar *, .on-app-bar *",
              "outline-color:" +
                  FocusRing::colorOn(s, bar.backgroundColor.value_or(s.surface)).toCss() + ";");
  css += rule(".on-primary *", "outline-color:" + FocusRing::colorOn(s, s.primary).toCss() + ";");
  css += rule(".on-primary-tint *",
              "outline-color:" + FocusRing::colorOn(s, FocusRing::primaryTint(s)).toCss() + ";");
  css += rule("button", "-gtk-outline-radius:22px;");
  css += rule("button.icon", "-gtk-outline-radius:9999px;");
  // What lies over a field's end is cut off at its own edge.
  css += rule(".field-trailing", "outline-offset:-" + px(FocusRing::kWidth) + ";");
  // The circles stand on a picture: the ring lies inside them, on their own fill.
  css +=
      rule("button.footer-circle", "outline-offset:-5px;-gtk-outline-radius:21px;outline-color:" +
                                       FocusRing::colorOn(s, s.surfaceContainerLow).toCss() + ";");
  css += rule("button.drawer-destination", "-gtk-outline-radius:30px;");
  css += rule("button.account-switcher, button.drawer-link", "-gtk-outline-radius:8px;");
  css += rule("button.tab", "-gtk-outline-radius:18px;");
  css += rule("switch", "-gtk-outline-radius:18px;");
  // Entries show the focus by their border, in the ring's colour.
  css += rule("entry", "outline-width:0;");

  // The one switch: outlined while off, filled with the primary colour while on.
  css +=
      rule("switch", "background-image:none;background-color:" + s.surfaceContainerHighest.toCss() +
                         ";border:2px solid " + s.outline.toCss() +
                         ";border-radius:16px;box-shadow:none;min-height:24px;");
  css += rule("switch:checked",
              "background-color:" + s.primary.toCss() + ";border-color:" + s.primary.toCss() + ";");
  css += rule("switch slider",
              "background-image:none;background-color:" + s.outline.toCss() +
                  ";border:none;border-radius:50%;box-shadow:none;min-width:20px;min-height:20px;"
                  "margin:2px;");
  css += rule("switch:checked slider", "background-color:" + s.onPrimary.toCss() + ";");
  // A switch that warns (leaving a group) fills with the error colours instead.
  css += rule("switch.error:checked",
              "background-color:" + s.error.toCss() + ";border-color:" + s.error.toCss() + ";");
  css += rule("switch.error:checked slider", "background-color:" + s.onError.toCss() + ";");
  // Check boxes in the theme's colours, at the toolkit's size: an outlined box, filled with the
  // primary colour and its tick in the colour on it once ticked.
  css += rule("checkbutton check, check",
              "background-image:none;background-color:transparent;border:2px solid " +
                  s.onSurfaceVariant.toCss() +
                  ";border-radius:2px;box-shadow:none;min-width:12px;min-height:12px;");
  css += rule("checkbutton check:checked, check:checked",
              "background-color:" + s.primary.toCss() + ";border-color:" + s.primary.toCss() +
                  ";color:" + s.onPrimary.toCss() + ";");
  css += rule("checkbutton check:disabled, check:disabled",
              "border-color:" + s.onSurface.withAlpha(97).toCss() + ";");
  css += rule("checkbutton check:checked:disabled, check:checked:disabled",
              "background-color:" + s.onSurface.withAlpha(97).toCss() +
                  ";color:" + s.surface.toCss() + ";");
  // Scrollbars never carry arrow steppers.
  css += rule("scrollbar button",
              "min-width:0;min-height:0;padding:0;border:none;"
              "background:none;-gtk-icon-source:none;");

  css += rule("entry",
              "background-image:none;background-color:transparent;color:" + s.onSurface.toCss() +
                  ";caret-color:" + s.primary.toCss() + ";border:1px solid " + s.outline.toCss() +
                  ";border-radius:4px;padding:12px 16px;box-shadow:none;");
  css += rule("entry:focus", "border:2px solid " + ring.toCss() + ";padding:11px 15px;");
  css += rule("entry.error", "border-color:" + s.error.toCss() + ";");
  // A hidden password shows bullets, the first of the toolkit's marks that the text font has: it
  // tries a black circle first, and measuring the box drawn for that missing glyph loaded a
  // monospace face of the system's for every new field.
  css += rule("entry", "-GtkEntry-invisible-char:8226;");
  css += rule("entry:disabled", "color:" + s.onSurface.withAlpha(97).toCss() + ";");

  // The drop-down: an outlined field showing its choice, and its list, a menu on the lowest
  // container surface whose chosen item is tinted.
  TextStyle fieldText = theme.textTheme.bodyLarge;
  if (!fieldText.fontFamily) fieldText.fontFamily = theme.fontFamily;
  fieldText.color = s.onSurface;
  css += rule("button.drop-down",
              "background-image:none;background-color:transparent;color:" + s.onSurface.toCss() +
                  ";border:1px solid " + s.outline.toCss() +
                  ";border-radius:4px;padding:8px 8px 8px 16px;min-height:36px;box-shadow:none;"
                  "font-weight:400;-gtk-outline-radius:6px;");
  css += rule("button.drop-down:hover", "background-color:" + s.onSurface.withAlpha(10).toCss() +
                                            ";border-color:" + s.onSurface.toCss() + ";");
  css += rule("button.drop-down:disabled",
              "color:" + s.onSurface.withAlpha(97).toCss() +
                  ";border-color:" + s.onSurface.withAlpha(31).toCss() + ";");
  css += rule("button.drop-down.error", "border-color:" + s.error.toCss() + ";");
  css += rule("button.drop-down label, button.drop-down-item label", textStyleCss(fieldText));
  css += rule(".drop-down-menu", "background-color:" + s.surfaceContainerLowest.toCss() +
                                     ";border-radius:4px;padding:8px 0;box-shadow:0 2px 4px " +
                                     s.shadow.withAlpha(77).toCss() + ";");
  css += rule("button.drop-down-item",
              "background-image:none;background-color:transparent;color:" + s.onSurface.toCss() +
                  ";border:none;border-radius:0;padding:12px 16px;min-height:24px;box-shadow:none;"
                  "font-weight:400;outline-offset:-3px;-gtk-outline-radius:4px;outline-color:" +
                  FocusRing::colorOn(s, s.surfaceContainerLowest).toCss() + ";");
  css += rule("button.drop-down-item:hover",
              "background-color:" + s.onSurface.withAlpha(20).toCss() + ";");
  css += rule("button.drop-down-item:checked",
              "background-color:" + s.primary.withAlpha(31).toCss() + ";");

  css +=
      rule(".card", "background-color:" + s.surfaceContainerLow.toCss() + ";border-radius:12px;");
  css += tileRules("", theme.listTileTheme);
  if (theme.cardButton) {
    for (CardButtonVariant v : kCardButtonVariants) {
      const CardButtonVariantThemeData& style = theme.cardButton->styleFor(v);
      const std::string scope = std::string(".card-") + cardButtonVariantName(v);
      if (style.backgroundColor) {
        css += rule(scope, "background-color:" + style.backgroundColor->toCss() + ";");
      }
      if (style.listTileTheme) css += tileRules(scope, *style.listTileTheme);
    }
  }
  for (const auto& [name, style] : theme.textTheme.entries()) {
    TextStyle withFamily = *style;
    if (!withFamily.fontFamily) withFamily.fontFamily = theme.fontFamily;
    css += rule(".text-" + name, textStyleCss(withFamily));
  }
  return css;
}

}  // namespace mensalo
