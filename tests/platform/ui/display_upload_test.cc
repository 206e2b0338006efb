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
  cairo_surface_t* onServer = uploadedSurface(display, pixmap, c.width, c.height, alpha);
  ASSERT_NE(onServer, nullptr);
  EXPECT_EQ(cairo_surface_get_type(onServer), CAIRO_SURFACE_TYPE_XLIB);
  cairo_surface_t* back = paintedFromUpload(onServer, c.format, c.width, c.height);
  EXPECT_EQ(firstUploadDifference(image, back, alpha), "");
  cairo_surface_destroy(back);
  cairo_surface_destroy(onServer);
  cairo_surface_destroy(image);
  // The pixmap went with its surface: the display is still there and well.
  EXPECT_FALSE(gdk_display_is_closed(display));
  WidgetTester::pump();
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

}  // namespace
}  // namespace mensalo::ui
