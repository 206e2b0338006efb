#include "mensalo/ui/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "mensalo/ui/asset_path.h"

namespace mensalo::ui {

bool registerAppFonts() {
  static const bool registered = [] {
    const std::string dir = assetPath("fonts");
    if (dir.empty() || !g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) return false;
    FcConfig* config = FcConfigGetCurrent();
    if (FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir.c_str())) == FcFalse) {
      return false;
    }
    // A font map created before this call keeps its old font list until told.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    return true;
  }();
  return registered;
}

FontFace resolveFontFace(std::string_view name, int weight) {
  std::string_view n = name;
  while (!n.empty() && (n.front() == ' ' || n.front() == '"' || n.front() == '\''))
    n.remove_prefix(1);
  while (!n.empty() && (n.back() == ' ' || n.back() == '"' || n.back() == '\''))
    n.remove_suffix(1);
  // The regular face keeps a requested weight so that bold text inside it stays bold.
  if (n == "FiraSansCondensed" || n == "FiraSansCondensed-Regular" || n == kTextFontFamily) {
    if (weight >= 550 && weight < 650) return {kSemiBoldFontFamily, 600};
    return {kTextFontFamily, weight};
  }
  if (n == "FiraSansCondensed-SemiBold" || n == kSemiBoldFontFamily)
    return {kSemiBoldFontFamily, 600};
  if (n == "FiraSansCondensed-Bold") return {kTextFontFamily, 700};
  if (n == "NotoSansCondensed") return {kFallbackFontFamily, weight};
  return {std::string(n), weight};
}

void layOutIconUnhinted(PangoLayout* layout, cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_surface_get_font_options(cairo_get_target(cr), options);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);
}

}  // namespace mensalo::ui
