/*
 * Turns a list of text and icon spans into one Pango layout that is measured, drawn and searched
 * for tooltips. New spans go through apply to DishTextLayout::setSpans, which converts them to
 * Pango text and drops what was cached. GTK's size requests then fill the caches of widths,
 * heights and one shaped layout, and drawing reuses that layout when the width matches. The caches
 * hold for one font context and screen, so style, screen and theme changes have to clear them.
 * Inline pictures are shape attributes, painted by drawShape from a map that the text layout
 * keeps.
 */
#include "src/widgets/dish_rich_text.h"

#include <atk/atk.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <gtkmm/tooltip.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/provider/service_provider.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Draws the inline pictures where the layout placed their shape runs.
void drawShape(cairo_t* cr, PangoAttrShape* shape, gboolean doPath, gpointer data) {
  // Pango sets doPath when it wants outlines instead of painting, and a picture has none to add.
  if (doPath) return;
  const auto* images = static_cast<const std::map<std::size_t, std::shared_ptr<GdkPixbuf>>*>(data);
  auto found = images->find(shape->attr.start_index);
  if (found == images->end() || !found->second) return;
  GdkPixbuf* image = found->second.get();
  double x = 0, y = 0;
  cairo_get_current_point(cr, &x, &y);
  const double width = static_cast<double>(shape->logical_rect.width) / PANGO_SCALE;
  const double height = static_cast<double>(shape->logical_rect.height) / PANGO_SCALE;
  // The current point is on the baseline and logical_rect is relative to it, in Pango units: with
  // y at 20 and a rectangle y of -12288, the top is 20 - 12 = 8.
  const double top = y + static_cast<double>(shape->logical_rect.y) / PANGO_SCALE;
  cairo_save(cr);
  cairo_translate(cr, x, top);
  cairo_scale(cr, width / gdk_pixbuf_get_width(image), height / gdk_pixbuf_get_height(image));
  gdk_cairo_set_source_pixbuf(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

Rgba toRgbaColor(Color color) {
  return Rgba{static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
              static_cast<std::uint8_t>(color.blue()), static_cast<std::uint8_t>(color.alpha())};
}

DishSpan textRun(std::string text, DishTextStyle style) {
  DishSpan span;
  span.text = std::move(text);
  span.style = std::move(style);
  return span;
}

DishTextStyle dishTextStyleOf(const TextStyle& style) {
  const Theme& theme = WidgetTheme::current();
  DishTextStyle out;
  out.color = toRgbaColor(style.color.value_or(theme.colorScheme.onSurface));
  out.fontSize = style.fontSize.value_or(14);
  if (style.fontWeight) out.fontWeight = *style.fontWeight;
  out.italic = style.italic.value_or(false);
  out.fontFamily = style.fontFamily.value_or(theme.fontFamily);
  return out;
}

DishTextContext dishTextContextOf(const Gtk::Widget& context) {
  DishTextContext out;
  auto catalogue = AppLocalizations::of(context);
  out.localizations = catalogue.get();
  if (catalogue) {
    out.locale = Locale{catalogue->localeCode, "", ""};
  } else if (auto* provider = ServiceProvider::maybeOf(const_cast<Gtk::Widget&>(context));
             provider != nullptr && provider->settings) {
    out.locale = provider->settings->getLocale();
  }
  out.defaultTextStyle = dishTextStyleOf(WidgetTheme::current().textTheme.bodyMedium);
  out.devicePixelRatio = std::max(1, context.get_scale_factor());
  return out;
}

// Joins the spans as a screen reader should say them: an icon contributes its label, set apart by
// spaces, and an unlabelled one is skipped. "Soup", an icon labelled "vegan" and "hot" give "Soup
// vegan hot"; spaces and line breaks at the end are trimmed.
std::string readableTextOf(const std::vector<DishSpan>& spans) {
  std::string out;
  for (const auto& span : spans) {
    if (span.kind == DishSpanKind::icon) {
      if (span.semanticLabel.empty()) continue;
      if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
      out += span.semanticLabel;
      out += ' ';
    } else {
      out += span.text;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n'))
    out.pop_back();
  return out;
}

// ---- DishTextLayout ----

DishTextLayout::DishTextLayout(Gtk::Widget& owner) : owner_(owner) {}

DishTextLayout::~DishTextLayout() {
  forget();
}

void DishTextLayout::forget() const {
  widths_.reset();
  heights_.clear();
  if (kept_ != nullptr) g_object_unref(kept_);
  kept_ = nullptr;
}

void DishTextLayout::forgetIfRestyled() const {
  // With nothing cached there is nothing stale, and contextSerial_ may not have been recorded yet.
  if (!widths_ && heights_.empty() && kept_ == nullptr) return;
  // Pango changes a context's serial when its font setup changes, so a serial other than the one
  // layoutAt recorded means the cached sizes are out of date.
  if (pango_context_get_serial(gtk_widget_get_pango_context(owner_.gobj())) != contextSerial_) {
    forget();
  }
}

void DishTextLayout::forgetIfScreenChanged() const {
  if (gtk_widget_get_screen(owner_.gobj()) != screen_) {
    forget();
    return;
  }
  forgetIfRestyled();
}

void DishTextLayout::setSpans(std::vector<DishSpan> spans) {
  spans_ = std::move(spans);
  text_ = toPangoText(spans_);
  // The map is refilled in place, since the shape renderer holds its address.
  imagesByIndex_.clear();
  for (const auto& image : text_.images)
    imagesByIndex_[image.byteIndex] = image.image;
  forget();
}

void DishTextLayout::setCentered(bool centered) {
  centered_ = centered;
  forget();
}

namespace {

// Counts the layouts shaped by all DishTextLayout objects in the process; answers from the caches
// leave it unchanged.
std::uint64_t shapedCount = 0;

}  // namespace

std::uint64_t DishTextLayout::shapedLayouts() {
  return shapedCount;
}

// Makes a new layout and hands its reference to the caller, who unrefs it or keeps it. A negative
// width means no wrapping.
PangoLayout* DishTextLayout::layoutAt(int width) const {
  ++shapedCount;
  PangoContext* context = gtk_widget_get_pango_context(owner_.gobj());
  contextSerial_ = pango_context_get_serial(context);
  screen_ = gtk_widget_get_screen(owner_.gobj());
  pango_cairo_context_set_shape_renderer(
      context, drawShape, const_cast<decltype(imagesByIndex_)*>(&imagesByIndex_), nullptr);
  PangoLayout* layout = pango_layout_new(context);
  const Theme& theme = WidgetTheme::current();
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, theme.fontFamily.c_str());
  pango_font_description_set_absolute_size(
      font, theme.textTheme.bodyMedium.fontSize.value_or(14) * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text_.text.c_str(), static_cast<int>(text_.text.size()));
  pango_layout_set_attributes(layout, text_.attributes.get());
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  // Zero is raised to one pixel, so 0 gives 1024 Pango units and 200 gives 204800, while -1 is
  // Pango's own value for no wrapping.
  pango_layout_set_width(layout, width < 0 ? -1 : std::max(1, width) * PANGO_SCALE);
  if (centered_) pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
  return layout;
}

// Returns a layout this object still owns: callers must not unref it, and the next call with
// another width releases it. keptWidth_ counts only while kept_ is set.
PangoLayout* DishTextLayout::keptLayout(int width) const {
  if (kept_ == nullptr || keptWidth_ != width) {
    if (kept_ != nullptr) g_object_unref(kept_);
    kept_ = layoutAt(width);
    keptWidth_ = width;
  }
  return kept_;
}

std::pair<int, int> DishTextLayout::widths() const {
  if (text_.text.empty()) return {0, 0};
  if (!widths_) {
    PangoLayout* unwrapped = layoutAt(-1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(unwrapped, &width, &height);
    g_object_unref(unwrapped);
    PangoLayout* narrow = layoutAt(1);
    // At one pixel a line breaks wherever it may, so the layout is as wide as its widest word.
    // Word wrapping replaces layoutAt's word-or-character mode, which would break inside words and
    // measure little more than a character.
    pango_layout_set_wrap(narrow, PANGO_WRAP_WORD);
    int narrowest = 0;
    pango_layout_get_pixel_size(narrow, &narrowest, &height);
    g_object_unref(narrow);
    widths_ = std::pair{narrowest, width};
  }
  return *widths_;
}

int DishTextLayout::heightForWidth(int width) const {
  if (text_.text.empty()) return 0;
  if (auto known = heights_.find(width); known != heights_.end()) return known->second;
  // The width asked for last is mostly the one drawn next: drawing takes this layout.
  PangoLayout* layout = keptLayout(width);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // A few widths are asked for while a page settles; older ones are not asked again.
  if (heights_.size() >= 8) heights_.clear();
  heights_[width] = h;
  return h;
}

void DishTextLayout::draw(cairo_t* cr, int width) const {
  if (text_.text.empty()) return;
  PangoLayout* layout = keptLayout(width);
  // The pictures are drawn through the context's shape renderer, which another text of the same
  // widget may have set.
  pango_cairo_context_set_shape_renderer(pango_layout_get_context(layout), drawShape,
                                         const_cast<decltype(imagesByIndex_)*>(&imagesByIndex_),
                                         nullptr);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout);
}

std::optional<std::string> DishTextLayout::tooltipAt(double x, double y, int width) const {
  if (text_.tooltips.empty()) return std::nullopt;
  int index = 0, trailing = 0;
  const bool inside =
      pango_layout_xy_to_index(keptLayout(width), static_cast<int>(x * PANGO_SCALE),
                               static_cast<int>(y * PANGO_SCALE), &index, &trailing);
  if (!inside) return std::nullopt;
  for (const auto& tip : text_.tooltips) {
    // The end is exclusive: a tip from 5 to 9 answers for bytes 5 to 8, so adjoining tips do not
    // overlap.
    if (static_cast<std::size_t>(index) >= tip.start && static_cast<std::size_t>(index) < tip.end)
      return tip.text;
  }
  return std::nullopt;
}

// Gives the centre of the first character of the first match, not of the whole part. With a
// rectangle x of 10240 and width of 8192, the result is (10240 + 4096) / 1024 = 14 pixels.
std::optional<std::pair<double, double>> DishTextLayout::positionOf(const std::string& part,
                                                                    int width) const {
  const auto at = text_.text.find(part);
  if (at == std::string::npos) return std::nullopt;
  PangoRectangle rect;
  pango_layout_index_to_pos(keptLayout(width), static_cast<int>(at), &rect);
  return std::pair{(rect.x + rect.width / 2.0) / PANGO_SCALE,
                   (rect.y + rect.height / 2.0) / PANGO_SCALE};
}

// Keeps the minimum at or below the natural width, and at most 160 so that a long word cannot
// force a wide page; wrapping then breaks inside the word. Narrowest 220, width 900 and a limit of
// 400 give natural 400 and minimum 160; narrowest 60 and width 90 give 90 and 60.
void dishTextPreferredWidth(const DishTextLayout& layout, int maxNatural, int& minimum,
                            int& natural) {
  const auto [narrowest, width] = layout.widths();
  natural = std::min(width, maxNatural);
  minimum = std::min({narrowest, natural, 160});
}

// ---- DishRichText ----

DishRichText::DishRichText() : layout_(*this) {
  set_name("dish_rich_text");
  set_hexpand(true);
  signal_query_tooltip().connect(
      [this](int x, int y, bool keyboard, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
        if (keyboard) return false;
        auto text = tooltipAt(x, y);
        if (!text) return false;
        tooltip->set_text(*text);
        return true;
      },
      false);
  // A tap hides an open explanation, as it does for every tooltip of the program.
  add_events(Gdk::BUTTON_PRESS_MASK);
  themeChanged_ = WidgetTheme::signalChanged().connect([this] {
    if (source_) {
      apply(source_());
    } else {
      // The theme's font lays the text out.
      layout_.forget();
      queue_resize();
    }
  });
}

DishRichText::~DishRichText() {
  // The lambda captures this, which sigc cannot track, so the connection has to be cut before the
  // widget goes.
  themeChanged_.disconnect();
}

void DishRichText::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  // Font settings and the text scale reach the layout through the widget's style.
  layout_.forgetIfRestyled();
}

void DishRichText::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  layout_.forgetIfScreenChanged();
  Gtk::DrawingArea::on_screen_changed(previous);
}

// The source is kept and called again on each theme change, so whatever it captures has to stay
// valid as long as it is set. A null source clears the text.
void DishRichText::setSpanSource(std::function<std::vector<DishSpan>()> source) {
  source_ = std::move(source);
  apply(source_ ? source_() : std::vector<DishSpan>{});
}

void DishRichText::setSpans(std::vector<DishSpan> spans) {
  // Otherwise the next theme change would replace these spans with the old source's.
  source_ = nullptr;
  apply(std::move(spans));
}

void DishRichText::setAccessibleText(std::string text) {
  accessibleText_ = std::move(text);
  // From here on apply keeps this name rather than deriving one from the spans.
  ownAccessibleText_ = true;
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj())))
    atk_object_set_name(accessible, accessibleText_.c_str());
}

