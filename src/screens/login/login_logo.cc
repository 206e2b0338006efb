#include "src/screens/login/login_logo.h"

#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mensalo/ui/asset_path.h"
#include "src/config/tenant_config.h"
#include "src/themes/theme.h"
#include "src/themes/vik_dark_logo_color_mapper.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// A picture file decoded at its own size. A prefetched one is decoded on a worker thread, which
// touches nothing but cairo and this record; the main thread waits for it only when it draws the
// picture before the worker is done.
struct SourcePicture {
  std::mutex mutex;
  std::condition_variable decoded;
  bool done = false;
  cairo_surface_t* surface = nullptr;  // owned; null when the file is no PNG or unreadable
  ~SourcePicture() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

// Thread-safe: cairo's own reader gives the premultiplied pixels the screen needs, with no
// conversion pass.
cairo_surface_t* decodePng(const std::string& file) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

// The source pictures by file, main thread only; a few login pictures.
std::map<std::string, std::shared_ptr<SourcePicture>>& sourcePictures() {
  static auto* pictures = new std::map<std::string, std::shared_ptr<SourcePicture>>();
  return *pictures;
}

struct DecodedPicture {
  std::string file;
  int width = 0;
  int height = 0;
  Cairo::RefPtr<Cairo::ImageSurface> surface;
};

// The pictures scaled last, newest first; a few sizes of the few login pictures.
std::vector<DecodedPicture>& decodedPictures() {
  static std::vector<DecodedPicture> pictures;
  return pictures;
}

// Other formats than PNG: through gdk-pixbuf, on the main thread.
Cairo::RefPtr<Cairo::ImageSurface> decodeOther(const std::string& file) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file.c_str(), &error);
  if (pixbuf == nullptr) {
    g_clear_error(&error);
    return {};
  }
  cairo_surface_t* raw = gdk_cairo_surface_create_from_pixbuf(pixbuf, 1, nullptr);
  g_object_unref(pixbuf);
  return Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(raw, true));
}

// The file's pixels at its own size, decoded once per file.
Cairo::RefPtr<Cairo::ImageSurface> sourcePicture(const std::string& file) {
  auto& sources = sourcePictures();
  auto it = sources.find(file);
  std::shared_ptr<SourcePicture> source;
  if (it != sources.end()) {
    source = it->second;
  } else {
    source = std::make_shared<SourcePicture>();
    source->surface = decodePng(file);
    source->done = true;
    sources.emplace(file, source);
  }
  cairo_surface_t* surface = nullptr;
  {
    std::unique_lock lock(source->mutex);
    source->decoded.wait(lock, [&] { return source->done; });
    surface = source->surface;
  }
  if (surface == nullptr) return decodeOther(file);
  return Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(surface, false));
}

Cairo::RefPtr<Cairo::ImageSurface> pictureAt(const std::string& file, int width, int height) {
  auto& pictures = decodedPictures();
  for (auto it = pictures.begin(); it != pictures.end(); ++it) {
    if (it->file == file && it->width == width && it->height == height) {
      std::rotate(pictures.begin(), it, it + 1);
      return pictures.front().surface;
    }
  }
  Cairo::RefPtr<Cairo::ImageSurface> full = sourcePicture(file);
  if (!full) return {};
  Cairo::RefPtr<Cairo::ImageSurface> surface = full;
  const int fullWidth = full->get_width(), fullHeight = full->get_height();
  if (fullWidth != width || fullHeight != height) {
    surface = Cairo::ImageSurface::create(
        full->get_format() == Cairo::FORMAT_RGB24 ? Cairo::FORMAT_RGB24 : Cairo::FORMAT_ARGB32,
        width, height);
    auto cr = Cairo::Context::create(surface);
    cr->scale(static_cast<double>(width) / fullWidth, static_cast<double>(height) / fullHeight);
    cairo_set_source_surface(cr->cobj(), full->cobj(), 0, 0);
    // A strong reduction (a logo in a small slot) needs the filter that averages every pixel;
    // a mild one gets bilinear, many times faster. PAD keeps the edges from fading.
    const double factor =
        std::min(static_cast<double>(width) / fullWidth, static_cast<double>(height) / fullHeight);
    cairo_pattern_set_filter(cairo_get_source(cr->cobj()),
                             factor < 0.5 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr->cobj()), CAIRO_EXTEND_PAD);
    cr->set_operator(Cairo::OPERATOR_SOURCE);
    cr->paint();
  }
  constexpr std::size_t kKept = 6;
  pictures.insert(pictures.begin(), DecodedPicture{file, width, height, surface});
  if (pictures.size() > kKept) pictures.resize(kKept);
  return surface;
}

