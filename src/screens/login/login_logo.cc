#include "src/screens/login/login_logo.h"

#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mensalo/ui/asset_path.h"
#include "src/config/tenant_config.h"
#include "src/themes/theme.h"
#include "src/themes/vik_dark_logo_color_mapper.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

struct DecodedPicture {
  std::string file;
  int width = 0;
  int height = 0;
  Cairo::RefPtr<Cairo::ImageSurface> surface;
};

// The pictures decoded last, newest first; a few sizes of the few login pictures.
std::vector<DecodedPicture>& decodedPictures() {
  static std::vector<DecodedPicture> pictures;
  return pictures;
}

Cairo::RefPtr<Cairo::ImageSurface> pictureAt(const std::string& file, int width, int height) {
  auto& pictures = decodedPictures();
  for (auto it = pictures.begin(); it != pictures.end(); ++it) {
    if (it->file == file && it->width == width && it->height == height) {
      std::rotate(pictures.begin(), it, it + 1);
      return pictures.front().surface;
    }
  }
  GError* error = nullptr;
  GdkPixbuf* full = gdk_pixbuf_new_from_file(file.c_str(), &error);
  if (full == nullptr) {
    g_clear_error(&error);
    return {};
  }
  // A strong reduction (a logo in a small slot) needs the filter that averages every pixel.
  const double factor = std::min(static_cast<double>(width) / gdk_pixbuf_get_width(full),
                                 static_cast<double>(height) / gdk_pixbuf_get_height(full));
  GdkPixbuf* pixbuf = gdk_pixbuf_scale_simple(
      full, width, height, factor < 0.5 ? GDK_INTERP_HYPER : GDK_INTERP_BILINEAR);
  g_object_unref(full);
  if (pixbuf == nullptr) return {};
  cairo_surface_t* raw = gdk_cairo_surface_create_from_pixbuf(pixbuf, 1, nullptr);
  g_object_unref(pixbuf);
  auto surface = Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(raw, true));
  constexpr std::size_t kKept = 6;
  pictures.insert(pictures.begin(), DecodedPicture{file, width, height, surface});
  if (pictures.size() > kKept) pictures.resize(kKept);
  return surface;
}

}  // namespace

LoginPicture::LoginPicture(ui::BoxFit fit, ui::Alignment alignment)
    : fit_(fit), alignment_(alignment) {}

bool LoginPicture::setAsset(const std::string& asset) {
  if (asset == asset_ && loaded()) return true;
  asset_ = asset;
  file_ = ui::assetPath(asset);
  width_ = height_ = 0;
  // Only the picture's size now; its pixels when it is drawn.
  if (!file_.empty()) gdk_pixbuf_get_file_info(file_.c_str(), &width_, &height_);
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
