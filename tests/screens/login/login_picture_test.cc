#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/ui/asset_path.h"
#include "src/screens/login/login_logo.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

constexpr int kWidth = 300;
constexpr int kHeight = 170;

// What was painted into draw, over white.
Cairo::RefPtr<Cairo::ImageSurface> overWhite(const std::function<void(cairo_t*)>& draw,
                                             int width = kWidth, int height = kHeight) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  draw(cr->cobj());
  surface->flush();
  return surface;
}

// The mean difference of the colour channels, 0 to 255.
double meanDifference(const Cairo::RefPtr<Cairo::ImageSurface>& a,
                      const Cairo::RefPtr<Cairo::ImageSurface>& b) {
  const unsigned char* pa = a->get_data();
  const unsigned char* pb = b->get_data();
  const int width = a->get_width(), height = a->get_height();
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 4; ++x) {
      if (x % 4 == 3) continue;  // alpha: opaque over white in both
      sum += std::abs(pa[y * a->get_stride() + x] - pb[y * b->get_stride() + x]);
    }
  }
  return sum / (width * height * 3.0);
}

// The asset's file scaled to width x height by another decoder and filter, over white.
Cairo::RefPtr<Cairo::ImageSurface> expectedPicture(const std::string& asset, int width = kWidth,
                                                   int height = kHeight) {
  GdkPixbuf* full = gdk_pixbuf_new_from_file(ui::assetPath(asset).c_str(), nullptr);
  EXPECT_NE(full, nullptr) << asset;
  if (full == nullptr) return overWhite([](cairo_t*) {}, width, height);
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(full, width, height, GDK_INTERP_BILINEAR);
  auto expected = overWhite(
      [&](cairo_t* cr) {
        gdk_cairo_set_source_pixbuf(cr, scaled, 0, 0);
        cairo_paint(cr);
      },
      width, height);
  g_object_unref(scaled);
  g_object_unref(full);
  return expected;
}

struct PictureCase {
  const char* name;
  const char* asset;
  bool prefetched;
  // Drawn onto the display's surface first, which takes the picture over from the process: what
  // is drawn afterwards elsewhere (the picture behind a dialog) comes from there.
  bool onDisplayFirst = false;
};

class LoginPictures : public ::testing::TestWithParam<PictureCase> {
 protected:
  test::ComponentTestInit gtk;
};

// Each case has a file of its own: the decoded pictures outlive their window by some seconds.
TEST_P(LoginPictures, DrawTheirFileScaledToTheAllocation) {
  const PictureCase& c = GetParam();
  if (c.prefetched) LoginPicture::prefetch(c.asset);
  auto* picture = Gtk::make_managed<LoginPicture>(ui::BoxFit::fill, ui::Alignment::center());
  ASSERT_TRUE(picture->setAsset(c.asset));
  GtkWindow* window = WidgetTester::showInWindow(*picture, kWidth, kHeight);
  ASSERT_EQ(picture->get_allocated_width(), kWidth);
  ASSERT_EQ(picture->get_allocated_height(), kHeight);
  if (c.onDisplayFirst) {
    cairo_surface_t* display = gdk_window_create_similar_surface(
        gtk_widget_get_window(GTK_WIDGET(window)), CAIRO_CONTENT_COLOR, kWidth, kHeight);
    ASSERT_EQ(cairo_surface_get_type(display), CAIRO_SURFACE_TYPE_XLIB);
    cairo_t* cr = cairo_create(display);
    gtk_widget_draw(GTK_WIDGET(picture->gobj()), cr);
    cairo_destroy(cr);
    cairo_surface_destroy(display);
  }
  auto drawn = overWhite([&](cairo_t* cr) { gtk_widget_draw(GTK_WIDGET(picture->gobj()), cr); });

  // Filters differ a little; swapped channels, lost transparency or a shifted picture do not.
  EXPECT_LT(meanDifference(drawn, expectedPicture(c.asset)), 3.0) << c.asset;
  gtk_widget_destroy(GTK_WIDGET(window));
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoginPictures,
    ::testing::Values(
        PictureCase{"OpaquePrefetched", "images/orv/legal_header.png", true},
        PictureCase{"TransparentPrefetched", "images/plattora/login_logo.png", true},
        PictureCase{"Opaque", "images/vik/legal_header.png", false},
        PictureCase{"Transparent", "images/plattora/login_logo_dark.png", false},
        PictureCase{"JpegPrefetched", "images/header/contact.jpg", true},
        PictureCase{"Jpeg", "images/header/help.jpg", false},
        PictureCase{"OpaqueOnDisplay", "images/orv/legal_header_desktop.png", true, true},
        PictureCase{"TransparentOnDisplay", "images/orv/login_logo.png", false, true}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

// Setting the asset starts its decoding; once drawn, only the drawn size stays: the full-size
// pixels go two seconds after they were last scaled, and a later size decodes the file again.
TEST(LoginPicture, KeepsTheFullSizePixelsOnlyWhileTheyAreScaled) {
  test::ComponentTestInit gtk;
  VirtualClock clock;
  const std::string asset = "images/vik/login_background.png";
  auto* picture = Gtk::make_managed<LoginPicture>(ui::BoxFit::fill, ui::Alignment::center());
  ASSERT_FALSE(LoginPicture::holdsFullPixels(asset));
  ASSERT_TRUE(picture->setAsset(asset));
  EXPECT_TRUE(LoginPicture::holdsFullPixels(asset));
  GtkWindow* window = WidgetTester::showInWindow(*picture, kWidth, kHeight);
  auto drawnAt = [&](int width, int height) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(surface);
    gtk_widget_draw(GTK_WIDGET(picture->gobj()), cr->cobj());
    surface->flush();
    // Drawn: not one flat colour.
    const auto* first = reinterpret_cast<const std::uint32_t*>(surface->get_data());
    for (int y = 0; y < height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride());
      for (int x = 0; x < width; ++x)
        if (row[x] != *first) return true;
    }
    return false;
  };
  EXPECT_TRUE(drawnAt(kWidth, kHeight));
  clock.advance(1900);
  EXPECT_TRUE(LoginPicture::holdsFullPixels(asset));
  clock.advance(200);
  EXPECT_FALSE(LoginPicture::holdsFullPixels(asset));
  // The size drawn needs no file.
  EXPECT_TRUE(drawnAt(kWidth, kHeight));
  EXPECT_FALSE(LoginPicture::holdsFullPixels(asset));
  WidgetTester::resize(window, kWidth / 2, kHeight / 2);
  EXPECT_TRUE(drawnAt(kWidth / 2, kHeight / 2));
  EXPECT_TRUE(LoginPicture::holdsFullPixels(asset));
  clock.advance(2100);
  EXPECT_FALSE(LoginPicture::holdsFullPixels(asset));
  gtk_widget_destroy(GTK_WIDGET(window));
}

