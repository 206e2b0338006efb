/*
 * Turns a dish description into styled runs, and those into one Pango text. toSpanList picks the
 * reader's language, has Renderer turn sections into runs and puts the translation below the
 * German. Icon sections take a side path: the Base64 is decoded, the image header is checked
 * against the limits, then GdkPixbuf decodes and scales the picture. The height from
 * measureLetterHeight sets the size and lift of icons and superscripts; its cache is shared
 * between calls under a mutex. toPangoText works from the finished runs alone.
 */
#include "src/models/dish_text_spans.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "src/extensions/base64.h"
#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

constexpr const char* kDisclaimerFallback = "AI-generated translation (without guarantee)";
constexpr double kDefaultFontSize = 14;
const Rgba kBlack{0, 0, 0, 255};

// Holds what stays the same for one dish text. base and surface are references, so a Renderer must
// not outlive the style and colour it was built from; toSpanList keeps it local.
struct Renderer {
  const DishTextStyle& base;
  Rgba baseColor;
  double letterHeight;
  const Rgba& surface;
  bool useSectionColors;
  double devicePixelRatio;

  void render(const std::vector<TextSection>& sections, std::vector<DishSpan>& out) const {
    for (const auto& section : sections) {
      if (section.isIcon()) {
        renderIcon(section, out);
        continue;
      }
      const std::string text = section.text.value_or("");
      if (text.empty()) continue;
      // A section's own colour counts only when the caller allows it. The base colour goes through
      // adjustContrast as well.
      Rgba color = useSectionColors && section.color ? Rgba::fromRgb(*section.color) : baseColor;
      DishTextStyle style = base;
      style.color = adjustContrast(color, surface);
      if (section.bold.value_or(false)) style.fontWeight = 700;
      DishSpan span;
      span.text = text;
      span.style = style;
      // Superscript is tested first, so such a run carries no tooltip. A letter height of 20 gives
      // font size 14 and a lift of 4.
      if (section.superscript.value_or(false)) {
        span.kind = DishSpanKind::superscript;
        span.style.fontSize = 0.7 * letterHeight;
        span.lift = 0.2 * letterHeight;
      } else if (section.tooltip && !section.tooltip->empty()) {
        span.kind = DishSpanKind::tooltipText;
        span.tooltip = *section.tooltip;
      }
      out.push_back(std::move(span));
    }
  }

  // A letter height of 20 at a device pixel ratio of 2 gives an icon 20 logical pixels high,
  // decoded to 40 pixels; a superscript icon gets 12 and 24. If decoding fails, no span is added
  // and the text simply runs on.
  void renderIcon(const TextSection& section, std::vector<DishSpan>& out) const {
    double size = letterHeight * (section.superscript.value_or(false) ? 0.6 : 1.0);
    auto bytes = inlineImageBytes(section.iconData());
    if (!bytes) return;
    auto image =
        decodeInlineIcon(*bytes, std::max(1, static_cast<int>(std::ceil(size * devicePixelRatio))));
    if (!image) return;
    DishSpan span;
    span.kind = DishSpanKind::icon;
    span.image = std::move(image);
    span.size = size;
    span.lift = 0.4 * letterHeight;
    span.tooltip = section.tooltip.value_or("");
    span.semanticLabel = !span.tooltip.empty() ? span.tooltip : section.text.value_or("");
    out.push_back(std::move(span));
  }
};

// The names serve twice: inlineImageSize picks its header parser by them, and decodeScaled passes
// them to GdkPixbuf as the loader type.
const char* imageType(const std::vector<std::uint8_t>& b) {
  auto starts = [&](const char* magic, std::size_t n, std::size_t at = 0) {
    return b.size() >= at + n && std::memcmp(b.data() + at, magic, n) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (starts("\xff\xd8\xff", 3)) return "jpeg";
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return "gif";
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return "webp";
  return nullptr;
}

}  // namespace

// An empty language code counts as no locale. "de" has no translation, so toSpanList then ends
// after the German sections.
std::string dishTextLanguage(const DishTextContext& context) {
  if (!context.locale || context.locale->languageCode.empty()) return "de";
  static const std::map<std::string, std::string> kReplaced = {
      {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}};
  auto it = kReplaced.find(context.locale->languageCode);
  return it == kReplaced.end() ? context.locale->languageCode : it->second;
}

std::string accessibleText(const DishDescription& description, const DishTextContext& context) {
  return description.accessibleText(dishTextLanguage(context));
}

