#include "mensalo/ui/fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <string>
#include <vector>

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "mensalo/ui/asset_path.h"

namespace mensalo::ui {

namespace {

// Whether the desktop says how to hint text: through a settings daemon (XSettings), an Xft
// resource or GTK's settings file. GTK answers a hint style in any case, its own default where
// none is said.
bool desktopGivesHintStyle(GdkScreen* screen) {
#ifdef GDK_WINDOWING_X11
  if (!GDK_IS_X11_SCREEN(screen)) return true;
  Display* display = GDK_SCREEN_XDISPLAY(screen);
  const std::string selection =
      "_XSETTINGS_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None)
    return true;
  if (XGetDefault(display, "Xft", "hintstyle") != nullptr ||
      XGetDefault(display, "Xft", "hinting") != nullptr) {
    return true;
  }
  std::vector<std::string> files{std::string(g_get_user_config_dir()) + "/gtk-3.0/settings.ini"};
  for (const gchar* const* dir = g_get_system_config_dirs(); *dir != nullptr; ++dir) {
    files.push_back(std::string(*dir) + "/gtk-3.0/settings.ini");
  }
  for (const std::string& file : files) {
    GKeyFile* settings = g_key_file_new();
    const bool says = g_key_file_load_from_file(settings, file.c_str(), G_KEY_FILE_NONE, nullptr) &&
                      (g_key_file_has_key(settings, "Settings", "gtk-xft-hintstyle", nullptr) ||
                       g_key_file_has_key(settings, "Settings", "gtk-xft-hinting", nullptr));
    g_key_file_free(settings);
    if (says) return true;
  }
  return false;
#else
  (void)screen;
  return true;
#endif
}

// Where the desktop says nothing (no settings daemon, resource or settings file: a bare X
// session), the hint style the system's font configuration asks for: GTK's own default there,
// medium hinting, runs every glyph's TrueType program when it is first measured and drawn, a fifth
// of the login screen's first frame, where the font configurations and desktops ship slight
// hinting.
void followFontConfigWhereTheDesktopGivesNoHintStyle() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr || desktopGivesHintStyle(screen)) return;
  GtkSettings* settings = gtk_settings_get_for_screen(screen);
  if (settings == nullptr) return;
  FcPattern* pattern = FcPatternCreate();
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcBool hinted = FcTrue;
  int hintStyle = FC_HINT_FULL;
  FcPatternGetBool(pattern, FC_HINTING, 0, &hinted);
  FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &hintStyle);
  FcPatternDestroy(pattern);
  const char* name = "hintfull";
  if (!hinted || hintStyle == FC_HINT_NONE) {
    name = "hintnone";
  } else if (hintStyle == FC_HINT_SLIGHT) {
    name = "hintslight";
  } else if (hintStyle == FC_HINT_MEDIUM) {
    name = "hintmedium";
  }
  g_object_set(settings, "gtk-xft-hintstyle", name, nullptr);
}

// Text the icon font lacks falls back to the text font before any other. Every layout of an icon
// asks the font for its metrics, which Pango measures on a sample sentence in the font itself;
// the icon font has no letters, and the sentence had loaded the next font the system sorted after
// it (a whole face of half a megabyte that no screen draws with).
void fallBackFromTheIconFontToTheTextFont(FcConfig* config) {
  const std::string rules = std::string(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>)") + kIconFontFamily + R"(</family>
    <accept><family>)" + kTextFontFamily + R"(</family></accept>
  </alias>
</fontconfig>
)";
  FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue);
}

}  // namespace

bool registerAppFonts() {
  static const bool registered = [] {
    followFontConfigWhereTheDesktopGivesNoHintStyle();
    const std::string dir = assetPath("fonts");
    if (dir.empty() || !g_file_test(dir.c_str(), G_FILE_TEST_IS_DIR)) return false;
    FcConfig* config = FcConfigGetCurrent();
    if (FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir.c_str())) == FcFalse) {
      return false;
    }
    fallBackFromTheIconFontToTheTextFont(config);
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
