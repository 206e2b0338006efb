/*
 * Checks how a dish description becomes plain text, styled spans and decoded pictures. A
 * description read from JSON goes with a reader context and a background colour into toSpanList,
 * which picks German text or translation, sizes and colours; toPangoText then joins the spans for
 * display. Sizes are compared as fractions of the context's font size or measured letter height.
 * Pictures are generated with GdkPixbuf, so the decoder can be tested against exact dimensions,
 * damaged headers and size limits.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "src/extensions/base64.h"
#include "src/models/dish_text_spans.h"
#include "tests/models/json_text.h"

namespace mensalo {
namespace {

using test::parse;

// A null language leaves the locale unset, which is a case of its own, not an empty language. The
// font size of 20 is the base for the fixed sizes expected below, so changing it changes those
// too.
DishTextContext readerIn(const char* language) {
  DishTextContext context;
  if (language != nullptr) context.locale = Locale{language, "", ""};
  context.defaultTextStyle.fontSize = 20;
  context.defaultTextStyle.color = Rgba{0, 0, 0, 255};
  return context;
}

const Rgba kWhite{255, 255, 255, 255};

// Reduces spans to something comparable at a glance; icons get a marker, so their place in the
// order still shows.
std::vector<std::string> texts(const std::vector<DishSpan>& spans) {
  std::vector<std::string> out;
  for (const auto& s : spans)
    out.push_back(s.kind == DishSpanKind::icon ? "[icon]" : s.text);
  return out;
}

// A 2x2 PNG, made here so the fixture needs no file.
std::string pngDataUrl() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 2);
  gdk_pixbuf_fill(pixbuf, 0xff0000ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr);
  // The bytes are copied before g_free, because the buffer belongs to the caller and the returned
  // text must outlive it.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return "data:image/png;base64," + base64Encode(bytes);
}

// Side lists and translations are lenient: the string among the component allergens, the number
// for "fr" and the string for "it" are skipped. The main textSections are strict, and a bad entry
// there rejects the whole description.
TEST(DishDescriptionTest, ReadingRules) {
  auto d = DishDescription::fromMap(parse(R"({
    "textSections":[{"text":"Nudeln","sourceIndex":1}],
    "componentAllergens":[{"name":"Sauce"},"x"],
    "translations":{"en":" Pasta ","fr":5},
    "translatedTextSections":{"es":[{"text":"Pasta"},"x"],"it":"no"}})"));
  EXPECT_EQ(d.textSections.size(), 1u);
  EXPECT_EQ(d.componentAllergens.size(), 1u);
  EXPECT_EQ(d.translations.size(), 1u);
  EXPECT_EQ(d.translatedTextSections.size(), 1u);
  EXPECT_EQ(d.translatedTextSections["es"].size(), 1u);
  for (const char* bad : {R"({"textSections":["x"]})", R"({"textSections":[{"color":"red"}]})",
                          R"({"textSections":[{"sourceIndex":1.5}]})", R"({"allergens":{}})",
                          R"({"componentAllergens":"x"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(DishDescription::fromMap(parse(bad)), TypeError);
  }
}

TEST(DishDescriptionTest, PlainTextAndTranslations) {
  auto d = DishDescription::fromMap(parse(R"({
    "textSections":[{"text":"Nudeln"},{"text":"A","superscript":true},{"text":"mit Sauce"}],
    "translations":{"de":"Doppelt","en":"  Pasta  "},
    "translatedTextSections":{"fr":[{"text":"Pâtes "},{"text":"A","superscript":true},{"text":"à la"},{"text":" sauce"}]}})"));
  // Sections are joined with a space, superscripts included.
  EXPECT_EQ(d.plainText(), "Nudeln A mit Sauce");
  // German is the source language, so the "de" entry is ignored even though it exists.
  EXPECT_FALSE(d.translationFor("de"));
  EXPECT_EQ(d.accessibleText("de"), "Nudeln A mit Sauce");
  EXPECT_EQ(d.accessibleText("en"), "Pasta");
  // Translated sections leave out the superscript "A" and never double a space: "Pâtes ", "à la"
  // and " sauce" join with single ones.
  EXPECT_EQ(d.translationFor("fr"), "Pâtes à la sauce");
  EXPECT_FALSE(d.translationFor("es"));
  EXPECT_EQ(accessibleText(d, readerIn(nullptr)), "Nudeln A mit Sauce");
}

TEST(DishTextSpansTest, GermanReaderSeesNoTranslation) {
  auto d = DishDescription::fromMap(
      parse(R"({"textSections":[{"text":"Nudeln"}],"translations":{"de":"x","en":"Pasta"}})"));
  // The cast is needed because the list would otherwise mix a string pointer with nullptr, and no
  // common element type could be deduced. A reader without a locale is treated like a German one.
  for (const char* language : {"de", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(texts(toSpanList(d, readerIn(language), kWhite)), std::vector<std::string>{"Nudeln"});
  }
}

// The empty section produces no span, and the translation is trimmed before it is added.
TEST(DishTextSpansTest, TranslationFollowsTheGermanTextUnderTheDisclaimer) {
  auto d = DishDescription::fromMap(parse(
      R"({"textSections":[{"text":"Nudeln"},{"text":""}],"translations":{"en":"  Pasta "}})"));
  auto spans = toSpanList(d, readerIn("en"), kWhite);
  EXPECT_EQ(texts(spans),
            (std::vector<std::string>{"Nudeln", "\n\n",
                                      "AI-generated translation (without guarantee)\n", "Pasta"}));
  // The spacer is 0.35 and the disclaimer 0.7 of the base size 20. The spacer also sets its own
  // line height, so the gap does not depend on the surrounding text.
  EXPECT_DOUBLE_EQ(*spans[1].style.fontSize, 7);
  EXPECT_DOUBLE_EQ(*spans[1].style.height, 1.0);
  EXPECT_DOUBLE_EQ(*spans[2].style.fontSize, 14);
  EXPECT_TRUE(spans[2].style.italic);

  auto only = toSpanList(d, readerIn("en"), kWhite, {.translationOnly = true});
  EXPECT_EQ(texts(only), std::vector<std::string>{"Pasta"});
  // Asking for the translation alone still shows the German text if there is none for the reader,
  // so the dish is never blank here.
  auto none = toSpanList(d, readerIn("fr"), kWhite, {.translationOnly = true});
  EXPECT_EQ(texts(none), std::vector<std::string>{"Nudeln"});
  // Deprecated language codes are read as their current ones.
  auto hebrew = DishDescription::fromMap(parse(R"({"translations":{"he":"x"}})"));
  EXPECT_EQ(texts(toSpanList(hebrew, readerIn("iw"), kWhite, {.translationOnly = true})),
            std::vector<std::string>{"x"});
}

// A colour that stands out enough is kept as it is. Otherwise it is replaced by white on a dark
// surface or black on a light one, slightly transparent: 0x80 on 0x70 has a ratio of only about
// 1.25 and turns white, while on 0xd0 it turns black.
TEST(DishTextSpansTest, ContrastFix) {
  const Rgba grey{0x80, 0x80, 0x80, 255};
  const Rgba darkGrey{0x70, 0x70, 0x70, 255};
  const Rgba lightGrey{0x90, 0x90, 0x90, 255};
  EXPECT_EQ(adjustContrast(Rgba{0, 0, 0, 255}, kWhite), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(adjustContrast(grey, darkGrey), (Rgba{255, 255, 255, 222}));
  EXPECT_EQ(adjustContrast(grey, Rgba{0xd0, 0xd0, 0xd0, 255}), (Rgba{0, 0, 0, 222}));
  // 21 is the largest possible ratio: (1 + 0.05) / (0 + 0.05).
  EXPECT_NEAR(contrastRatio(Rgba{0, 0, 0, 255}, kWhite), 21.0, 1e-9);
  EXPECT_EQ(Rgba::fromRgb(0x123456), (Rgba{0x12, 0x34, 0x56, 255}));

  // JSON colours are plain decimal numbers: 8421504 is 0x808080, and 255 is pure blue.
  auto d = DishDescription::fromMap(parse(
      R"({"textSections":[{"text":"a","color":8421504},{"text":"b","color":255,"bold":true}]})"));
  // The grey section on a mid-grey (dark) surface turns white.
  auto spans = toSpanList(d, readerIn("de"), lightGrey);
  EXPECT_EQ(*spans[0].style.color, (Rgba{255, 255, 255, 222}));
  EXPECT_EQ(spans[1].style.fontWeight, 700);
  // With section colours switched off, the grey is not corrected but disregarded, and the reader's
  // default black is used.
  auto plain = toSpanList(d, readerIn("de"), kWhite, {.useSectionColors = false});
  EXPECT_EQ(*plain[0].style.color, (Rgba{0, 0, 0, 255}));
}

TEST(DishTextSpansTest, SuperscriptsTooltipsAndIcons) {
  std::string icon = pngDataUrl();
  auto d = DishDescription::fromMap(Json::object(
      {{"textSections",
        Json::array(
            {Json::object({{"text", "A"}, {"superscript", true}}),
             Json::object({{"text", "Gluten"}, {"tooltip", "enthält Gluten"}}),
             Json::object({{"iconDataUrl", icon}, {"text", "vegan"}}),
             Json::object({{"iconDataUrl", icon}, {"superscript", true}, {"tooltip", "bio"}}),
             Json::object({{"iconDataUrl", "data:image/svg+xml;base64,PHN2Zz4="}}),
             Json::object({{"iconDataUrl", "%%%"}})})}}));
  auto spans = toSpanList(d, readerIn("de"), kWhite);
  // The letter height depends on the installed font, so it is measured here with the same style,
  // and the sizes below are stated as multiples of it.
  double h = measureLetterHeight(readerIn("de").defaultTextStyle);
  ASSERT_GT(h, 0);
  // Asserted before indexing; the checks below rely on these four positions.
  ASSERT_EQ(spans.size(), 4u);  // the SVG and the broken icon are skipped
  EXPECT_EQ(spans[0].kind, DishSpanKind::superscript);
  EXPECT_DOUBLE_EQ(*spans[0].style.fontSize, 0.7 * h);
  // A superscript is smaller text raised by a fifth of the letter height.
  EXPECT_DOUBLE_EQ(spans[0].lift, 0.2 * h);
  EXPECT_EQ(spans[1].kind, DishSpanKind::tooltipText);
  EXPECT_EQ(spans[1].tooltip, "enthält Gluten");
  EXPECT_EQ(spans[2].kind, DishSpanKind::icon);
  EXPECT_DOUBLE_EQ(spans[2].size, h);
  EXPECT_DOUBLE_EQ(spans[2].lift, 0.4 * h);
  // The icon's text serves as its label; the next icon has none, so its tooltip is used instead.
  EXPECT_EQ(spans[2].semanticLabel, "vegan");
  ASSERT_TRUE(spans[2].image);
  // Pixels are whole, so the picture is decoded at the letter height rounded up, while the span
  // keeps the exact size.
  EXPECT_EQ(gdk_pixbuf_get_width(spans[2].image.get()), static_cast<int>(std::ceil(h)));
  // A superscript icon shrinks to 0.6 of the height but is lifted as far as an ordinary one.
  EXPECT_DOUBLE_EQ(spans[3].size, 0.6 * h);
  EXPECT_DOUBLE_EQ(spans[3].lift, 0.4 * h);
  EXPECT_EQ(spans[3].semanticLabel, "bio");

  auto pango = toPangoText(spans);
  EXPECT_EQ(pango.images.size(), 2u);
  // One tooltip belongs to the text "Gluten", the other to the last icon.
  EXPECT_EQ(pango.tooltips.size(), 2u);
  EXPECT_EQ(pango.text.substr(0, 7), "AGluten");
}

// Refusal means an empty result, not an exception: for an SVG, for a PNG signature with no picture
// behind it, and for no data at all.
TEST(DishTextSpansTest, IconsDecodeOnlyKnownImageFormats) {
  EXPECT_FALSE(decodeInlineIcon({'<', 's', 'v', 'g', '>'}, 8));
  EXPECT_FALSE(decodeInlineIcon({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}, 8));
  EXPECT_FALSE(decodeInlineIcon({}, 8));
}

// An image saved by GdkPixbuf in a format, width x height.
std::vector<std::uint8_t> encoded(const char* format, int width, int height) {
  // Created without alpha, since the same helper also writes JPEG, which stores none.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

TEST(DishTextSpansTest, PicturesAreMeasuredBeforeTheyAreDecoded) {
  for (const char* format : {"png", "jpeg"}) {
    SCOPED_TRACE(format);
    auto bytes = encoded(format, 30, 12);
    EXPECT_EQ(inlineImageSize(bytes), (std::pair{30, 12}));
    // The aspect ratio is kept for legend pictures, squares for inline icons.
    auto wide = decodeInlineImage(bytes, 16);
    ASSERT_TRUE(wide);
    // 30 x 12 scaled to a height of 16 gives 30 * 16 / 12 = 40.
    EXPECT_EQ(gdk_pixbuf_get_width(wide.get()), 40);
    EXPECT_EQ(gdk_pixbuf_get_height(wide.get()), 16);
    auto square = decodeInlineIcon(bytes, 16);
    ASSERT_TRUE(square);
    EXPECT_EQ(gdk_pixbuf_get_width(square.get()), 16);
  }
  // A header that claims a huge canvas is refused without decoding the rest.
  auto huge = encoded("png", 2, 2);
  // Bytes 16 to 19 of a PNG hold the width, highest byte first. Changing the first two turns 00 00
  // 00 02 into 00 01 00 02, which is 65536 + 2.
  huge[16] = 0x00;
  huge[17] = 0x01;  // 65538 pixels wide
  // Measuring still reports the claimed width; it is the decoders that apply the limit.
  EXPECT_EQ(inlineImageSize(huge)->first, 65538);
  EXPECT_FALSE(decodeInlineIcon(huge, 16));
  // The limit is inclusive: one pixel more is refused, the exact side length is accepted.
  EXPECT_FALSE(decodeInlineImage(encoded("png", kMaxInlineImageSide + 1, 1), 16));
  EXPECT_TRUE(decodeInlineImage(encoded("png", kMaxInlineImageSide, 1), 16));
  // Far more data than a mark needs is not even decoded from Base64.
  EXPECT_FALSE(inlineImageBytes(std::string(kMaxInlineImageBytes / 3 * 4 + 8, 'A')));
  // Four Base64 characters stand for three bytes, so the text above would decode to at least four
  // bytes over the limit; this one is far below it.
  EXPECT_TRUE(inlineImageBytes("iVBORw0KGgo="));
  EXPECT_FALSE(inlineImageSize({'G', 'I', 'F', '8'}));
}

}  // namespace
}  // namespace mensalo
