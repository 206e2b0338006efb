/*
 * Turns picture bytes into a Cairo surface and paints it so that it covers a box. Both loaders
 * drop the old picture before they try the new one, so after a failed load there is nothing to
 * paint. The two paint methods work out a scale and the position of the picture's top left corner,
 * and paintAt draws with them.
 */
#include "src/widgets/cover_image.h"

#include <cairomm/context.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/picture_decoder.h"
#include "src/widgets/picture_cache.h"

namespace mensalo {
namespace {

Cairo::RefPtr<Cairo::ImageSurface> decode(const guint8* data, gsize size, ui::PictureSource source,
                                          std::optional<int> decodeWidth,
                                          std::optional<int> decodeHeight) {
  GdkPixbuf* decoded = ui::decodePicture(data, size, source, decodeWidth, decodeHeight);
  if (decoded == nullptr) return {};
  Cairo::RefPtr<Cairo::ImageSurface> picture = imageOfPixbuf(decoded);
  g_object_unref(decoded);
  return picture;
}

}  // namespace

bool CoverImage::loadAsset(const std::string& path, std::optional<int> decodeWidth,
                           std::optional<int> decodeHeight) {
  picture_.clear();
  std::string file = ui::assetPath(path);
  if (file.empty()) return false;
  gchar* contents = nullptr;
  gsize length = 0;
  // On failure GLib leaves contents null, so this return has nothing to free.
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return false;
  picture_ = decode(reinterpret_cast<const guint8*>(contents), length, ui::PictureSource::asset,
                    decodeWidth, decodeHeight);
  g_free(contents);
  return loaded();
}

bool CoverImage::loadBytes(const std::vector<std::uint8_t>& bytes, std::optional<int> decodeWidth,
                           std::optional<int> decodeHeight) {
  picture_.clear();
  if (bytes.empty()) return false;
  picture_ =
      decode(bytes.data(), bytes.size(), ui::PictureSource::outside, decodeWidth, decodeHeight);
  return loaded();
}

void CoverImage::paint(const Cairo::RefPtr<Cairo::Context>& context, double x, double y,
                       double width, double height) const {
  if (!picture_ || width <= 0 || height <= 0) return;
  const double pw = picture_->get_width();
  const double ph = picture_->get_height();
  // The larger ratio covers both sides: a 400x200 picture in a 100x100 box gets max(0.25, 0.5) =
  // 0.5, is drawn 200x100 and starts at x - 50.
  const double scale = std::max(width / pw, height / ph);
  paintAt(*context.operator->(), x, y, width, height, scale, x + (width - pw * scale) / 2,
          y + (height - ph * scale) / 2);
}

void CoverImage::paintFromTop(const Cairo::RefPtr<Cairo::Context>& context, double x, double y,
                              double width, double height, double zoom) const {
  if (!picture_ || width <= 0 || height <= 0 || zoom <= 0) return;
  const double pw = picture_->get_width();
  const double scale = std::max(width / pw, height / picture_->get_height()) * zoom;
  paintAt(*context.operator->(), x, y, width, height, scale, x + (width - pw * scale) / 2, y);
}

void CoverImage::paintAt(Cairo::Context& cr, double x, double y, double width, double height,
                         double scale, double left, double top) const {
  // The clip is set in the box's coordinates, before the move and the scale; restore gives the
  // caller back its clip, transform and source.
  cr.save();
  cr.rectangle(x, y, width, height);
  cr.clip();
  cr.translate(left, top);
  cr.scale(scale, scale);
  // With false the temporary wrapper takes a reference of its own, so its end leaves the caller's
  // context alive.
  setPictureSource(Cairo::RefPtr<Cairo::Context>(new Cairo::Context(cr.cobj(), false)), picture_, 0,
                   0);
  // Filter and extend belong to the source pattern, so they have to follow the call that sets it.
  cairo_pattern_set_filter(cairo_get_source(cr.cobj()), CAIRO_FILTER_GOOD);
  // Scaled up, the edges would fade into the transparency beyond the picture.
  cairo_pattern_set_extend(cairo_get_source(cr.cobj()), CAIRO_EXTEND_PAD);
  cr.paint();
  cr.restore();
}

}  // namespace mensalo
