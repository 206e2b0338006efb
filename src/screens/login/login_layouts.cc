/*
 * Assembles the login screen from parts the caller supplies, either as a hero picture with the
 * cards over its lower end or as a picture above a scrolling bottom panel. The constructors build
 * the whole widget tree once and keep no theme or tenant, so a change of either needs a new
 * layout. What they do keep are the widgets whose limits follow the window's size: each allocation
 * recomputes those limits first and then passes the allocation on to the children. The theme and
 * the content must be non-null, while the drawer and the menu button may be null.
 */
#include "src/screens/login/login_layouts.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/viewport.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/asset_path.h"
#include "mensalo/ui/svg_image.h"
#include "src/config/tenant_config.h"
#include "src/screens/login/login_cards.h"
#include "src/screens/login/login_logo.h"
#include "src/screens/shell/app_drawer.h"
#include "src/themes/theme.h"
#include "src/widgets/layered_overlay.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr int kMenuColumnWidth = 200;
constexpr int kLogoStripHeight = 56;
constexpr int kNarrowLogoStripHeight = 100;
constexpr int kEdge = 12;

// Any value other than centerRight ends up at the top centre.
ui::Alignment alignmentOf(BackgroundAlignment alignment) {
  return alignment == BackgroundAlignment::centerRight ? ui::Alignment{1.0, 0.5}
                                                       : ui::Alignment::topCenter();
}

Gtk::EventBox* colouredBox(const char* name, Color color) {
  auto* box = Gtk::make_managed<Gtk::EventBox>();
  box->set_name(name);
  setWidgetCss(*box, "background-color: " + color.toCss() + ";");
  return box;
}

// The LoginLogo constructor only stores the parameters; build() picks the artwork and creates the
// child that draws it, so without that call the widget would stay empty.
LoginLogo* logo(LoginLogoParams params, Tenant tenant, const Theme& theme) {
  auto* widget = Gtk::make_managed<LoginLogo>(params);
  widget->build(tenant, theme);
  return widget;
}

// The scroller asks for its content's natural height, so it is as tall as the content until the
// maximum set by setMaxContentHeight is reached, and only then scrolls. It never scrolls sideways,
// so the content's minimum width becomes the scroller's.
Gtk::ScrolledWindow* scrollerFor(Gtk::Widget& content) {
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  scroller->set_shadow_type(Gtk::SHADOW_NONE);
  scroller->add(content);
  // add() wraps content that cannot scroll by itself in a viewport, so the child found here is
  // that wrapper. It must be transparent too, or it would cover the picture or panel colour behind
  // the content.
  if (auto* viewport = dynamic_cast<Gtk::Viewport*>(scroller->get_child())) {
    viewport->set_shadow_type(Gtk::SHADOW_NONE);
    setWidgetCss(*viewport, "background-color: transparent;");
  }
  setWidgetCss(*scroller, "background-color: transparent;");
  return scroller;
}

// Called during size allocation, so it sets the property only when it changes; setting it queues a
// resize, and doing so on each pass could keep the layout running. The floor of 1 matters because
// GTK reads -1 as no limit and a very low window gives negative values.
void setMaxContentHeight(Gtk::ScrolledWindow& scroller, int height) {
  height = std::max(1, height);
  if (scroller.get_max_content_height() != height) scroller.set_max_content_height(height);
}

}  // namespace

