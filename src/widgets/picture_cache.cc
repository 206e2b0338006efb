#include "src/widgets/picture_cache.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

#include "mensalo/ui/display_upload.h"

namespace mensalo {

namespace {

// A picture's copy on the display server, kept with the picture.
struct ServerCopy {
  cairo_device_t* device;
  cairo_surface_t* surface;
};

const cairo_user_data_key_t kServerCopy{};

void dropServerCopy(void* data) {
  auto* copy = static_cast<ServerCopy*>(data);
  cairo_surface_destroy(copy->surface);
  delete copy;
}

// What `picture` is painted from onto cr's target: on an X surface its copy on the server, made
// once, since a page paints the same few pictures dozens of times.
cairo_surface_t* sourceFor(cairo_t* cr, cairo_surface_t* picture) {
  cairo_surface_t* target = cairo_get_target(cr);
  double targetX = 1, targetY = 1, pictureX = 1, pictureY = 1;
  cairo_surface_get_device_scale(target, &targetX, &targetY);
  cairo_surface_get_device_scale(picture, &pictureX, &pictureY);
  if (targetX != pictureX || targetY != pictureY) return picture;
  cairo_device_t* device = cairo_surface_get_device(target);
  auto* copy = static_cast<ServerCopy*>(cairo_surface_get_user_data(picture, &kServerCopy));
  if (copy != nullptr && copy->device == device) return copy->surface;
  Cairo::RefPtr<Cairo::Surface> server = copyToDisplayServer(
      Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(target, false)),
      Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(picture, false)));
  if (!server) return picture;
  cairo_surface_t* kept = cairo_surface_reference(server->cobj());
  // Replacing the user data drops the copy made for another display.
  if (cairo_surface_set_user_data(picture, &kServerCopy, new ServerCopy{device, kept},
                                  dropServerCopy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(kept);
    return picture;
  }
  return kept;
}

}  // namespace

Cairo::RefPtr<Cairo::ImageSurface> imageOfPixbuf(const GdkPixbuf* pixbuf) {
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (alpha ? 4 : 3))
    return {};
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  auto image = Cairo::ImageSurface::create(alpha ? Cairo::FORMAT_ARGB32 : Cairo::FORMAT_RGB24,
                                           width, height);
  if (image->get_status() != CAIRO_STATUS_SUCCESS) return {};
  image->flush();
  const guint8* source = gdk_pixbuf_read_pixels(pixbuf);
  const int sourceStride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned char* target = image->get_data();
  const int targetStride = image->get_stride();
  // Rounded as the toolkit's own conversion rounds, so that a picture looks the same either way.
  auto premultiply = [](unsigned c, unsigned a) {
    const unsigned t = c * a + 0x80;
    return ((t >> 8) + t) >> 8;
  };
  for (int y = 0; y < height; ++y) {
    const guint8* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
    auto* out =
        reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * targetStride);
    for (int x = 0; x < width; ++x, in += channels) {
      const unsigned a = alpha ? in[3] : 0xff;
      out[x] = a << 24 | premultiply(in[0], a) << 16 | premultiply(in[1], a) << 8 |
               premultiply(in[2], a);
    }
  }
  image->mark_dirty();
  return image;
}

bool onDisplayServer(const Cairo::RefPtr<Cairo::Surface>& surface) {
  const Cairo::SurfaceType type = surface->get_type();
  return type == Cairo::SURFACE_TYPE_XLIB || type == Cairo::SURFACE_TYPE_XCB;
}

void releaseDisplayTransferPool(const Cairo::RefPtr<Cairo::Surface>& onDisplay) {
  if (!onDisplayServer(onDisplay)) return;
  // A read-back of a transfer's minimum size makes the toolkit sweep the transfers the server
  // is known to have finished. Only a reply tells it that, and the read-back's own comes after
  // its sweep: the second read-back's sweep finds every earlier transfer done.
  cairo_surface_t* probe =
      cairo_surface_create_similar(onDisplay->cobj(), CAIRO_CONTENT_COLOR_ALPHA, 32, 32);
  cairo_t* fill = cairo_create(probe);
  cairo_paint(fill);
  cairo_destroy(fill);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
  for (int sweep = 0; sweep < 2; ++sweep) {
    cairo_t* read = cairo_create(image);
    cairo_set_source_surface(read, probe, 0, 0);
    cairo_paint(read);
    cairo_destroy(read);
  }
  cairo_surface_destroy(image);
  cairo_surface_destroy(probe);
}

void fillInBands(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  constexpr int kBandRows = 64;
  for (int y = 0; y < height; y += kBandRows) {
    cr->rectangle(0, y, width, std::min(kBandRows, height - y));
    cr->fill();
  }
}

