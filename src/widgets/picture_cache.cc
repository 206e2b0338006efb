#include "src/widgets/picture_cache.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace mensalo {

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
  cr->set_source(picture, x, y);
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
  cr->set_source(picture, x, y);
  cr->rectangle(x, y, width, cap);
  cr->fill();
  cr->set_source(picture, x, y + height - pictureHeight);
  cr->rectangle(x, y + height - cap, width, cap);
  cr->fill();
  cr->restore();
  // The middle row over the band between them.
  const int band = height - 2 * cap;
  if (band <= 0) return;
  cr->save();
  auto pattern = Cairo::SurfacePattern::create(picture);
  pattern->set_filter(Cairo::FILTER_NEAREST);
  pattern->set_extend(Cairo::EXTEND_PAD);
  // From the band's user space to the picture's: the band's rows all fall on row `cap`.
  Cairo::Matrix matrix = Cairo::identity_matrix();
  matrix.translate(0, cap + 0.5);
  matrix.scale(1, 1e-6);
  matrix.translate(-x, -(y + cap));
  pattern->set_matrix(matrix);
  cr->set_source(pattern);
  cr->rectangle(x, y + cap, width, band);
  cr->fill();
  cr->restore();
}

}  // namespace mensalo
