#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/extensions/color_contrast.h"
#include "src/extensions/platform_locales.h"
#include "src/models/dish_description.h"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _PangoAttrList PangoAttrList;

namespace mensalo {

class AppLocalizations;

// What a dish text is drawn with; unset members fall back as the renderer says.
struct DishTextStyle {
  std::optional<Rgba> color;
  // Logical pixels.
  std::optional<double> fontSize;
  std::optional<int> fontWeight;
  // Line height as a multiple of the font size.
  std::optional<double> height;
  bool italic = false;
  std::string fontFamily;
};

// Where a dish text is shown: the reader's locale, the default text style and the catalogue.
struct DishTextContext {
  std::optional<Locale> locale;
  DishTextStyle defaultTextStyle;
  const AppLocalizations* localizations = nullptr;
  // Icons are decoded at their shown size times this.
  double devicePixelRatio = 1;
};

enum class DishSpanKind {
  text,
  // Embedded at the bottom of the line and lifted: a superscript run.
  superscript,
  // Embedded: a run that shows its tooltip on hover and hides it on a tap.
  tooltipText,
  // Embedded: a square inline image, lifted.
  icon,
};

struct DishSpan {
  DishSpanKind kind = DishSpanKind::text;
  std::string text;
  DishTextStyle style;
  std::shared_ptr<GdkPixbuf> image;
  // Height of an icon, in logical pixels; its width too unless `width` is set.
  double size = 0;
  double width = 0;
  // How far the element is moved up, in logical pixels.
  double lift = 0;
  std::string tooltip;
  std::string semanticLabel;
};

struct DishSpanOptions {
  std::optional<DishTextStyle> baseStyle{};
  bool translationOnly = false;
  bool useSectionColors = true;
};

// The reader's language ("de" without a locale), deprecated codes replaced ("iw" gives "he").
std::string dishTextLanguage(const DishTextContext& context);

std::string accessibleText(const DishDescription& description, const DishTextContext& context);

// The runs to display: the German sections, and for other readers the translation under a note
// that it was machine-translated. Never fails.
std::vector<DishSpan> toSpanList(const DishDescription& description, const DishTextContext& context,
                                 const Rgba& surface, const DishSpanOptions& options = {});

// Height of the letter "N" laid out in the style.
double measureLetterHeight(const DishTextStyle& style);

// Inline pictures come with the backend's texts: a mark is a few hundred bytes, so anything far
// larger, or whose header claims a huge canvas, is refused before it is decoded.
inline constexpr std::size_t kMaxInlineImageBytes = 256 * 1024;
inline constexpr int kMaxInlineImageSide = 2048;

// Width and height from the header of a PNG, JPEG, GIF or WebP image; nothing for other data.
std::optional<std::pair<int, int>> inlineImageSize(const std::vector<std::uint8_t>& bytes);

// Decodes a PNG, JPEG, GIF or WebP image (told by its first bytes) to a square of side pixels;
// nothing for any other data, data beyond the limits above or a failed decode.
std::shared_ptr<GdkPixbuf> decodeInlineIcon(const std::vector<std::uint8_t>& bytes, int side);
// The same, keeping the picture's aspect ratio: height pixels high.
std::shared_ptr<GdkPixbuf> decodeInlineImage(const std::vector<std::uint8_t>& bytes, int height);
// The Base64 text of a data URL (see TextSection::iconData) decoded under the same limits.
std::optional<std::vector<std::uint8_t>> inlineImageBytes(const std::string& base64);

// The spans as one text with Pango attributes: icons stand as U+FFFC with a shape attribute,
// tooltips as byte ranges.
struct PangoDishText {
  struct Image {
    std::size_t byteIndex;
    std::shared_ptr<GdkPixbuf> image;
    double size;
  };
  struct Tooltip {
    std::size_t start;
    std::size_t end;
    std::string text;
  };
  std::string text;
  std::shared_ptr<PangoAttrList> attributes;
  std::vector<Image> images;
  std::vector<Tooltip> tooltips;
};
PangoDishText toPangoText(const std::vector<DishSpan>& spans);

}  // namespace mensalo