void DishRichText::setMaxNaturalWidth(int width) {
  maxNaturalWidth_ = width;
  // The cached sizes stay good: the limit is applied to them afterwards, in
  // dishTextPreferredWidth.
  queue_resize();
}

void DishRichText::setCentered(bool centered) {
  layout_.setCentered(centered);
  // Alignment moves lines within the width without changing the size, so a redraw is enough.
  queue_draw();
}

void DishRichText::apply(std::vector<DishSpan> spans) {
  layout_.setSpans(std::move(spans));
  set_has_tooltip(layout_.hasTooltips());
  if (!ownAccessibleText_) accessibleText_ = readableTextOf(layout_.spans());
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()))) {
    atk_object_set_role(accessible, ATK_ROLE_LABEL);
    atk_object_set_name(accessible, accessibleText_.c_str());
  }
  queue_resize();
}

Gtk::SizeRequestMode DishRichText::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void DishRichText::get_preferred_width_vfunc(int& minimum, int& natural) const {
  dishTextPreferredWidth(layout_, maxNaturalWidth_, minimum, natural);
}

void DishRichText::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                        int& natural) const {
  minimum = natural = layout_.heightForWidth(width);
}

void DishRichText::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minWidth = 0, naturalWidth = 0;
  get_preferred_width_vfunc(minWidth, naturalWidth);
  get_preferred_height_for_width_vfunc(naturalWidth, minimum, natural);
}

void DishRichText::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

bool DishRichText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (layout_.empty()) return true;
  // Runs without their own colour take the theme's text colour.
  setSourceColor(cr, WidgetTheme::current().colorScheme.onSurface);
  // tooltipAt and positionOf pass this same width, so the places they report match what is drawn.
  layout_.draw(cr->cobj(), get_allocated_width());
  return true;
}

std::optional<std::string> DishRichText::tooltipAt(double x, double y) const {
  return layout_.tooltipAt(x, y, get_allocated_width());
}

std::optional<std::pair<double, double>> DishRichText::positionOf(const std::string& part) const {
  return layout_.positionOf(part, get_allocated_width());
}

}  // namespace mensalo
