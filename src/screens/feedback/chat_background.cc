/*
 * Paints the picture behind a chat. A draw takes the tile for the current brightness, fills the
 * area with it and lays the theme's surface colour over it; a change of theme just queues another
 * draw, which reads the colours afresh. The tiles sit in a static map for the life of the process,
 * so instances share them.
 */
#include "src/screens/feedback/chat_background.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>

#include <algorithm>
#include <map>

#include "mensalo/ui/asset_path.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// The dimmed tile per brightness, made once.
Cairo::RefPtr<Cairo::ImageSurface> tileFor(bool dark) {
  static std::map<bool, Cairo::RefPtr<Cairo::ImageSurface>> tiles;
  auto found = tiles.find(dark);
  if (found != tiles.end()) return found->second;
  Cairo::RefPtr<Cairo::ImageSurface> tile;
  try {
    auto pixbuf = Gdk::Pixbuf::create_from_file(ui::assetPath(ChatBackground::kAsset));
    tile =
        Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, pixbuf->get_width(), pixbuf->get_height());
    auto cr = Cairo::Context::create(tile);
    Gdk::Cairo::set_source_pixbuf(cr, pixbuf, 0, 0);
    cr->paint();
    // Cairo needs its pending drawing flushed before the pixels are touched directly, and
    // mark_dirty() afterwards.
    tile->flush();
    unsigned char* data = tile->get_data();
    const int stride = tile->get_stride();
    for (int y = 0; y < tile->get_height(); ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
      for (int x = 0; x < tile->get_width(); ++x) {
        std::uint32_t px = row[x];
        std::uint32_t out = 0xFF000000;
        for (int shift : {16, 8, 0}) {
          const double c = (px >> shift) & 0xFF;
          // Halves the contrast: a channel of 0 to 255 becomes 15 to 142 in a light theme, and 255
          // down to 127 in a dark one.
          const double v = dark ? 255 - 0.5 * c : 0.5 * c + 15;
          out |= static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
        }
        row[x] = out;
      }
    }
    tile->mark_dirty();
  } catch (const Glib::Error&) {
    tile.clear();  // no picture: the plain surface colour
  }
  // A failed load is stored too, as null, so the file is not tried again at the next draw.
  tiles[dark] = tile;
  return tile;
}

}  // namespace

ChatBackground::ChatBackground() {
  set_name("chat_background");
  set_hexpand(true);
  set_vexpand(true);
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &ChatBackground::queue_draw));
}

bool ChatBackground::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Theme& theme = WidgetTheme::current();
  const bool dark = theme.isDark();
  const Color surface = theme.colorScheme.surface;
  if (auto tile = tileFor(dark)) {
    cr->save();
    // Image scale 2: each tile is drawn at half its pixel size.
    cr->scale(0.5, 0.5);
    auto pattern = Cairo::SurfacePattern::create(tile);
    pattern->set_extend(Cairo::EXTEND_REPEAT);
    cr->set_source(pattern);
    cr->paint();
    cr->restore();
    // The tile is opaque, so the result is 230/255 of the darker (or lighter) channel plus 25/255
    // of the tile: in a dark theme, 20 over 200 gives about 38.
    cairo_set_operator(cr->cobj(), dark ? CAIRO_OPERATOR_DARKEN : CAIRO_OPERATOR_LIGHTEN);
    setSourceColor(cr, surface.withAlpha(230));
    cr->paint();
    cr->set_operator(Cairo::OPERATOR_OVER);
  } else {
    setSourceColor(cr, surface);
    cr->paint();
  }
  return true;
}

}  // namespace mensalo
