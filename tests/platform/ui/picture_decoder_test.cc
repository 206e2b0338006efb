/*
 * Feeds decodePicture with pictures built in memory and checks which it decodes and at what size.
 * The helpers encode real pictures, change the size in their headers, or write SVG text whose
 * references multiply. The source passed along decides how strict the decoder is: some formats
 * refused from outside are decoded as assets. A null result means refused; otherwise the test owns
 * the pixbuf and has to release it.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/ui/picture_decoder.h"

namespace mensalo::ui {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes saved(int width, int height, const char* format) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // A new pixbuf's memory is not initialised, so it is filled to give the encoder defined pixels.
  gdk_pixbuf_fill(pixbuf, 0x3080c0ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr));
  // Copied before the buffer is freed. If saving fails, the buffer is null and the size 0, which
  // gives empty bytes beside the reported failure.
  Bytes bytes(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

Bytes ofText(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// The checksum PNG chunks carry, worked out bit by bit: it starts with all bits set and is
// inverted at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0 - (crc & 1) is all ones if the lowest bit is set and 0 if not, so the constant is mixed in
    // for a set bit only, without a branch.
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real PNG whose header claims another size (its pixel data stays that of the small picture).
Bytes claimingSize(Bytes png, std::uint32_t width, std::uint32_t height) {
  // Writes the highest byte first, as PNG does: 10000 is 0x2710 and becomes 00 00 27 10.
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  // Signature (8), length (4), "IHDR" (4), width and height, then the chunk's CRC at 29.
  put(16, width);
  put(20, height);
  // Covers the chunk's type and its 13 bytes of data, 17 from offset 12, so it must come after
  // both sizes are written. With the old checksum the picture could be refused as damaged, and the
  // test would say nothing about its size.
  put(29, crc32(png.data() + 12, 17));
  return png;
}

// A valid GIF of one pixel on a canvas of the given size (the canvas is the picture's size).
Bytes gifCanvas(std::uint16_t width, std::uint16_t height) {
  Bytes gif = {'G',  'I',  'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0,   0, 0xff,
               0xff, 0xff, ',', 0,   0,   0,   0, 1, 0, 1, 0,    0, 2, 1, 'D', 0, ';'};
  // GIF stores the low byte first: 4000 is 0x0FA0 and becomes A0 0F. The image on the canvas keeps
  // its one pixel, so the file stays tiny whatever size it claims.
  gif[6] = width & 0xff;
  gif[7] = width >> 8;
  gif[8] = height & 0xff;
  gif[9] = height >> 8;
  return gif;
}

struct Case {
  const char* name;
  Bytes bytes;
  bool decodedFromOutside;
  // Our own assets are not checked (none: not tried).
  std::optional<bool> decodedAsAsset;
};

TEST(PictureDecoder, OnlyTheBackendsFormatsWithinTheLimitsAreDecodedFromOutside) {
  const Bytes png = saved(64, 32, "png");
  Bytes oversized = png;
  // A whole PNG followed by zeros, one byte over the limit, so its length alone is the reason to
  // refuse it.
  oversized.resize(kMaxPictureBytes + 1, 0);
  // The pixel counts are 12 million for the accepted GIF canvas, 48 million for the refused one
  // and 100 million for the first PNG header. With the largest sides, a product kept in 32 bits
  // would wrap around to 1 and look small. The truncated PNG keeps its signature and full header,
  // 33 bytes, and breaks off after 7 more, so it is the pixel data that is missing.
  const Case cases[] = {
      {"png", png, true, true},
      {"jpeg", saved(64, 32, "jpeg"), true, true},
      {"gif", gifCanvas(1, 1), true, true},
      // The same picture on a canvas within the pixel limit and on one beyond it.
      {"gif of 4000 x 3000", gifCanvas(4000, 3000), true, std::nullopt},
      {"gif of 8000 x 6000", gifCanvas(8000, 6000), false, std::nullopt},
      {"svg",
       ofText("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
              "width=\"24\" height=\"24\"><rect width=\"24\" height=\"24\"/></svg>"),
       true, true},
      {"bmp", saved(64, 32, "bmp"), false, true},
      {"ico", saved(32, 32, "ico"), false, true},
      {"xpm", ofText("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n"),
       false, true},
      {"header over the pixel limit", claimingSize(png, 10000, 10000), false, std::nullopt},
      {"header of the largest sides", claimingSize(png, 0xffffffff, 0xffffffff), false,
       std::nullopt},
      {"bytes over the limit", oversized, false, std::nullopt},
      {"truncated png", Bytes(png.begin(), png.begin() + 40), false, false},
      {"text", ofText("no picture at all"), false, false},
  };
  for (const Case& c : cases) {
    GdkPixbuf* outside = decodePicture(c.bytes.data(), c.bytes.size(), PictureSource::outside);
    EXPECT_EQ(outside != nullptr, c.decodedFromOutside) << c.name;
    // Released even where a refusal was expected, since the check above does not end the loop.
    if (outside != nullptr) g_object_unref(outside);
    if (!c.decodedAsAsset) continue;
    GdkPixbuf* asset = decodePicture(c.bytes.data(), c.bytes.size(), PictureSource::asset);
    EXPECT_EQ(asset != nullptr, *c.decodedAsAsset) << c.name;
    if (asset != nullptr) g_object_unref(asset);
  }
}

// Levels of ten <use> elements each drawing the level below: ten to the levels rectangles.
std::string useLevels(int levels) {
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"16\" height=\"16\"><defs><rect id=\"a0\" width=\"1\" height=\"1\"/>";
  // The text grows by ten uses a level while the drawing grows tenfold: six levels are 60 uses and
  // a million rectangles. The groups stand inside defs and draw nothing until the last use names
  // the top one.
  for (int i = 1; i <= levels; ++i) {
    svg += "<g id=\"a" + std::to_string(i) + "\">";
    for (int k = 0; k < 10; ++k)
      svg += "<use xlink:href=\"#a" + std::to_string(i - 1) + "\"/>";
    svg += "</g>";
  }
  return svg + "</defs><use href=\"#a" + std::to_string(levels) + "\"/></svg>";
}

TEST(PictureDecoder, SvgFromOutsideMayDrawOnlySoManyElementsThroughItsReferences) {
  // 21000 elements written out, without any reference. They must be decoded, as it is the
  // multiplying through references that is bounded.
  std::string plain = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">";
  for (int i = 0; i < 21000; ++i)
    plain += "<rect x=\"" + std::to_string(i % 64) + "\" width=\"1\" height=\"1\"/>";
  plain += "</svg>";
  // Each entity holds ten of the one before: b gives 10 rectangles, c 100, and f 100000, so the
  // three at the end stand for 300000.
  const std::string entities =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"<rect width='1' height='1'/>\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">&f;&f;&f;</svg>";
  // An entity that holds a plain string, used once; a document type alone must not lead to
  // refusal.
  const std::string namespaceEntity =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">]>"
      "<svg xmlns=\"&ns_svg;\" width=\"16\" height=\"16\"><rect width=\"16\" "
      "height=\"16\"/></svg>";
  // The entity's content would come from a local file.
  const std::string external =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><text>&x;</text>"
      "</svg>";
  // Blanks and quotes inside url() must not hide the reference to the gradient, which is in the
  // same document.
  const std::string filters =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"><defs>"
      "<linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient></defs>"
      "<rect width=\"16\" height=\"16\" style=\"fill: url( '#g' )\"/></svg>";
  struct SvgCase {
    const char* name;
    std::string svg;
    bool decoded;
  } cases[] = {
      {"a few uses", useLevels(2), true},  // 100 rectangles through 20 uses
      {"six levels of uses", useLevels(6), false},
      {"eight levels of uses", useLevels(8), false},
      {"many plain elements", plain, true},
      {"nested entities", entities, false},
      {"a namespace entity", namespaceEntity, true},
      {"an external entity", external, false},
      {"a gradient by url()", filters, true},
  };
  for (const SvgCase& c : cases) {
    const Bytes bytes = ofText(c.svg);
    // Asks for 16 x 16, so the larger drawing of plain elements is scaled down as well.
    GdkPixbuf* picture = decodePicture(bytes.data(), bytes.size(), PictureSource::outside, 16, 16);
    EXPECT_EQ(picture != nullptr, c.decoded) << c.name;
    if (picture != nullptr) g_object_unref(picture);
  }
}

TEST(PictureDecoder, ADecodeSizeScalesDownToCoverItAndNeverUp) {
  const Bytes png = saved(640, 360, "png");
  struct Size {
    std::optional<int> width, height;
    int expectedWidth, expectedHeight;
  };
  // The larger of the two ratios counts, and never more than 1. For 160 x 180 the ratios are 0.25
  // and 0.5, so 640 x 360 becomes 320 x 180 and covers both sides. A width of 1280 would mean
  // doubling, so the picture keeps its size.
  for (const Size& s : {Size{320, std::nullopt, 320, 180}, Size{std::nullopt, 90, 160, 90},
                        Size{160, 180, 320, 180}, Size{1280, std::nullopt, 640, 360},
                        Size{std::nullopt, std::nullopt, 640, 360}}) {
    GdkPixbuf* picture =
        decodePicture(png.data(), png.size(), PictureSource::outside, s.width, s.height);
    // Ends the test on null, as the lines below read the picture.
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(picture), s.expectedWidth);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), s.expectedHeight);
    // The caller holds the only reference.
    EXPECT_EQ(G_OBJECT(picture)->ref_count, 1u);
    g_object_unref(picture);
  }
}

}  // namespace
}  // namespace mensalo::ui