// The sizes drawn stay for a login screen built anew, not for the pages after it: each is a
// window-sized surface on the display server.
TEST(LoginPicture, KeepsTheDrawnSizesUntilTheLastPictureHasGone) {
  test::ComponentTestInit gtk;
  VirtualClock clock;
  const std::string asset = "images/plattora/login_background.png";
  auto show = [&] {
    auto* picture = Gtk::make_managed<LoginPicture>(ui::BoxFit::cover, ui::Alignment::center());
    EXPECT_TRUE(picture->setAsset(asset));
    GtkWindow* window = WidgetTester::showInWindow(*picture, kWidth, kHeight);
    WidgetTester::settleLayout(GTK_WIDGET(window));
    return window;
  };
  GtkWindow* first = show();
  EXPECT_TRUE(LoginPicture::holdsScaledPixels(asset));
  GtkWindow* second = show();
  gtk_widget_destroy(GTK_WIDGET(first));
  clock.advance(5000);
  EXPECT_TRUE(LoginPicture::holdsScaledPixels(asset)) << "one picture still shows it";
  gtk_widget_destroy(GTK_WIDGET(second));
  clock.advance(1900);
  EXPECT_TRUE(LoginPicture::holdsScaledPixels(asset));
  // A login screen built anew meanwhile keeps them.
  GtkWindow* rebuilt = show();
  clock.advance(5000);
  EXPECT_TRUE(LoginPicture::holdsScaledPixels(asset));
  gtk_widget_destroy(GTK_WIDGET(rebuilt));
  clock.advance(2100);
  EXPECT_FALSE(LoginPicture::holdsScaledPixels(asset));
}

// The start decodes the first login picture on the thread that loads the application, before
// the toolkit runs: the first picture of the asset takes the pixels over, and what no picture took
// goes.
TEST(LoginPicture, ADecodingBegunOnAnotherThreadGoesToTheFirstPicture) {
  test::ComponentTestInit gtk;
  const std::string asset = "images/plattora/legal_header_desktop.png";
  const std::string untaken = "images/plattora/legal_header.png";
  std::thread([&] {
    LoginPicture::decodeEarly(asset);
    LoginPicture::decodeEarly(untaken);
  }).join();
  EXPECT_TRUE(LoginPicture::holdsFullPixels(asset));
  auto* picture = Gtk::make_managed<LoginPicture>(ui::BoxFit::fill, ui::Alignment::center());
  ASSERT_TRUE(picture->setAsset(asset));
  GtkWindow* window = WidgetTester::showInWindow(*picture, kWidth, kHeight);
  auto drawn = overWhite([&](cairo_t* cr) { gtk_widget_draw(GTK_WIDGET(picture->gobj()), cr); });
  EXPECT_LT(meanDifference(drawn, expectedPicture(asset)), 3.0);
  EXPECT_TRUE(LoginPicture::holdsFullPixels(untaken));
  LoginPicture::dropEarlyDecodes();
  EXPECT_FALSE(LoginPicture::holdsFullPixels(untaken));
  gtk_widget_destroy(GTK_WIDGET(window));
}

