#include "src/widgets/picture_cache.h"

#include <algorithm>
#include <map>
#include <tuple>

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

// What `picture` is painted from onto cr's target. An image painted onto an X surface has its
// pixels sent to the server at every paint, and a page paints the same few pictures dozens of
// times: there a copy made once on the server is composited instead.
cairo_surface_t* sourceFor(cairo_t* cr, cairo_surface_t* picture) {
  cairo_surface_t* target = cairo_get_target(cr);
  const cairo_surface_type_t type = cairo_surface_get_type(target);
  if (type != CAIRO_SURFACE_TYPE_XLIB && type != CAIRO_SURFACE_TYPE_XCB) return picture;
  double targetX = 1, targetY = 1, pictureX = 1, pictureY = 1;
  cairo_surface_get_device_scale(target, &targetX, &targetY);
  cairo_surface_get_device_scale(picture, &pictureX, &pictureY);
  if (targetX != pictureX || targetY != pictureY) return picture;
  cairo_device_t* device = cairo_surface_get_device(target);
  auto* copy = static_cast<ServerCopy*>(cairo_surface_get_user_data(picture, &kServerCopy));
  if (copy != nullptr && copy->device == device) return copy->surface;
  const int width = static_cast<int>(cairo_image_surface_get_width(picture) / pictureX);
  const int height = static_cast<int>(cairo_image_surface_get_height(picture) / pictureY);
  cairo_surface_t* similar =
      cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width, height);
  if (cairo_surface_status(similar) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(similar);
    return picture;
  }
  cairo_t* copyCr = cairo_create(similar);
  cairo_set_operator(copyCr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(copyCr, picture, 0, 0);
  fillInBands(Cairo::RefPtr<Cairo::Context>(new Cairo::Context(copyCr, false)), width, height);
  cairo_destroy(copyCr);
  // Replacing the user data drops the copy made for another display.
  if (cairo_surface_set_user_data(picture, &kServerCopy, new ServerCopy{device, similar},
                                  dropServerCopy) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(similar);
    return picture;
  }
  return similar;
}

}  // namespace

void fillInBands(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  constexpr int kBandRows = 64;
  for (int y = 0; y < height; y += kBandRows) {
    cr->rectangle(0, y, width, std::min(kBandRows, height - y));
    cr->fill();
  }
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
