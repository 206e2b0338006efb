#include "src/screens/login/login_logo.h"

#include <gdkmm/general.h>

#include <algorithm>

#include "mensalo/ui/asset_path.h"
#include "src/config/tenant_config.h"
#include "src/themes/theme.h"
#include "src/themes/vik_dark_logo_color_mapper.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

LoginPicture::LoginPicture(ui::BoxFit fit, ui::Alignment alignment)
    : fit_(fit), alignment_(alignment) {}

bool LoginPicture::setAsset(const std::string& asset) {
  if (asset == asset_ && image_.loaded()) return true;
  asset_ = asset;
  bool ok = image_.loadAsset(asset);
  queue_draw();
  return ok;
}

bool LoginPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const auto& pixbuf = image_.pixbuf();
  const double w = get_allocated_width(), h = get_allocated_height();
  if (!pixbuf || w <= 0 || h <= 0) return false;
  const double pw = pixbuf->get_width(), ph = pixbuf->get_height();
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
  cr->save();
  cr->rectangle(0, 0, w, h);
  cr->clip();
  cr->translate((w - pw * sx) * alignment_.x, (h - ph * sy) * alignment_.y);
  cr->scale(sx, sy);
  gdk_cairo_set_source_pixbuf(cr->cobj(), pixbuf->gobj(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr->cobj()), CAIRO_FILTER_GOOD);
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