OrvLoginLayout::OrvLoginLayout(bool wide, LoginLayoutParts parts, Gtk::Widget* drawer)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL), wide_(wide) {
  set_name("login_layout_orv");
  const Theme& theme = *parts.theme;
  const ColorScheme& scheme = theme.colorScheme;
  const BrandingAssets& branding = TenantConfig::of(parts.tenant).branding;
  // A wide window of any tenant but orv: its logo fills the strip, and its background covers the
  // hero instead of only matching the height.
  const bool partnerWide = wide && parts.tenant != Tenant::orv;

  if (wide) {
    auto* menu = Gtk::make_managed<Gtk::Overlay>();
    menu->set_name("login_desktop_menu");
    menu->set_size_request(kMenuColumnWidth, -1);
    menu->set_hexpand(false);
    auto* stack = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // The orv strip has the primary colour in light and dark themes alike; the other tenants get a
    // card surface when dark and white when light.
    Color stripColor = parts.tenant == Tenant::orv ? scheme.primary
                       : theme.isDark()            ? login_cards::cardSurface(theme)
                                                   : kWhite;
    auto* strip = colouredBox("login_desktop_logo_background", stripColor);
    strip->set_size_request(-1, kLogoStripHeight);
    stack->pack_start(*strip, false, false);
    auto* body = colouredBox("login_desktop_drawer_body", scheme.secondaryContainer);
    body->set_vexpand(true);
    if (drawer != nullptr) {
      // The drawer lays its entries out for the column's width, so it asks for no more (wider
      // ones would be cut at the column's edge and scroll sideways on focus); it scrolls itself.
      if (auto* appDrawer = dynamic_cast<AppDrawer*>(drawer)) {
        appDrawer->setAvailableWidth(kMenuColumnWidth);
      }
      body->add(*drawer);
    }
    stack->pack_start(*body, true, true);
    menu->add(*stack);

    // The logo lies in an overlay above the strip and body rather than inside the strip, so it may
    // be taller: the 80 pixel slot reaches 24 pixels below the 56 pixel strip.
    auto* slot = Gtk::make_managed<Gtk::Box>();
    slot->set_name("login_desktop_logo_slot");
    slot->set_valign(Gtk::ALIGN_START);
    LoginLogoParams params;
    if (partnerWide) {
      slot->set_halign(Gtk::ALIGN_FILL);
      slot->set_margin_start(kEdge);
      slot->set_margin_end(kEdge);
      slot->set_size_request(-1, kLogoStripHeight);
      params.vectorOnly = true;
      params.padX = parts.tenant == Tenant::plattora ? 4 : 8;
      params.padY = parts.tenant == Tenant::plattora ? 2 : 6;
    } else {
      slot->set_halign(Gtk::ALIGN_START);
      slot->set_margin_start(42);
      slot->set_size_request(110, 80);
    }
    slot->pack_start(*logo(params, parts.tenant, theme), true, true);
    menu->add_overlay(*slot);
    // Lets clicks on the slot through to the drawer entries beneath it.
    menu->set_overlay_pass_through(*slot, true);
    pack_start(*menu, false, false);
  }

  auto* hero = Gtk::make_managed<Gtk::Overlay>();
  placeLayersAtTheOverlaysWidth(*hero);
  hero->set_name("login_desktop_hero");
  hero->set_hexpand(true);
  hero->set_vexpand(true);
  auto* background =
      Gtk::make_managed<LoginPicture>(partnerWide ? ui::BoxFit::cover : ui::BoxFit::fitHeight,
                                      alignmentOf(branding.loginBackgroundAlignment));
  background->set_name("login_background");
  // Without an asset the picture stays unloaded and draws nothing, but still serves as the hero's
  // base child.
  if (auto asset = wide ? branding.loginBackground : branding.loginBackgroundMobileOrDefault()) {
    background->setAsset(*asset);
  }
  hero->add(*background);
  if (!wide) {
    auto* strip = Gtk::make_managed<Gtk::Box>();
    strip->set_name("login_logo_strip");
    strip->set_valign(Gtk::ALIGN_START);
    // LoginLogo requests no size of its own, so this request is what gives the strip its height.
    strip->set_size_request(-1, kNarrowLogoStripHeight);
    LoginLogoParams params;
    params.alignment = ui::Alignment::topCenter();
    strip->pack_start(*logo(params, parts.tenant, theme), true, true);
    hero->add_overlay(*strip);
    hero->set_overlay_pass_through(*strip, true);
  }
  scroller_ = scrollerFor(*parts.content);
  scroller_->set_name("login_desktop_profiles");
  // Anchored to the bottom, the card column grows upwards as cards are added.
  scroller_->set_valign(Gtk::ALIGN_END);
  scroller_->set_margin_start(kEdge);
  scroller_->set_margin_end(kEdge);
  scroller_->set_margin_bottom(kEdge);
  hero->add_overlay(*scroller_);
  if (!wide && parts.menuButton != nullptr) {
    parts.menuButton->set_halign(Gtk::ALIGN_END);
    parts.menuButton->set_valign(Gtk::ALIGN_START);
    hero->add_overlay(*parts.menuButton);
  }
  pack_start(*hero, true, true);
  show_all_children();
}

// A narrow window 700 pixels high leaves 700 - 12 - 100 = 588 for the cards; a wide one leaves 700
// - 12 - 12 = 676, as its logo stands in the menu column.
void OrvLoginLayout::on_size_allocate(Gtk::Allocation& allocation) {
  // The cards scroll once they would run into the logo strip.
  setMaxContentHeight(*scroller_,
                      allocation.get_height() - kEdge - (wide_ ? kEdge : kNarrowLogoStripHeight));
  Gtk::Box::on_size_allocate(allocation);
}