namespace {

// Header fields of up to four bytes; a value beyond int range reads as the largest int.
int bigEndian(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  // Sixty-four bits hold four bytes without overflow: 01 2C gives 300, and FF FF FF FF becomes the
  // largest int, which decodeScaled refuses as too large a side. The caller must make sure that at
  // + n lies within the data.
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i)
    v = (v << 8) | b[at + i];
  return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX));
}

int littleEndian(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = (v << 8) | b[at + i];
  return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX));
}

// Walks the segments after the two-byte start marker until it meets a frame header. The loop
// condition keeps the furthest read, at + 8, inside the data, so a truncated file gives nothing.
std::optional<std::pair<int, int>> jpegSize(const std::vector<std::uint8_t>& b) {
  std::size_t at = 2;
  while (at + 9 < b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    // Start-of-frame markers carry the size; C4, C8 and CC share their range but do not.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      // The frame header holds the height before the width: 00 64 01 2C gives 300 wide by 100
      // high.
      return std::pair{bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
    }
    // The length counts its own two bytes but not the marker's, so 16 moves on by 18. Even a
    // length of 0 moves on by 2, so the loop ends.
    at += 2 + static_cast<std::size_t>(bigEndian(b, at + 2, 2));
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> webpSize(const std::vector<std::uint8_t>& b) {
  // Thirty bytes cover the furthest field read below, bytes 27 to 29, so the three layouts need no
  // length checks of their own.
  if (b.size() < 30) return std::nullopt;
  auto chunk = [&](const char* tag) { return std::memcmp(b.data() + 12, tag, 4) == 0; };
  if (chunk("VP8X")) return std::pair{littleEndian(b, 24, 3) + 1, littleEndian(b, 27, 3) + 1};
  if (chunk("VP8L")) {
    // The lossless layout packs width and height, each less one, into 14 bits apiece, width
    // lowest. The top byte is widened first because shifting it by 24 could overflow a signed int.
    const std::uint32_t bits = b[21] | (b[22] << 8) | (b[23] << 16) | (std::uint32_t{b[24]} << 24);
    return std::pair{static_cast<int>(bits & 0x3FFF) + 1,
                     static_cast<int>((bits >> 14) & 0x3FFF) + 1};
  }
  // The upper two bits of both fields are a scaling hint, so the mask keeps the 14 bits of size.
  if (chunk("VP8 "))
    return std::pair{littleEndian(b, 26, 2) & 0x3FFF, littleEndian(b, 28, 2) & 0x3FFF};
  return std::nullopt;
}

// The height is also the width when square is set, whatever the picture's proportions. Byte count,
// type and header size are settled before a loader exists, so the early returns have nothing to
// release.
std::shared_ptr<GdkPixbuf> decodeScaled(const std::vector<std::uint8_t>& bytes, int height,
                                        bool square) {
  if (height <= 0 || bytes.size() > kMaxInlineImageBytes) return nullptr;
  const char* type = imageType(bytes);
  auto size = inlineImageSize(bytes);
  if (type == nullptr || !size) return nullptr;
  const auto [w, h] = *size;
  if (w <= 0 || h <= 0 || w > kMaxInlineImageSide || h > kMaxInlineImageSide) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
  if (loader == nullptr) return nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  // A loader has to be closed before its last reference goes, even after a failed write. With
  // close on the left of && it is not skipped.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  // The loader owns this pixbuf, so it is scaled into a new one before the loader is released.
  GdkPixbuf* decoded = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  GdkPixbuf* scaled = nullptr;
  if (decoded != nullptr) {
    const int dw = gdk_pixbuf_get_width(decoded), dh = gdk_pixbuf_get_height(decoded);
    // A 300 by 100 picture at height 40 becomes 120 wide. The factor 1.0 keeps the product out of
    // int arithmetic, and a very narrow picture still gets one pixel.
    const int width =
        square ? height : std::max(1, static_cast<int>(std::lround(1.0 * height * dw / dh)));
    scaled = gdk_pixbuf_scale_simple(decoded, width, height, GDK_INTERP_BILINEAR);
  }
  g_object_unref(loader);
  if (scaled == nullptr) return nullptr;
  return std::shared_ptr<GdkPixbuf>(scaled, [](GdkPixbuf* p) { g_object_unref(p); });
}

}  // namespace

std::optional<std::pair<int, int>> inlineImageSize(const std::vector<std::uint8_t>& b) {
  const char* type = imageType(b);
  if (type == nullptr) return std::nullopt;
  const std::string kind = type;
  if (kind == "png") {
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    return std::pair{bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
  }
  if (kind == "gif") {
    if (b.size() < 10) return std::nullopt;
    return std::pair{littleEndian(b, 6, 2), littleEndian(b, 8, 2)};
  }
  if (kind == "jpeg") return jpegSize(b);
  return webpSize(b);
}

// Checking the text length refuses oversized input before memory is spent on decoding: 349,528
// characters count as 262,146 bytes, just over the limit of 262,144.
std::optional<std::vector<std::uint8_t>> inlineImageBytes(const std::string& base64) {
  // Four Base64 characters carry three bytes.
  if (base64.size() / 4 * 3 > kMaxInlineImageBytes) return std::nullopt;
  return base64Decode(base64);
}

std::shared_ptr<GdkPixbuf> decodeInlineIcon(const std::vector<std::uint8_t>& bytes, int side) {
  return decodeScaled(bytes, side, true);
}

std::shared_ptr<GdkPixbuf> decodeInlineImage(const std::vector<std::uint8_t>& bytes, int height) {
  return decodeScaled(bytes, height, false);
}

double measureLetterHeight(const DishTextStyle& style) {
  // Every dish text of a page asks for the same few fonts (while the fonts installed stay).
  using Key = std::tuple<std::string, double, int, unsigned>;
  static std::mutex mutex;
  static std::map<Key, double> known;
  // Defaults are filled in first, so an unset size and an explicit 14 share an entry. The font
  // map's serial changes with its fonts, so heights measured with the old ones are no longer
  // found.
  const Key key{style.fontFamily, style.fontSize.value_or(kDefaultFontSize),
                style.fontWeight.value_or(400),
                pango_font_map_get_serial(pango_cairo_font_map_get_default())};
  {
    // The lock covers the lookup and the later store, not the measuring. Two threads may measure
    // the same font at once and then store under the same key.
    std::lock_guard lock(mutex);
    if (auto found = known.find(key); found != known.end()) return found->second;
  }
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_new();
  if (!style.fontFamily.empty()) pango_font_description_set_family(font, style.fontFamily.c_str());
  pango_font_description_set_absolute_size(font,
                                           style.fontSize.value_or(kDefaultFontSize) * PANGO_SCALE);
  pango_font_description_set_weight(font, static_cast<PangoWeight>(style.fontWeight.value_or(400)));
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "N", 1);
  PangoRectangle box;
  pango_layout_index_to_pos(layout, 0, &box);
  double height = static_cast<double>(box.height) / PANGO_SCALE;
  // When the letter's box has no height, the pixel height of the whole layout is used.
  if (height <= 0) {
    int width = 0;
    int pixels = 0;
    pango_layout_get_pixel_size(layout, &width, &pixels);
    height = pixels;
  }
  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
  std::lock_guard lock(mutex);
  known[key] = height;
  return height;
}

std::vector<DishSpan> toSpanList(const DishDescription& description, const DishTextContext& context,
                                 const Rgba& surface, const DishSpanOptions& options) {
  // The caller's style replaces the default as a whole; members it leaves unset are not filled
  // from the context.
  const DishTextStyle base = options.baseStyle.value_or(context.defaultTextStyle);
  const Rgba baseColor = base.color.value_or(kBlack);
  Renderer renderer{base,
                    baseColor,
                    measureLetterHeight(base),
                    surface,
                    options.useSectionColors,
                    context.devicePixelRatio};
  const std::string language = dishTextLanguage(context);
  const auto translation = description.translationFor(language);
  const auto* translatedSections = description.translationSectionsFor(language);

  std::vector<DishSpan> spans;
  // Translated sections are preferred because they carry colours and icons; otherwise the flat
  // text becomes one run. *translation needs no check here, since both calls come after
  // translation was found to be set.
  auto appendTranslation = [&]() {
    if (translatedSections != nullptr) {
      renderer.render(*translatedSections, spans);
    } else {
      DishSpan span;
      span.text = *translation;
      span.style = base;
      span.style.color = baseColor;
      spans.push_back(std::move(span));
    }
  };

  // Without a translation this option has no effect and the German sections are shown.
  if (options.translationOnly && translation) {
    appendTranslation();
    return spans;
  }
  renderer.render(description.textSections, spans);
  if (!translation) return spans;

  const double baseSize = base.fontSize.value_or(kDefaultFontSize);
  DishSpan gap;
  gap.text = "\n\n";
  gap.style = base;
  // Shrinks the blank line to a narrow gap: a base size of 14 gives 4.9.
  gap.style.fontSize = 0.35 * baseSize;
  gap.style.height = 1.0;
  spans.push_back(std::move(gap));

  DishSpan disclaimer;
  disclaimer.text = (context.localizations != nullptr
                         ? context.localizations->dish_description_ai_translation_disclaimer()
                         : std::string(kDisclaimerFallback)) +
                    "\n";
  disclaimer.style = base;
  disclaimer.style.fontSize = 0.7 * baseSize;
  disclaimer.style.height = 1.1;
  disclaimer.style.italic = true;
  disclaimer.style.color = baseColor;
  spans.push_back(std::move(disclaimer));

  appendTranslation();
  return spans;
}

// Pango counts attribute ranges in UTF-8 bytes, as text.size() does, so positions are taken before
// and after appending. An icon after "Reis " covers bytes 5 to 8, the end not included.
PangoDishText toPangoText(const std::vector<DishSpan>& spans) {
  PangoDishText result;
  PangoAttrList* list = pango_attr_list_new();
  // The list takes ownership of the attribute, so it is not freed here.
  auto add = [&](PangoAttribute* attribute, std::size_t start, std::size_t end) {
    attribute->start_index = static_cast<guint>(start);
    attribute->end_index = static_cast<guint>(end);
    pango_attr_list_insert(list, attribute);
  };
  for (const auto& span : spans) {
    std::size_t start = result.text.size();
    if (span.kind == DishSpanKind::icon) {
      result.text += "\xEF\xBF\xBC";  // U+FFFC, the object replacement character
      int side = static_cast<int>(std::lround(span.size * PANGO_SCALE));
      int across = span.width > 0 ? static_cast<int>(std::lround(span.width * PANGO_SCALE)) : side;
      // The box stands on the baseline and reaches up, negative y being upwards. It is both ink
      // and logical box, so the line makes room for the picture.
      PangoRectangle rect{0, -side, across, side};
      add(pango_attr_shape_new(&rect, &rect), start, result.text.size());
      add(pango_attr_rise_new(static_cast<int>(std::lround(span.lift * PANGO_SCALE))), start,
          result.text.size());
      // The picture stands in the text's own font: no font has a glyph for the character, and
      // the one the system found for it was a face loaded only to measure that empty run.
      add(pango_attr_fallback_new(FALSE), start, result.text.size());
      result.images.push_back({start, span.image, span.size});
      if (!span.tooltip.empty())
        result.tooltips.push_back({start, result.text.size(), span.tooltip});
      continue;
    }
    result.text += span.text;
    std::size_t end = result.text.size();
    const DishTextStyle& style = span.style;
    // Pango colours have 16 bits a channel: 255 * 257 is 65535, so full stays full.
    if (style.color) {
      add(pango_attr_foreground_new(style.color->r * 257, style.color->g * 257,
                                    style.color->b * 257),
          start, end);
      add(pango_attr_foreground_alpha_new(static_cast<guint16>(style.color->a * 257)), start, end);
    }
    if (style.fontSize) {
      add(pango_attr_size_new_absolute(
              static_cast<int>(std::lround(*style.fontSize * PANGO_SCALE))),
          start, end);
    }
    if (style.fontWeight)
      add(pango_attr_weight_new(static_cast<PangoWeight>(*style.fontWeight)), start, end);
    if (style.italic) add(pango_attr_style_new(PANGO_STYLE_ITALIC), start, end);
    if (!style.fontFamily.empty()) add(pango_attr_family_new(style.fontFamily.c_str()), start, end);
    if (style.height) add(pango_attr_line_height_new(*style.height), start, end);
    if (span.lift != 0) {
      add(pango_attr_rise_new(static_cast<int>(std::lround(span.lift * PANGO_SCALE))), start, end);
    }
    if (!span.tooltip.empty()) result.tooltips.push_back({start, end, span.tooltip});
  }
  // Takes over the reference from pango_attr_list_new and drops it with the last copy of the
  // result.
  result.attributes =
      std::shared_ptr<PangoAttrList>(list, [](PangoAttrList* l) { pango_attr_list_unref(l); });
  return result;
}

}  // namespace mensalo