// How sharp a picture is: the mean square of the steps between neighbouring pixels of a row
// (blurring an edge spreads its step over more pixels, which keeps their sum but not their
// squares).
double edgeEnergy(const Cairo::RefPtr<Cairo::ImageSurface>& picture) {
  const unsigned char* p = picture->get_data();
  const int width = picture->get_width(), height = picture->get_height();
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = p + y * picture->get_stride();
    for (int x = 4; x < width * 4; ++x) {
      const int step = row[x] - row[x - 4];
      if (x % 4 != 3) sum += step * step;
    }
  }
  return sum / (width * height * 3.0);
}

// What the picture's draw leaves on a surface of the window's display (a frame of the window),
// read back, over white.
Cairo::RefPtr<Cairo::ImageSurface> drawnOnDisplay(GtkWindow* window, LoginPicture& picture) {
  const int width = picture.get_allocated_width(), height = picture.get_allocated_height();
  cairo_surface_t* display = gdk_window_create_similar_surface(
      gtk_widget_get_window(GTK_WIDGET(window)), CAIRO_CONTENT_COLOR, width, height);
  EXPECT_EQ(cairo_surface_get_type(display), CAIRO_SURFACE_TYPE_XLIB);
  cairo_t* cr = cairo_create(display);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  gtk_widget_draw(GTK_WIDGET(picture.gobj()), cr);
  cairo_destroy(cr);
  auto back = overWhite(
      [&](cairo_t* read) {
        cairo_set_source_surface(read, display, 0, 0);
        cairo_paint(read);
      },
      width, height);
  cairo_surface_destroy(display);
  return back;
}

// A frame of the window does not wait while a worker scales the size it needs: it shows the
// file's preview scaled up (close to the picture, if blurred), and the picture by itself once the
// worker is done.
TEST(LoginPicture, AFrameShowsThePreviewWhileTheSizeIsScaledAndThePictureOnceItIs) {
  test::ComponentTestInit gtk;
  // Drawn at the file's own size, where the preview is scaled up four times.
  const std::string asset = "images/vik/registration_header.png";
  constexpr int kFileWidth = 1200, kFileHeight = 300;
  const auto expected = expectedPicture(asset, kFileWidth, kFileHeight);
  LoginPicture::holdScaling(true);
  // A frame that waited for the worker would wait for good: the hold ends after a while anyway,
  // and the picture shown is then the scaled one, which fails below.
  std::promise<void> testDone;
  std::thread watchdog([done = testDone.get_future()]() {
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      LoginPicture::holdScaling(false);
    }
  });
  auto* picture = Gtk::make_managed<LoginPicture>(ui::BoxFit::fill, ui::Alignment::center());
  ASSERT_TRUE(picture->setAsset(asset));
  GtkWindow* window = WidgetTester::showInWindow(*picture, kFileWidth, kFileHeight);
  ASSERT_EQ(picture->get_allocated_width(), kFileWidth);
  const auto preview = drawnOnDisplay(window, *picture);
  const double whileScaled = meanDifference(preview, expected);
  EXPECT_LT(whileScaled, 12.0) << "the preview stands in for the picture";
  EXPECT_GT(meanDifference(overWhite([](cairo_t*) {}, kFileWidth, kFileHeight), expected),
            4 * whileScaled);
  EXPECT_LT(edgeEnergy(preview), 0.8 * edgeEnergy(expected)) << "the preview is blurred";
  LoginPicture::holdScaling(false);
  testDone.set_value();
  watchdog.join();
  double shown = whileScaled;
  for (int i = 0; i < 200 && shown >= 3.0; ++i) {
    WidgetTester::waitForEvent(20);
    shown = meanDifference(drawnOnDisplay(window, *picture), expected);
  }
  EXPECT_LT(shown, 3.0) << "the scaled picture replaces the preview";
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST(LoginPicture, AMissingFileIsNoPicture) {
  test::ComponentTestInit gtk;
  LoginPicture::prefetch("images/none.png");
  LoginPicture picture(ui::BoxFit::cover, ui::Alignment::center());
  EXPECT_FALSE(picture.setAsset("images/none.png"));
  EXPECT_FALSE(picture.loaded());
}

}  // namespace
}  // namespace mensalo::testing
