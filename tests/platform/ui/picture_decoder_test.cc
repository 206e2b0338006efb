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
  gdk_pixbuf_fill(pixbuf, 0x3080c0ff);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr));
  Bytes bytes(buffer, buffer + size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

Bytes ofText(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real PNG whose header claims another size (its pixel data stays that of the small picture).
Bytes claimingSize(Bytes png, std::uint32_t width, std::uint32_t height) {
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      png[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  };
  // Signature (8), length (4), "IHDR" (4), width and height, then the chunk's CRC at 29.
  put(16, width);
  put(20, height);
  put(29, crc32(png.data() + 12, 17));
  return png;
}

// A valid GIF of one pixel on a canvas of the given size (the canvas is the picture's size).
Bytes gifCanvas(std::uint16_t width, std::uint16_t height) {
  Bytes gif = {'G',  'I',  'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0,   0, 0xff,
               0xff, 0xff, ',', 0,   0,   0,   0, 1, 0, 1, 0,    0, 2, 1, 'D', 0, ';'};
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
  oversized.resize(kMaxPictureBytes + 1, 0);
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
    if (outside != nullptr) g_object_unref(outside);
    if (!c.decodedAsAsset) continue;
    GdkPixbuf* asset = decodePicture(c.bytes.data(), c.bytes.size(), PictureSource::asset);
    EXPECT_EQ(asset != nullptr, *c.decodedAsAsset) << c.name;
    if (asset != nullptr) g_object_unref(asset);
  }
}

TEST(PictureDecoder, ADecodeSizeScalesDownToCoverItAndNeverUp) {
  const Bytes png = saved(640, 360, "png");
  struct Size {
    std::optional<int> width, height;
    int expectedWidth, expectedHeight;
  };
  for (const Size& s : {Size{320, std::nullopt, 320, 180}, Size{std::nullopt, 90, 160, 90},
                        Size{160, 180, 320, 180}, Size{1280, std::nullopt, 640, 360},
                        Size{std::nullopt, std::nullopt, 640, 360}}) {
    GdkPixbuf* picture =
        decodePicture(png.data(), png.size(), PictureSource::outside, s.width, s.height);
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
