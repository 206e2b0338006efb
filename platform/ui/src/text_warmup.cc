#include "mensalo/ui/text_warmup.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cmath>

#include "mensalo/ui/fonts.h"

namespace mensalo::ui {

namespace {

struct Warmup {
  std::vector<WarmFont> fonts;
  // What the main thread's layouts are keyed by: a font is found again only for the same
  // description, language, resolution and merged font options.
  cairo_font_options_t* widgetOptions = nullptr;
  cairo_font_options_t* unhintedOptions = nullptr;
  double widgetResolution = -1;
  PangoLanguage* language = nullptr;
  PangoFontMap* map = nullptr;  // written by the worker, read after the join
  GThread* thread = nullptr;

  ~Warmup() {
    if (widgetOptions != nullptr) cairo_font_options_destroy(widgetOptions);
    if (unhintedOptions != nullptr) cairo_font_options_destroy(unhintedOptions);
    if (map != nullptr) g_object_unref(map);
  }
};

// Main thread only.
struct State {
  bool started = false;
  Warmup* running = nullptr;
  PangoFontMap* adopted = nullptr;

  // A process that ends before it adopted the fonts (a start that failed, a test) waits for the
  // worker, so that it is not cut off inside fontconfig while the libraries unload.
  ~State() {
    if (running != nullptr && running->thread != nullptr) g_thread_join(running->thread);
  }
};

State& state() {
  static State s;
  return s;
}

void layOut(PangoContext* context, const WarmFont& font) {
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.c_str());
  pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight));
  // Rounded as the toolkit rounds a CSS size, so that the descriptions are equal.
  pango_font_description_set_absolute_size(
      description, std::round(font.pixelSize * static_cast<double>(PANGO_SCALE)));
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, font.sample.c_str(), -1);
  PangoRectangle ink;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  g_object_unref(layout);
}

gpointer warm(gpointer data) {
  auto* w = static_cast<Warmup*>(data);
  PangoFontMap* map = pango_cairo_font_map_new();
  for (const WarmFont& font : w->fonts) {
    PangoContext* context = pango_font_map_create_context(map);
    pango_context_set_language(context, w->language);
    switch (font.target) {
      case WarmFont::Target::widget:
        pango_cairo_context_set_font_options(context, w->widgetOptions);
        pango_cairo_context_set_resolution(context, w->widgetResolution);
        break;
      case WarmFont::Target::unhintedSurface:
        pango_cairo_context_set_font_options(context, w->unhintedOptions);
        break;
    }
    layOut(context, font);
    g_object_unref(context);
  }
  w->map = map;
  return nullptr;
}

}  // namespace

void startTextWarmup(std::vector<WarmFont> fonts) {
  State& s = state();
  if (s.started) return;
  s.started = true;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr || fonts.empty()) return;
  // The fonts the worker's font map lists: the shipped ones are added first.
  registerAppFonts();
  auto* w = new Warmup;
  w->fonts = std::move(fonts);
  // A widget's layouts take the screen's font options and the resolution its style gives; a
  // label that is in no window yet has the same.
  GtkWidget* probe = gtk_label_new(nullptr);
  g_object_ref_sink(probe);
  PangoContext* widgetContext = gtk_widget_get_pango_context(probe);
  const cairo_font_options_t* options = pango_cairo_context_get_font_options(widgetContext);
  w->widgetOptions =
      options != nullptr ? cairo_font_options_copy(options) : cairo_font_options_create();
  w->widgetResolution = pango_cairo_context_get_resolution(widgetContext);
  w->language = pango_context_get_language(widgetContext);
  g_object_unref(probe);
  // An icon drawn onto a window takes the window surface's options (every surface of the screen
  // has the same), unhinted as layOutIconUnhinted makes them.
  w->unhintedOptions = cairo_font_options_create();
  cairo_surface_t* surface = gdk_window_create_similar_surface(gdk_screen_get_root_window(screen),
                                                               CAIRO_CONTENT_COLOR_ALPHA, 1, 1);
  if (surface != nullptr) {
    cairo_surface_get_font_options(surface, w->unhintedOptions);
    cairo_surface_destroy(surface);
  }
  cairo_font_options_set_hint_style(w->unhintedOptions, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(w->unhintedOptions, CAIRO_HINT_METRICS_OFF);
  w->thread = g_thread_try_new("mensalo-text", warm, w, nullptr);
  if (w->thread == nullptr) {
    delete w;
    return;
  }
  s.running = w;
}

void adoptWarmedText() {
  State& s = state();
  Warmup* w = s.running;
  if (w == nullptr) return;
  s.running = nullptr;
  g_thread_join(w->thread);
  w->thread = nullptr;
  if (w->map != nullptr) {
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(w->map));
    if (s.adopted != nullptr) g_object_unref(s.adopted);
    s.adopted = static_cast<PangoFontMap*>(g_object_ref(w->map));
  }
  delete w;
}

_PangoFontMap* warmedFontMap() {
  return state().adopted;
}

}  // namespace mensalo::ui