Cairo::RefPtr<Cairo::Surface> copyToDisplayServer(const Cairo::RefPtr<Cairo::Surface>& target,
                                                  const Cairo::RefPtr<Cairo::ImageSurface>& image) {
  if (!onDisplayServer(target)) return {};
  double targetX = 1, targetY = 1, imageX = 1, imageY = 1;
  cairo_surface_get_device_scale(target->cobj(), &targetX, &targetY);
  cairo_surface_get_device_scale(image->cobj(), &imageX, &imageY);
  if (cairo_surface_t* pixmap = ui::copyToPixmap(target->cobj(), image->cobj())) {
    cairo_surface_set_device_scale(pixmap, imageX, imageY);
    return Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(pixmap, true));
  }
  const Cairo::Content content = image->get_format() == Cairo::FORMAT_RGB24
                                     ? Cairo::CONTENT_COLOR
                                     : Cairo::CONTENT_COLOR_ALPHA;
  // A similar surface takes the target's device scale and a size in its units; it then gets the
  // image's own scale, so that the two match pixel for pixel.
  Cairo::RefPtr<Cairo::Surface> copy = Cairo::Surface::create(
      target, content, static_cast<int>(std::ceil(image->get_width() / targetX)),
      static_cast<int>(std::ceil(image->get_height() / targetY)));
  if (copy->get_status() != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_set_device_scale(copy->cobj(), imageX, imageY);
  auto cr = Cairo::Context::create(copy);
  cr->set_operator(Cairo::OPERATOR_SOURCE);
  cr->set_source(image, 0, 0);
  fillInBands(cr, static_cast<int>(std::ceil(image->get_width() / imageX)),
              static_cast<int>(std::ceil(image->get_height() / imageY)));
  copy->flush();
  return copy;
}

void setPictureSource(const Cairo::RefPtr<Cairo::Context>& cr,
                      const Cairo::RefPtr<Cairo::ImageSurface>& picture, double x, double y) {
  cairo_set_source_surface(cr->cobj(), sourceFor(cr->cobj(), picture->cobj()), x, y);
}

Cairo::RefPtr<Cairo::ImageSurface> cachedPicture(
    const std::string& key, int width, int height, int scale,
    const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  if (width <= 0 || height <= 0) return {};
  scale = std::max(scale, 1);
  using Key = std::tuple<std::string, int, int, int>;
  // UI thread only. Themes and sizes come and go: past a few hundred pictures the set is dropped
  // rather than kept for the process.
  static auto* pictures = new std::map<Key, Cairo::RefPtr<Cairo::ImageSurface>>();
  if (pictures->size() > 256) pictures->clear();
  auto& picture = (*pictures)[Key{key, width, height, scale}];
  if (!picture) {
    picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * scale, height * scale);
    cairo_surface_set_device_scale(picture->cobj(), scale, scale);
    paint(Cairo::Context::create(picture));
  }
  return picture;
}

void paintCachedPicture(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& key, int width,
                        int height, int scale, double x, double y,
                        const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  auto picture = cachedPicture(key, width, height, scale, paint);
  if (!picture) return;
  cr->save();
  setPictureSource(cr, picture, x, y);
  cr->rectangle(x, y, width, height);
  cr->fill();
  cr->restore();
}

void paintStretchedPicture(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& key,
                           int width, int height, int cap, int scale, double x, double y,
                           const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint) {
  const int pictureHeight = 2 * cap + 1;
  if (height < pictureHeight) return;
  auto picture = cachedPicture(key, width, pictureHeight, scale, paint);
  if (!picture) return;
  cr->save();
  // The caps, each where it belongs.
  cr->rectangle(x, y, width, cap);
  cr->rectangle(x, y + height - cap, width, cap);
  cr->clip();
  setPictureSource(cr, picture, x, y);
  cr->rectangle(x, y, width, cap);
  cr->fill();
  setPictureSource(cr, picture, x, y + height - pictureHeight);
  cr->rectangle(x, y + height - cap, width, cap);
  cr->fill();
  cr->restore();
  // The middle row, a picture of its own repeated down the band between them: a plain repeat
  // is composited by the display server as it is.
  const int band = height - 2 * cap;
  if (band <= 0) return;
  auto row = cachedPicture(key + " middle row", width, 1, scale,
                           [&](const Cairo::RefPtr<Cairo::Context>& rc) {
                             // Every pixel row of it from the picture's row `cap`, whatever
                             // the scale.
                             auto pattern = Cairo::SurfacePattern::create(picture);
                             pattern->set_filter(Cairo::FILTER_NEAREST);
                             pattern->set_extend(Cairo::EXTEND_PAD);
                             Cairo::Matrix matrix = Cairo::identity_matrix();
                             matrix.translate(0, cap + 0.5);
                             matrix.scale(1, 1e-6);
                             pattern->set_matrix(matrix);
                             rc->set_operator(Cairo::OPERATOR_SOURCE);
                             rc->set_source(pattern);
                             rc->paint();
                           });
  cr->save();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sourceFor(cr->cobj(), row->cobj()));
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, -x, -(y + cap));
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_set_source(cr->cobj(), pattern);
  cairo_pattern_destroy(pattern);
  cr->rectangle(x, y + cap, width, band);
  cr->fill();
  cr->restore();
}

}  // namespace mensalo
