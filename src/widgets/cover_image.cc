#include "src/widgets/cover_image.h"

#include <cairomm/context.h>
#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/asset_path.h"

namespace mensalo {
namespace {

Glib::RefPtr<Gdk::Pixbuf> decode(const guint8* data, gsize size, std::optional<int> decodeWidth,
                                 std::optional<int> decodeHeight) {
  try {
    auto loader = Gdk::PixbufLoader::create();
    if (decodeWidth || decodeHeight) {
      // The handler holds the loader by a plain pointer: a reference to itself in its own signal
      // would keep the loader, and with it every picture it decoded, alive for ever.
      Gdk::PixbufLoader* target = loader.get();
      loader->signal_size_prepared().connect([target, decodeWidth, decodeHeight](int w, int h) {
        if (w <= 0 || h <= 0) return;
        // The smaller scale that still covers the requested size.
        double sx = decodeWidth ? static_cast<double>(*decodeWidth) / w : 0;
        double sy = decodeHeight ? static_cast<double>(*decodeHeight) / h : 0;
        double s = std::max(sx, sy);
        if (s <= 0 || s >= 1) return;
        target->set_size(std::max(1, static_cast<int>(std::lround(w * s))),
                         std::max(1, static_cast<int>(std::lround(h * s))));
      });
    }
    loader->write(data, size);
    loader->close();
    return loader->get_pixbuf();
  } catch (const Glib::Error&) {
    return {};
  }
}

}  // namespace

bool CoverImage::loadAsset(const std::string& path, std::optional<int> decodeWidth,
                           std::optional<int> decodeHeight) {
  pixbuf_.reset();
  std::string file = ui::assetPath(path);
  if (file.empty()) return false;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) return false;
  pixbuf_ = decode(reinterpret_cast<const guint8*>(contents), length, decodeWidth, decodeHeight);
  g_free(contents);
  return loaded();
}

bool CoverImage::loadBytes(const std::vector<std::uint8_t>& bytes, std::optional<int> decodeWidth,
                           std::optional<int> decodeHeight) {
  pixbuf_.reset();
  if (bytes.empty()) return false;
  pixbuf_ = decode(bytes.data(), bytes.size(), decodeWidth, decodeHeight);
  return loaded();
}

void CoverImage::paint(const Cairo::RefPtr<Cairo::Context>& context, double x, double y,
                       double width, double height) const {
  if (!pixbuf_ || width <= 0 || height <= 0) return;
  Cairo::Context& cr = *context.operator->();
  const double pw = pixbuf_->get_width();
  const double ph = pixbuf_->get_height();
  const double scale = std::max(width / pw, height / ph);
  cr.save();
  cr.rectangle(x, y, width, height);
  cr.clip();
  cr.translate(x + (width - pw * scale) / 2, y + (height - ph * scale) / 2);
  cr.scale(scale, scale);
  gdk_cairo_set_source_pixbuf(cr.cobj(), pixbuf_->gobj(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr.cobj()), CAIRO_FILTER_GOOD);
  // Scaled up, the edges would fade into the transparency beyond the picture.
  cairo_pattern_set_extend(cairo_get_source(cr.cobj()), CAIRO_EXTEND_PAD);
  cr.paint();
  cr.restore();
}

}  // namespace mensalo
