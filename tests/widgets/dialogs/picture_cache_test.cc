#include "src/widgets/picture_cache.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

// A picture whose rows all differ: a vertical ramp under a translucent ring, so that a cap, the
// middle row or an offset painted in the wrong place shows.
void paintRamp(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  auto ramp = Cairo::LinearGradient::create(0, 0, 0, height);
  ramp->add_color_stop_rgba(0, 0.9, 0.1, 0.2, 1);
  ramp->add_color_stop_rgba(1, 0.1, 0.3, 0.9, 0.5);
  cr->set_source(ramp);
  cr->rectangle(2, 0, width - 4, height);
  cr->fill();
  cr->set_source_rgba(1, 1, 1, 0.6);
  cr->set_line_width(2);
  cr->arc(width / 2.0, height / 2.0, height / 3.0, 0, 2 * G_PI);
  cr->stroke();
}

// Paints once onto `target` (cleared first) and reads the pixels back as an image.
Cairo::RefPtr<Cairo::ImageSurface> paintOnto(
    cairo_surface_t* target, int width, int height, int scale,
    const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  auto cr = Cairo::RefPtr<Cairo::Context>(new Cairo::Context(cairo_create(target), true));
  cr->set_operator(Cairo::OPERATOR_CLEAR);
  cr->paint();
  cr->set_operator(Cairo::OPERATOR_OVER);
  paint(cr);
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, height * scale);
  auto read = Cairo::Context::create(image);
  cairo_surface_t* source = target;
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(source, &sx, &sy);
  read->scale(sx, sy);
  read->set_source(Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(source)), 0, 0);
  read->set_operator(Cairo::OPERATOR_SOURCE);
  read->paint();
  image->flush();
  return image;
}

// The first pixel where two pictures differ by more than one step of a channel, or "".
std::string firstDifference(const Cairo::RefPtr<Cairo::ImageSurface>& a,
                            const Cairo::RefPtr<Cairo::ImageSurface>& b) {
  for (int y = 0; y < a->get_height(); ++y) {
    const auto* rowA = reinterpret_cast<const uint32_t*>(a->get_data() + y * a->get_stride());
    const auto* rowB = reinterpret_cast<const uint32_t*>(b->get_data() + y * b->get_stride());
    for (int x = 0; x < a->get_width(); ++x) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((rowA[x] >> shift) & 0xFF);
        const int cb = static_cast<int>((rowB[x] >> shift) & 0xFF);
        if (std::abs(ca - cb) > 1) {
          char text[96];
          std::snprintf(text, sizeof text, "at %d,%d: %08x against %08x", x, y, rowA[x], rowB[x]);
          return text;
        }
      }
    }
  }
  return "";
}

struct Case {
  const char* name;
  int scale;
  int boxHeight;
};

// Pictures painted onto the display server's surfaces (where the cache keeps copies on the
// server) come out as they do on an image, which is what tests and printing draw onto.
TEST(PictureCache, PicturesOnTheDisplayLookAsOnAnImage) {
  test::initComponentTests();
  Gtk::Window window;
  window.set_default_size(200, 200);
  window.show();
  GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  ASSERT_NE(gdkWindow, nullptr);
  const int width = 60, height = 120, cap = 12;
  const Case cases[] = {
      {"caps only", 1, 2 * cap + 1}, {"a long band", 1, 97}, {"twice the pixels", 2, 97}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cairo_surface_t* onServer = gdk_window_create_similar_surface(
        gdkWindow, CAIRO_CONTENT_COLOR_ALPHA, width * c.scale, height * c.scale);
    ASSERT_NE(cairo_surface_get_type(onServer), CAIRO_SURFACE_TYPE_IMAGE);
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * c.scale, height * c.scale);
    for (cairo_surface_t* target : {onServer, image})
      cairo_surface_set_device_scale(target, c.scale, c.scale);
    const std::string key = std::string("test ramp ") + c.name;
    auto paint = [&](const Cairo::RefPtr<Cairo::Context>& cr) {
      // Twice, so that the second paint takes what the first one kept.
      for (int i = 0; i < 2; ++i) {
        paintStretchedPicture(cr, key, width - 20, c.boxHeight, cap, c.scale, 10, 8,
                              [&](const Cairo::RefPtr<Cairo::Context>& pc) {
                                paintRamp(pc, width - 20, 2 * cap + 1);
                              });
        paintCachedPicture(cr, key + " plain", 16, 16, c.scale, 40, 100,
                           [](const Cairo::RefPtr<Cairo::Context>& pc) { paintRamp(pc, 16, 16); });
      }
    };
    auto fromServer = paintOnto(onServer, width, height, c.scale, paint);
    auto fromImage = paintOnto(image, width, height, c.scale, paint);
    EXPECT_EQ(firstDifference(fromServer, fromImage), "");
    // The band repeats the picture's middle row: every row between the caps is the same.
    const auto* data = fromImage->get_data();
    const int stride = fromImage->get_stride();
    const int firstBandRow = (8 + cap) * c.scale;
    const int lastBandRow = (8 + c.boxHeight - cap) * c.scale - 1;
    for (int y = firstBandRow + 1; y <= lastBandRow; ++y) {
      ASSERT_EQ(std::memcmp(data + y * stride, data + firstBandRow * stride, stride), 0)
          << "row " << y;
    }
    // Below the box nothing is painted.
    const int below = (8 + c.boxHeight) * c.scale + 1;
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(data + below * stride)[20 * c.scale], 0u);
    cairo_surface_destroy(onServer);
    cairo_surface_destroy(image);
  }
}

// A pixbuf's pixels come over as the toolkit's own conversion gives them, opaque or translucent,
// with a row padding of either, and into the process's memory even with no display.
TEST(ImageOfPixbuf, HoldsThePixelsAsTheToolkitConvertsThem) {
  test::ComponentTestInit init;
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, 7, 3);
    guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 7; ++x) {
        guint8* p = pixels + y * stride + x * channels;
        p[0] = static_cast<guint8>(37 * x + 11 * y);
        p[1] = static_cast<guint8>(255 - 29 * x);
        p[2] = static_cast<guint8>(90 * y + x);
        if (alpha) p[3] = static_cast<guint8>(x == 0 ? 0 : x == 6 ? 255 : 40 * x + 7 * y);
      }
    }
    Cairo::RefPtr<Cairo::ImageSurface> ours = imageOfPixbuf(pixbuf);
    ASSERT_TRUE(ours);
    EXPECT_EQ(ours->get_format(), alpha ? Cairo::FORMAT_ARGB32 : Cairo::FORMAT_RGB24);
    EXPECT_EQ(cairo_surface_get_device(ours->cobj()), nullptr) << "an image of the process's own";
    cairo_surface_t* theirs = gdk_cairo_surface_create_from_pixbuf(pixbuf, 1, nullptr);
    cairo_surface_flush(theirs);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 7; ++x) {
        auto at = [&](unsigned char* data, int rowStride) {
          return reinterpret_cast<const std::uint32_t*>(data + y * rowStride)[x];
        };
        std::uint32_t expected =
            at(cairo_image_surface_get_data(theirs), cairo_image_surface_get_stride(theirs));
        if (!alpha) expected |= 0xff000000u;
        EXPECT_EQ(at(ours->get_data(), ours->get_stride()) | (alpha ? 0u : 0xff000000u), expected)
            << x << "," << y;
      }
    }
    cairo_surface_destroy(theirs);
    g_object_unref(pixbuf);
  }
}

}  // namespace
}  // namespace mensalo
