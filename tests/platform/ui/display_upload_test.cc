#include "mensalo/ui/display_upload.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/widget_tester.h"

namespace mensalo::ui {
namespace {

using test::WidgetTester;

// Rows and columns that all differ, with every level of coverage where there is alpha, so that a
// swapped channel, a lost alpha, a shifted row or a seam between two requests shows.
cairo_surface_t* uploadRamp(cairo_format_t format, int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(format, width, height);
  cairo_surface_flush(image);
  auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t a = format == CAIRO_FORMAT_ARGB32 ? (x * 7 + y) % 256 : 255;
      // Premultiplied: no colour channel above the alpha.
      const std::uint32_t r = (x * 3) % 256 * a / 255, g = (y * 5) % 256 * a / 255,
                          b = (x + y) % 256 * a / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

// What a surface paints onto an image of its size, cleared first.
cairo_surface_t* paintedFromUpload(cairo_surface_t* source, cairo_format_t format, int width,
                                   int height) {
  cairo_surface_t* image = cairo_image_surface_create(format, width, height);
  cairo_t* cr = cairo_create(image);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, source, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  return image;
}

std::string firstUploadDifference(cairo_surface_t* a, cairo_surface_t* b, bool alpha) {
  const int width = cairo_image_surface_get_width(a), height = cairo_image_surface_get_height(a);
  const std::uint32_t mask = alpha ? 0xffffffffu : 0x00ffffffu;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto at = [&](cairo_surface_t* s) {
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                      y * cairo_image_surface_get_stride(s))[x] &
               mask;
      };
      if (at(a) != at(b)) {
        char text[80];
        std::snprintf(text, sizeof text, "at %d,%d: %08x against %08x", x, y, at(a), at(b));
        return text;
      }
    }
  }
  return "";
}

struct UploadCase {
  const char* name;
  cairo_format_t format;
  int width;
  int height;
};

class DisplayUploads : public ::testing::TestWithParam<UploadCase> {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
};

// A server surface made from `image` paints its pixels; it is destroyed, and with it its pixmap,
// after which the display is still there and well.
void expectOnServerAsIn(cairo_surface_t* onServer, cairo_surface_t* image, const UploadCase& c) {
  ASSERT_NE(onServer, nullptr);
  EXPECT_EQ(cairo_surface_get_type(onServer), CAIRO_SURFACE_TYPE_XLIB);
  cairo_surface_t* back = paintedFromUpload(onServer, c.format, c.width, c.height);
  EXPECT_EQ(firstUploadDifference(image, back, c.format == CAIRO_FORMAT_ARGB32), "");
  cairo_surface_destroy(back);
  cairo_surface_destroy(onServer);
  EXPECT_FALSE(gdk_display_is_closed(gdk_display_get_default()));
}

// Sent from a worker, painted by the window's thread: the same pixels, also for a picture larger
// than one request.
TEST_P(DisplayUploads, APictureSentFromAWorkerIsWhatTheWindowPaints) {
  const UploadCase& c = GetParam();
  GdkDisplay* display = gdk_display_get_default();
  std::shared_ptr<const UploadDisplay> target = uploadDisplayOf(display);
  ASSERT_NE(target, nullptr);
  cairo_surface_t* image = uploadRamp(c.format, c.width, c.height);
  std::uint32_t pixmap = 0;
  std::thread([&] { pixmap = uploadToDisplay(*target, image); }).join();
  ASSERT_NE(pixmap, 0u);
  const bool alpha = c.format == CAIRO_FORMAT_ARGB32;
  expectOnServerAsIn(uploadedSurface(display, pixmap, c.width, c.height, alpha), image, c);
  cairo_surface_destroy(image);
  WidgetTester::pump();
}

// A server surface of the default screen, as the window's drawing code has one.
cairo_surface_t* serverSurface(cairo_content_t content) {
  return gdk_window_create_similar_surface(gdk_get_default_root_window(), content, 4, 4);
}

// Copied on the window's thread, through the toolkit's connection: the same pixels.
TEST_P(DisplayUploads, APictureCopiedOnTheWindowsThreadIsWhatTheWindowPaints) {
  const UploadCase& c = GetParam();
  const bool alpha = c.format == CAIRO_FORMAT_ARGB32;
  cairo_surface_t* onDisplay =
      serverSurface(alpha ? CAIRO_CONTENT_COLOR_ALPHA : CAIRO_CONTENT_COLOR);
  ASSERT_EQ(cairo_surface_get_type(onDisplay), CAIRO_SURFACE_TYPE_XLIB);
  cairo_surface_t* image = uploadRamp(c.format, c.width, c.height);
  expectOnServerAsIn(copyToPixmap(onDisplay, image), image, c);
  cairo_surface_destroy(image);
  cairo_surface_destroy(onDisplay);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DisplayUploads,
    ::testing::Values(UploadCase{"Opaque", CAIRO_FORMAT_RGB24, 37, 23},
                      UploadCase{"Translucent", CAIRO_FORMAT_ARGB32, 41, 19},
                      UploadCase{"OpaqueInSeveralRequests", CAIRO_FORMAT_RGB24, 640, 700},
                      UploadCase{"TranslucentInSeveralRequests", CAIRO_FORMAT_ARGB32, 700, 640}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayUpload, WhatTheServerCannotTakeAsItIsIsNotSent) {
  WidgetTester::initGtk();
  std::shared_ptr<const UploadDisplay> target = uploadDisplayOf(gdk_display_get_default());
  ASSERT_NE(target, nullptr);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 16, 16);
  EXPECT_EQ(uploadToDisplay(*target, mask), 0u);
  cairo_surface_destroy(mask);
  UploadDisplay elsewhere = *target;
  elsewhere.name = ":4711";  // no such display
  cairo_surface_t* image = uploadRamp(CAIRO_FORMAT_RGB24, 8, 8);
  EXPECT_EQ(uploadToDisplay(elsewhere, image), 0u);
  // The display of before is reached again afterwards.
  const std::uint32_t pixmap = uploadToDisplay(*target, image);
  EXPECT_NE(pixmap, 0u);
  discardUpload(*target, pixmap);
  cairo_surface_destroy(image);
}

// What cannot be copied as it is comes back as null, for the caller to paint its own way.
TEST(DisplayUpload, WhatCannotBeCopiedToAPixmapIsRefused) {
  WidgetTester::initGtk();
  cairo_surface_t* onDisplay = serverSurface(CAIRO_CONTENT_COLOR);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 16, 16);
  cairo_surface_t* image = uploadRamp(CAIRO_FORMAT_RGB24, 16, 16);
  cairo_surface_t* notOnDisplay = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
  EXPECT_EQ(copyToPixmap(onDisplay, mask), nullptr);
  EXPECT_EQ(copyToPixmap(notOnDisplay, image), nullptr);
  EXPECT_EQ(copyToPixmap(nullptr, image), nullptr);
  EXPECT_EQ(copyToPixmap(onDisplay, nullptr), nullptr);
  // A server surface is no picture to copy from.
  EXPECT_EQ(copyToPixmap(onDisplay, onDisplay), nullptr);
  cairo_surface_t* copy = copyToPixmap(onDisplay, image);
  EXPECT_NE(copy, nullptr);
  cairo_surface_destroy(copy);
  for (cairo_surface_t* s : {onDisplay, mask, image, notOnDisplay}) cairo_surface_destroy(s);
}

}  // namespace
}  // namespace mensalo::ui