PartnerMobileLoginLayout::PartnerMobileLoginLayout(LoginLayoutParts parts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("login_layout_partner_mobile");
  const Theme& theme = *parts.theme;
  const BrandingAssets& branding = TenantConfig::of(parts.tenant).branding;

  auto* hero = Gtk::make_managed<Gtk::Overlay>();
  placeLayersAtTheOverlaysWidth(*hero);
  hero->set_name("partner_login_hero");
  // The hero expands and the panel does not, so the panel takes the height it needs and the
  // picture gets the rest.
  hero->set_vexpand(true);
  auto* background = Gtk::make_managed<LoginPicture>(
      ui::BoxFit::cover, alignmentOf(branding.loginBackgroundAlignment));
  background->set_name("login_background");
  if (auto asset = branding.loginBackgroundMobileOrDefault()) background->setAsset(*asset);
  hero->add(*background);
  if (parts.menuButton != nullptr) {
    parts.menuButton->set_halign(Gtk::ALIGN_END);
    parts.menuButton->set_valign(Gtk::ALIGN_START);
    hero->add_overlay(*parts.menuButton);
  }
  pack_start(*hero, true, true);

  auto* panel = colouredBox("partner_login_bottom_panel", theme.colorScheme.surface);
  panel->set_vexpand(false);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  inner->set_margin_start(12);
  inner->set_margin_top(18);
  inner->set_margin_end(12);
  inner->set_margin_bottom(12);
  auto* logoSlot = Gtk::make_managed<Gtk::Box>();
  logoSlot->set_name("partner_login_mobile_logo");
  LoginLogoParams params;
  if (parts.tenant == Tenant::plattora) {
    params.fit = ui::BoxFit::fitWidth;
    // Keeps LoginLogo from choosing a raster logo, whose proportions could differ from those of
    // the vector file measured below.
    params.vectorOnly = true;
    // The full width at the picture's own proportions.
    double aspect = 0.25;
    if (auto asset = theme.isDark() ? branding.logoDarkOrDefault() : branding.logo) {
      ui::SvgPicture picture;
      // A missing or unreadable file, or one without a width, leaves the ratio at 0.25; a 400 by
      // 80 picture gives 0.2.
      if (picture.load(ui::assetPath(*asset)) && picture.intrinsicWidth() > 0) {
        aspect = picture.intrinsicHeight() / picture.intrinsicWidth();
      }
    }
    // A ratio above 0 also tells on_size_allocate to derive the slot's height from the width; the
    // other branch leaves it at 0 and keeps the fixed height.
    logoAspect_ = aspect;
  } else {
    params.padX = params.padY = 6;
    params.lightBacking = true;
    logoSlot->set_halign(Gtk::ALIGN_CENTER);
    logoSlot->set_size_request(360, 86);
  }
  logoSlot_ = logoSlot;
  logoSlot->pack_start(*logo(params, parts.tenant, theme), true, true);
  inner->pack_start(*logoSlot, false, false);
  inner->pack_start(*parts.content, false, false);
  // The logo scrolls together with the cards, since the scroller holds the whole inner column.
  scroller_ = scrollerFor(*inner);
  panel->add(*scroller_);
  pack_start(*panel, false, false);
  show_all_children();
}

// At 400 by 800 the panel's content may be 624 high, and 376 remains between the two 12 pixel side
// margins. A logo with ratio 0.25 then gets a height of 94, while a fixed slot stays 360 by 86 and
// narrows only when less than 360 is left.
void PartnerMobileLoginLayout::on_size_allocate(Gtk::Allocation& allocation) {
  setMaxContentHeight(*scroller_, static_cast<int>(std::floor(allocation.get_height() * 0.78)));
  const int inner = std::max(1, allocation.get_width() - 24);
  int w, h;
  logoSlot_->get_size_request(w, h);
  int wantW = logoAspect_ > 0 ? -1 : std::min(360, inner);
  int wantH = logoAspect_ > 0 ? static_cast<int>(std::lround(inner * logoAspect_)) : 86;
  // The same guard as for the scroller's maximum: an unchanged request must not queue another
  // resize from within the allocation.
  if (w != wantW || h != wantH) logoSlot_->set_size_request(wantW, wantH);
  Gtk::Box::on_size_allocate(allocation);
}

}  // namespace mensalo
