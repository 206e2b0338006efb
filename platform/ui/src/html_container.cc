/*
 * Answers the questions litehtml asks while it lays out and draws a document, using Pango for
 * text, GdkPixbuf for pictures and Cairo for painting. Layout comes first: fonts are made and
 * measured, widths are asked for and pictures are loaded into a map that later calls only look up.
 * Drawing then receives the cairo_t as an integer handle and paints text, markers, backgrounds and
 * borders, each inside the clips in force. Font handles are pointers to heap objects that live
 * from create_font to delete_font. Pictures come only from data URLs or the application's own
 * assets.
 */
#include "html_container.h"

#include <cmath>
#include <cstring>

#include <gdk/gdk.h>

#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/fonts.h"
#include "mensalo/ui/picture_decoder.h"

namespace mensalo::ui {

const char* const kHtmlMasterStylesheet = R"CSS(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3,
h4, h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, section, article, header, footer,
nav, aside, main, figure, figcaption { display: block; }
head, style, script, title, meta, link, base, template, noscript, iframe, object, embed,
button, input, select, textarea { display: none; }
html { color: #000000; font-family: FiraSansCondensed; font-size: 16px; }
body { margin: 0; padding: 0; line-height: 1.5; }
p { margin-top: 0; margin-bottom: 1em; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4 { font-size: 1em; margin: 1.12em 0; font-weight: bold; }
h5 { font-size: 0.83em; margin: 1.5em 0; font-weight: bold; }
h6 { font-size: 0.75em; margin: 1.67em 0; font-weight: bold; }
ul, ol, menu, dir { margin-top: 0; margin-bottom: 1em; padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-bottom: 0; }
li { display: list-item; }
blockquote { margin: 1em 40px; }
pre, code, tt, kbd, samp { font-family: monospace; }
pre { white-space: pre; margin: 1em 0; }
b, strong { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
a { text-decoration: underline; cursor: pointer; }
br { display: block; }
hr { border-top: 1px solid #c0c0c0; margin: 0.5em 0; height: 0; }
img { display: inline-block; }
center { text-align: center; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
)CSS";

// What a font handle points to. The metrics are whole pixels worked out once in create_font, so
// drawing text needs no new metrics query. Ascent and descent are distances from the baseline;
// underlinePosition counts downwards from the baseline and strikePosition upwards, which is why
// draw_text adds one and subtracts the other.
struct HtmlContainer::Font {
  PangoFontDescription* description = nullptr;
  bool underline = false;
  bool strike = false;
  int ascent = 0;
  int descent = 0;
  int underlinePosition = 0;
  int underlineThickness = 1;
  int strikePosition = 0;
};

namespace {

// The same 96 that pt_to_px and get_media_features use; if they differ, point sizes, media queries
// and drawn text no longer agree.
constexpr double kDpi = 96.0;

// litehtml's channels run from 0 to 255, Cairo's from 0 to 1: an alpha of 51 becomes 0.2.
void setColor(cairo_t* cr, const litehtml::web_color& c) {
  cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Takes the part before the first comma, so "Arial, sans-serif" gives "Arial"; without a comma
// find returns npos and the whole string is taken. Quotes and blanks around the name stay, because
// resolveFontFace strips them. A null name becomes an empty one.
std::string firstFamily(const char* faceName) {
  std::string list = faceName != nullptr ? faceName : "";
  std::string first = list.substr(0, list.find(','));
  return first;
}

// A colon counts as the end of a scheme only if no slash, question mark or hash comes before it.
// In "pics/a:b.png" the slash at 4 precedes the colon at 6, so it is a relative name; in
// "mailto:x" there is none, npos is greater than 6 and the answer is true.
bool hasScheme(const std::string& src) {
  size_t colon = src.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  return src.find_first_of("/?#") > colon;
}

// The bytes come out of a data URL in the text itself, hence PictureSource::outside. The reference
// returned ends up in images_, which gives it up in the destructor.
GdkPixbuf* pixbufFromBytes(const std::string& bytes) {
  return decodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                       PictureSource::outside);
}

}  // namespace

// Splits the URL at its first comma. For "data:image/png;base64,AAAA" the comma is at 21, the
// header is the 16 characters from 5 on, and mime becomes "image/png". On failure bytes keeps its
// old content, while mime may already have been set.
bool decodeDataUrl(const std::string& url, std::string& mime, std::string& bytes) {
  if (url.rfind("data:", 0) != 0) return false;
  size_t comma = url.find(',');
  if (comma == std::string::npos) return false;
  std::string header = url.substr(5, comma - 5);
  std::string payload = url.substr(comma + 1);
  // The marker must be the header's last seven characters, in lower case; otherwise the payload is
  // read as percent-encoded text.
  bool base64 = header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0;
  mime = header.substr(0, header.find(';'));
  if (base64) {
    std::string clean;
    for (char ch : payload) {
      if (!std::isspace(static_cast<unsigned char>(ch))) clean += ch;
    }
    gsize length = 0;
    guchar* data = g_base64_decode(clean.c_str(), &length);
    // An empty result counts as broken, so a base64 URL without a payload is refused. g_free
    // accepts null, so one call serves both cases.
    if (data == nullptr || length == 0) {
      g_free(data);
      return false;
    }
    bytes.assign(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return true;
  }
  char* unescaped = g_uri_unescape_string(payload.c_str(), nullptr);
  // A malformed percent escape gives null here.
  if (unescaped == nullptr) return false;
  bytes = unescaped;
  g_free(unescaped);
  return true;
}

// The context is created on the first call and never deleted, so documents may refer to it until
// the process ends. Initialising a function's static variable is thread-safe in C++.
litehtml::context& HtmlContainer::context() {
  // Documents only read it; each screen's texts parsed it anew before.
  static litehtml::context* const shared = [] {
    auto* context = new litehtml::context;
    context->load_master_stylesheet(kHtmlMasterStylesheet);
    return context;
  }();
  return *shared;
}

HtmlContainer::HtmlContainer() {
  // The application's fonts must be registered before anything is measured with the context;
  // otherwise Pango would pick substitutes for the bundled families and the widths would be those
  // of other faces.
  registerAppFonts();
  pango_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(pango_, kDpi);
}

// Every document using this container must be gone by now, since it still hands its fonts back
// through delete_font. HtmlRenderer sees to that by resetting its document first.
HtmlContainer::~HtmlContainer() {
  for (auto& [src, pixbuf] : images_) {
    // Sources that could not be loaded are kept as null entries.
    if (pixbuf != nullptr) g_object_unref(pixbuf);
  }
  g_object_unref(pango_);
}

// Turns a CSS font into a heap object whose address is the handle. resolveFontFace may change both
// family and weight: "FiraSansCondensed" at 600 becomes the semi-bold family at 600. The caller
// owns the handle and gives it back through delete_font. The metrics reported through fm are the
// ones draw_text later places its baseline with, so the two must stay in step.
litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
  FontFace face = resolveFontFace(firstFamily(faceName), weight);
  auto* font = new Font;
  font->description = pango_font_description_new();
  // Set directly, so that "Condensed" in the name is not read as a stretch.
  std::string families = face.family + "," + kFallbackFontFamily;
  pango_font_description_set_family(font->description, families.c_str());
  pango_font_description_set_weight(font->description, static_cast<PangoWeight>(face.weight));
  pango_font_description_set_style(font->description, italic == litehtml::fontStyleItalic
                                                          ? PANGO_STYLE_ITALIC
                                                          : PANGO_STYLE_NORMAL);
  // An absolute size is in device units, not points, so the resolution does not scale it again:
  // 16px is passed as 16 * 1024 Pango units.
  pango_font_description_set_absolute_size(font->description, size * PANGO_SCALE);
  font->underline = (decoration & litehtml::font_decoration_underline) != 0;
  font->strike = (decoration & litehtml::font_decoration_linethrough) != 0;

  PangoFontMetrics* metrics = pango_context_get_metrics(pango_, font->description, nullptr);
  // Rounded up, so that a line box made of whole pixels is not lower than the face's own ascent
  // and descent.
  font->ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
  font->descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
  // Pango counts upwards from the baseline and gives a negative value for a line below it.
  // Negating turns -2 pixels into an offset of 2 downwards, as Cairo's y axis runs.
  font->underlinePosition = -PANGO_PIXELS(pango_font_metrics_get_underline_position(metrics));
  font->underlineThickness =
      std::max(1, PANGO_PIXELS(pango_font_metrics_get_underline_thickness(metrics)));
  font->strikePosition = PANGO_PIXELS(pango_font_metrics_get_strikethrough_position(metrics));
  pango_font_metrics_unref(metrics);

  if (fm != nullptr) {
    fm->ascent = font->ascent;
    fm->descent = font->descent;
    fm->height = font->ascent + font->descent;
    // The x-height is measured on the ink of a real "x" in this font; if that leaves no ink, half
    // the ascent stands in, so the value does not become zero for an ordinary font.
    PangoLayout* x = layoutFor(*font, "x");
    PangoRectangle ink;
    pango_layout_get_pixel_extents(x, &ink, nullptr);
    g_object_unref(x);
    fm->x_height = ink.height > 0 ? ink.height : font->ascent / 2;
    // Has litehtml draw the spaces too when a line runs through the text; otherwise underlines and
    // strikes would break between words.
    fm->draw_spaces = font->underline || font->strike;
  }
  return reinterpret_cast<litehtml::uint_ptr>(font);
}

void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  if (font == nullptr) return;
  pango_font_description_free(font->description);
  delete font;
}

// The caller owns the layout and must unref it. All layouts share pango_, so measuring and drawing
// start from the same font map and resolution.
PangoLayout* HtmlContainer::layoutFor(const Font& font, const char* text) const {
  PangoLayout* layout = pango_layout_new(pango_);
  pango_layout_set_font_description(layout, font.description);
  pango_layout_set_text(layout, text, -1);
  return layout;
}

// Rounds up to whole pixels: a text 41.2 pixels wide reports 42, so its box is not narrower than
// the text. A missing font or text has no width.
int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
  auto* font = reinterpret_cast<Font*>(hFont);
  if (font == nullptr || text == nullptr) return 0;
  PangoLayout* layout = layoutFor(*font, text);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return PANGO_PIXELS_CEIL(logical.width);
}

// Saves the Cairo state and applies all clips in force. Each cairo_clip intersects with the one
// before, so nested boxes can only narrow the area. Each caller must end with cairo_restore, or
// the clips would stay on for whatever is drawn next.
void HtmlContainer::beginClip(cairo_t* cr) const {
  cairo_save(cr);
  for (const litehtml::position& clip : clips_) {
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
  }
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr hFont, litehtml::web_color color,
                              const litehtml::position& pos) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  auto* font = reinterpret_cast<Font*>(hFont);
  if (cr == nullptr || font == nullptr || text == nullptr) return;
  // Noted before clipping, so a piece is recorded even if a clip hides it.
  if (recording_) runs_.push_back({pos, text});
  beginClip(cr);
  PangoLayout* layout = layoutFor(*font, text);
  pango_cairo_update_layout(cr, layout);
  // Keep the font map's resolution that the text was measured with.
  pango_cairo_context_set_resolution(pango_layout_get_context(layout), kDpi);
  pango_layout_context_changed(layout);
  setColor(cr, color);
  int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
  // Aligns baselines rather than tops. If a fallback glyph makes this layout's baseline 17 while
  // the font's ascent is 15, the layout starts 2 pixels above pos.y and the text still sits on the
  // line's common baseline at pos.y + 15.
  int top = pos.y + font->ascent - baseline;
  cairo_move_to(cr, pos.x, top);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  int width = pos.width;
  if (font->underline) {
    cairo_rectangle(cr, pos.x, pos.y + font->ascent + font->underlinePosition, width,
                    font->underlineThickness);
    cairo_fill(cr);
  }
  if (font->strike) {
    cairo_rectangle(cr, pos.x, pos.y + font->ascent - font->strikePosition, width,
                    font->underlineThickness);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Bullets are drawn as shapes filling the marker box. Every style without a case of its own is
// drawn as a decimal number with a dot.
void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& m) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  if (cr == nullptr) return;
  beginClip(cr);
  setColor(cr, m.color);
  const double cx = m.pos.x + m.pos.width / 2.0;
  const double cy = m.pos.y + m.pos.height / 2.0;
  const double r = std::min(m.pos.width, m.pos.height) / 2.0;
  switch (m.marker_type) {
    case litehtml::list_style_type_none:
      break;
    case litehtml::list_style_type_circle:
      cairo_set_line_width(cr, 1);
      // The path runs half a pixel inside the edge, so the 1-pixel stroke stays within the box: a
      // box 6 wide has r = 3, a path at 2.5 and an outer edge at 3. The lower bound keeps the
      // radius positive in tiny boxes.
      cairo_arc(cr, cx, cy, std::max(0.5, r - 0.5), 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case litehtml::list_style_type_square:
      cairo_rectangle(cr, m.pos.x, m.pos.y, m.pos.width, m.pos.height);
      cairo_fill(cr);
      break;
    case litehtml::list_style_type_disc:
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    default: {
      auto* font = reinterpret_cast<Font*>(m.font);
      // Leaves the switch instead of returning, so that the cairo_restore below still runs.
      if (font == nullptr) break;
      std::string label = std::to_string(m.index) + ".";
      PangoLayout* layout = layoutFor(*font, label.c_str());
      pango_cairo_update_layout(cr, layout);
      PangoRectangle logical;
      pango_layout_get_pixel_extents(layout, nullptr, &logical);
      int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout));
      // The number is right-aligned in its box and stands on the box's bottom edge. With a box at
      // x 10, 12 wide, a label of 14 starts at 8: long numbers grow to the left, away from the
      // item's text.
      cairo_move_to(cr, m.pos.x + m.pos.width - logical.width, m.pos.y + m.pos.height - baseline);
      pango_cairo_show_layout(cr, layout);
      g_object_unref(layout);
      break;
    }
  }
  cairo_restore(cr);
}

// Loads each source once and keeps the result under the exact string the text used, which is also
// the key for get_image_size and draw_background. A failure is stored as null, so it is neither
// tried nor listed as refused again. A broken data URL has a scheme and so lands among the refused
// ones, as do sources beginning with "//".
void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t*, bool) {
  if (src == nullptr) return;
  std::string source = src;
  if (images_.count(source) != 0) return;
  GdkPixbuf* pixbuf = nullptr;
  std::string mime, bytes;
  if (decodeDataUrl(source, mime, bytes)) {
    pixbuf = pixbufFromBytes(bytes);
  } else if (!hasScheme(source) && source.rfind("//", 0) != 0) {
    // Anything without a scheme names an asset; no other place is ever read.
    std::string file = assetPath(source);
    if (!file.empty()) pixbuf = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
  } else {
    refused_.push_back(source);
  }
  images_[source] = pixbuf;
}