// The size from a PNG's header, without decoding; false for other files.
bool pngSize(const std::string& file, int& width, int& height) {
  unsigned char header[24];
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return false;
  const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
  std::fclose(f);
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!read || std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  auto big = [&](int at) {
    return static_cast<int>((static_cast<std::uint32_t>(header[at]) << 24) |
                            (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
  };
  width = big(16);
  height = big(20);
  return width > 0 && height > 0;
}

}  // namespace

void LoginPicture::prefetch(const std::string& asset) {
  const std::string file = ui::assetPath(asset);
  if (file.empty()) return;
  auto& sources = sourcePictures();
  if (sources.count(file) != 0) return;
  auto source = std::make_shared<SourcePicture>();
  sources.emplace(file, source);
  std::thread([source, file] {
    cairo_surface_t* surface = decodePng(file);
    std::lock_guard lock(source->mutex);
    source->surface = surface;
    source->done = true;
    source->decoded.notify_all();
  }).detach();
}

LoginPicture::LoginPicture(ui::BoxFit fit, ui::Alignment alignment)
    : fit_(fit), alignment_(alignment) {}

bool LoginPicture::setAsset(const std::string& asset) {
  if (asset == asset_ && loaded()) return true;
  asset_ = asset;
  file_ = ui::assetPath(asset);
  width_ = height_ = 0;
  // Only the picture's size now; its pixels when it is drawn.
  if (!file_.empty() && !pngSize(file_, width_, height_)) {
    width_ = height_ = 0;
    gdk_pixbuf_get_file_info(file_.c_str(), &width_, &height_);
  }
  queue_draw();
  return loaded();
}

bool LoginPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  if (!loaded() || w <= 0 || h <= 0) return false;
  const double pw = width_, ph = height_;
  double sx = 1, sy = 1;
  switch (fit_) {
    case ui::BoxFit::contain:
      sx = sy = std::min(w / pw, h / ph);
      break;
    case ui::BoxFit::cover:
      sx = sy = std::max(w / pw, h / ph);
      break;
    case ui::BoxFit::fitWidth:
      sx = sy = w / pw;
      break;
    case ui::BoxFit::fitHeight:
      sx = sy = h / ph;
      break;
    case ui::BoxFit::fill:
      sx = w / pw;
      sy = h / ph;
      break;
    case ui::BoxFit::none:
      break;
    case ui::BoxFit::scaleDown:
      sx = sy = std::min(1.0, std::min(w / pw, h / ph));
      break;
  }
  const int scale = std::max(1, get_scale_factor());
  const int tw = std::max(1, static_cast<int>(std::lround(pw * sx * scale)));
  const int th = std::max(1, static_cast<int>(std::lround(ph * sy * scale)));
  Cairo::RefPtr<Cairo::ImageSurface> picture = pictureAt(file_, tw, th);
  if (!picture) return false;
  cr->save();
  cr->rectangle(0, 0, w, h);
  cr->clip();
  cr->translate(std::round((w - pw * sx) * alignment_.x), std::round((h - ph * sy) * alignment_.y));
  cr->scale(1.0 / scale, 1.0 / scale);
  cr->set_source(picture, 0, 0);
  cr->paint();
  cr->restore();
  return true;
}

LoginLogo::LoginLogo(LoginLogoParams params) : params_(params) {
  set_name("LoginLogo");
}

LoginLogoChoice LoginLogo::choose(const BrandingAssets& branding, Tenant tenant, bool dark,
                                  bool vectorOnly, bool lightBacking) {
  LoginLogoChoice c;
  if (!vectorOnly) c.raster = dark ? branding.loginLogoDarkOrDefault() : branding.loginLogo;
  c.recolour = dark && tenant == Tenant::vik && !c.raster;
  c.backing = dark && lightBacking && !branding.logoDark && !branding.loginLogoDark && !c.recolour;
  if (!c.raster) c.vector = dark && branding.logoDark ? branding.logoDark : branding.logo;
  return c;
}

void LoginLogo::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void LoginLogo::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void LoginLogo::build(Tenant tenant, const Theme& theme) {
  choice_ = choose(TenantConfig::of(tenant).branding, tenant, theme.isDark(), params_.vectorOnly,
                   params_.lightBacking);

  for (Gtk::Widget* child : get_children()) {
    remove(*child);
    delete child;
  }
  Gtk::Widget* picture = nullptr;
  if (choice_.raster) {
    auto* raster = Gtk::make_managed<LoginPicture>(params_.fit, params_.alignment);
    raster->setAsset(*choice_.raster);
    picture = raster;
  } else {
    auto* vector = Gtk::make_managed<ui::SvgImage>();
    vector->setFit(params_.fit);
    vector->setAlignment(params_.alignment);
    if (choice_.vector) {
      vector->setSource(ui::assetPath(*choice_.vector),
                        choice_.recolour ? VikDarkLogoColorMapper::stylesheet() : "");
    }
    picture = vector;
  }
  picture->set_name("login_logo");
  picture->set_margin_start(params_.padX);
  picture->set_margin_end(params_.padX);
  picture->set_margin_top(params_.padY);
  picture->set_margin_bottom(params_.padY);
  if (choice_.backing) {
    auto* white = Gtk::make_managed<Gtk::EventBox>();
    white->set_name("login_logo_light_backing");
    setWidgetCss(*white, "background-color: #ffffff;");
    white->add(*picture);
    pack_start(*white, true, true);
  } else {
    pack_start(*picture, true, true);
  }
  show_all_children();
}

}  // namespace mensalo