// Answers 0 by 0 for a picture that is unknown or failed to load.
void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t*,
                                   litehtml::size& sz) {
  sz.width = 0;
  sz.height = 0;
  if (src == nullptr) return;
  auto it = images_.find(src);
  if (it == images_.end() || it->second == nullptr) return;
  sz.width = gdk_pixbuf_get_width(it->second);
  sz.height = gdk_pixbuf_get_height(it->second);
}

// Paints the colour first and the picture over it, both limited to the clip box. The picture is
// drawn once at its position and is not repeated.
void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  if (cr == nullptr) return;
  beginClip(cr);
  cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
  cairo_clip(cr);
  if (bg.color.alpha > 0) {
    setColor(cr, bg.color);
    cairo_paint(cr);
  }
  auto it = images_.find(bg.image);
  if (!bg.image.empty() && it != images_.end() && it->second != nullptr) {
    GdkPixbuf* pixbuf = it->second;
    // A size that is not positive falls back to the picture's own width or height, each on its
    // own.
    int w = bg.image_size.width > 0 ? bg.image_size.width : gdk_pixbuf_get_width(pixbuf);
    int h = bg.image_size.height > 0 ? bg.image_size.height : gdk_pixbuf_get_height(pixbuf);
    cairo_rectangle(cr, bg.position_x, bg.position_y, w, h);
    cairo_clip(cr);
    // Move before scaling, so that the position stays in page pixels. A picture 100 wide shown at
    // 200 gets a factor of 2 and is then painted from its own origin.
    cairo_translate(cr, bg.position_x, bg.position_y);
    cairo_scale(cr, static_cast<double>(w) / gdk_pixbuf_get_width(pixbuf),
                static_cast<double>(h) / gdk_pixbuf_get_height(pixbuf));
    gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    // Padding keeps the edges of a scaled-up picture from fading into transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

// Each visible side is a filled rectangle lying inside the box: with a height of 50 and a bottom
// border of 2, that border starts at 48. Left and right are painted last and so cover the corners
// where colours differ. Corner radii and line patterns are not drawn.
void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b,
                                 const litehtml::position& p, bool) {
  auto* cr = reinterpret_cast<cairo_t*>(hdc);
  if (cr == nullptr) return;
  auto visible = [](const litehtml::border& side) {
    return side.width > 0 && side.style != litehtml::border_style_none &&
           side.style != litehtml::border_style_hidden;
  };
  beginClip(cr);
  if (visible(b.top)) {
    setColor(cr, b.top.color);
    cairo_rectangle(cr, p.x, p.y, p.width, b.top.width);
    cairo_fill(cr);
  }
  if (visible(b.bottom)) {
    setColor(cr, b.bottom.color);
    cairo_rectangle(cr, p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width);
    cairo_fill(cr);
  }
  if (visible(b.left)) {
    setColor(cr, b.left.color);
    cairo_rectangle(cr, p.x, p.y, b.left.width, p.height);
    cairo_fill(cr);
  }
  if (visible(b.right)) {
    setColor(cr, b.right.color);
    cairo_rectangle(cr, p.x + p.width - b.right.width, p.y, b.right.width, p.height);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Case is changed by Unicode rules, so the text may change in length. Capitalising touches only
// the first character of the text passed in.
void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
  char* changed = nullptr;
  if (tt == litehtml::text_transform_uppercase) changed = g_utf8_strup(text.c_str(), -1);
  if (tt == litehtml::text_transform_lowercase) changed = g_utf8_strdown(text.c_str(), -1);
  if (tt == litehtml::text_transform_capitalize && !text.empty()) {
    gunichar first = g_unichar_totitle(g_utf8_get_char(text.c_str()));
    // g_unichar_to_utf8 writes up to 6 bytes and no terminator; the zeroed buffer supplies it.
    char buffer[8] = {};
    g_unichar_to_utf8(first, buffer);
    text = std::string(buffer) + g_utf8_next_char(text.c_str());
  }
  if (changed != nullptr) {
    text = changed;
    g_free(changed);
  }
}

// Reports the size last given to setViewport, so that has to be set before a document is rendered.
void HtmlContainer::get_client_rect(litehtml::position& client) const {
  client.x = 0;
  client.y = 0;
  client.width = viewportWidth_;
  client.height = viewportHeight_;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
  media.type = litehtml::media_type_screen;
  media.width = viewportWidth_;
  media.height = viewportHeight_;
  media.device_width = viewportWidth_;
  media.device_height = viewportHeight_;
  // Media queries see a colour screen with 8 bits per channel; monochrome 0 means that it is not a
  // monochrome one.
  media.color = 8;
  media.monochrome = 0;
  media.color_index = 256;
  media.resolution = 96;
}

}  // namespace mensalo::ui
