/*
 * Makes the widgets a shell frame is put together from: the app bar and its buttons, the header
 * logo, the drawer panel and the arrangement of page and drawer. A caller fills AppBarParts for
 * makeAppBar, then hands its page to placePageAndDrawer, which makes the drawer and wraps it with
 * makeDrawerPanel. Colours are taken from the theme when a widget is made, so a theme change calls
 * for new widgets. They are managed, so the container they are put into owns them.
 */
#include "src/screens/shell/shell_parts.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/separator.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/tenant_header_logo.h"
#include "src/widgets/widget_theme.h"

namespace mensalo::shell {
namespace {

// The bar's own theme may leave its colours unset; the scheme's surface and onSurface then stand
// in.
Color barBackground(const Theme& theme) {
  return theme.appBarTheme.backgroundColor.value_or(theme.colorScheme.surface);
}
Color barForeground(const Theme& theme) {
  return theme.appBarTheme.foregroundColor.value_or(theme.colorScheme.onSurface);
}

// A box of a fixed size, whatever its child would like (a logo box of the stated size).
class SizedBox : public Gtk::Box {
 public:
  SizedBox(int width, int height) : width_(width), height_(height) {}

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = width_;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = height_;
  }
  // The other dimension is ignored here, so the box asks for the same size in whichever order GTK
  // measures width and height.
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
    minimum = natural = height_;
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    minimum = natural = width_;
  }

 private:
  int width_, height_;
};

}  // namespace

Theme themeAt(Gtk::Widget& widget) {
  if (ServiceProvider::maybeOf(widget) != nullptr) return ServiceProvider::theme(widget);
  return WidgetTheme::current();
}

void makeFlat(Gtk::Button& button) {
  button.set_relief(Gtk::RELIEF_NONE);
  // A mouse click leaves the keyboard focus where it was; the button can still be reached with the
  // keyboard.
  button.set_focus_on_click(false);
}

Gtk::Button* makeBackButton(const std::string& tooltip, const Theme& theme) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  makeFlat(*button);
  button->get_style_context()->add_class("icon");
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(kBackIcon, 24);
  glyph->setColor(toRgba(barForeground(theme)));
  button->add(*glyph);
  button->set_tooltip_text(tooltip);
  // The button shows only a glyph, so the tooltip text also serves as its accessible name.
  a11y::setName(*button, tooltip);
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

Gtk::Button* makeDrawerButton(const Theme& theme) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("shell_drawer_button");
  makeFlat(*button);
  button->get_style_context()->add_class("icon");
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(kMenuIcon, 42);
  glyph->setColor(toRgba(barForeground(theme)));
  button->add(*glyph);
  button->set_valign(Gtk::ALIGN_CENTER);
  // The menu glyph alone: named as the login screen's menu button is labelled.
  auto catalogue = AppLocalizations::current();
  a11y::setName(*button, catalogue ? catalogue->screen_login_button_menu_title() : "");
  // The frame is looked up at the click, because the button is not inside one yet while it is
  // being made.
  button->signal_clicked().connect([button]() {
    if (DrawerFrame* frame = DrawerFrame::of(*button)) frame->openEndDrawer();
  });
  return button;
}

Gtk::Widget* makeAppBar(const AppBarParts& parts, const Theme& theme) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->set_name("shell_app_bar");
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  bar->set_size_request(-1, kAppBarHeight);
  setWidgetCss(*column, "background-color: " + barBackground(theme).toCss() + ";");
  column->get_style_context()->add_class("on-app-bar");

  // Packed even when there is no leading widget, so that a title aligned to the start keeps its
  // distance from the edge.
  auto* leading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  leading->set_name("shell_app_bar_leading");
  // A width of -1 gives an area 56 wide, as wide as the bar is high, while 240 is used as it is.
  // This is a minimum: a wider leading widget still widens the area.
  leading->set_size_request(parts.leadingWidth >= 0 ? parts.leadingWidth : kAppBarHeight, -1);
  if (parts.leading != nullptr) {
    // The back button sits at the end of a wide leading area (the logo takes its start).
    parts.leading->set_halign(parts.leadingWidth > kAppBarHeight ? Gtk::ALIGN_END
                                                                 : Gtk::ALIGN_CENTER);
    leading->pack_start(*parts.leading, true, true);
  }
  bar->pack_start(*leading, false, false);

  if (parts.title != nullptr) {
    parts.title->set_valign(Gtk::ALIGN_CENTER);
    if (parts.centerTitle) {
      // Centred on the whole bar, whatever the leading area and the actions take (the box
      // moves it aside only where it would overlap them).
      parts.title->set_halign(Gtk::ALIGN_CENTER);
      bar->set_center_widget(*parts.title);
    } else {
      // The expanding box takes the room between the leading area and the actions, and the title
      // sits at its start.
      auto* middle = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
      parts.title->set_halign(Gtk::ALIGN_START);
      parts.title->set_margin_start(0);
      middle->pack_start(*parts.title, true, true);
      bar->pack_start(*middle, true, true);
    }
  }

  auto* trailing = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  if (parts.actions != nullptr) {
    parts.actions->set_valign(Gtk::ALIGN_CENTER);
    trailing->pack_end(*parts.actions, false, false);
  }
  trailing->set_margin_end(8);
  bar->pack_end(*trailing, false, false);

  // The line goes below the bar, not into it, so the whole widget is a little higher than
  // kAppBarHeight.
  column->pack_start(*bar, false, false);
  auto* line = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
  setWidgetCss(*line, "background-color: " + theme.colorScheme.outlineVariant.toCss() +
                          "; min-height: 1px;");
  column->pack_start(*line, false, false);
  column->show_all();
  return column;
}

// Picks the box and the margins by tenant first, then by placement, so the placement has no effect
// for orv. For vik, signed in on a narrow window, the box is 120 by 56 with margins of 12 on the
// left and 5 elsewhere, which leaves 103 by 46 for the logo.
Gtk::Widget* makeHeaderLogo(Tenant tenant, const Theme& theme, bool wide, LogoPlacement placement,
                            const std::string& key) {
  const TenantConfig& config = TenantConfig::of(tenant);
  if (!config.branding.headerLogo) return nullptr;
  ui::Alignment alignment = ui::Alignment::center();
  ui::BoxFit fit = ui::BoxFit::fitHeight;
  int width = 220, height = kAppBarHeight, left = 0;
  int marginLeft = 5, margin = 5;
  if (tenant == Tenant::orv) {
    // The orv logo hangs from the top edge below the bar.
    width = 110;
    height = 80;
    left = wide ? 42 : 10;
    marginLeft = margin = 0;
    alignment = ui::Alignment::topCenter();
    fit = ui::BoxFit::cover;
  } else if (placement == LogoPlacement::signedIn) {
    width = wide ? 220 : 120;
    fit = wide ? ui::BoxFit::fitHeight : ui::BoxFit::contain;
    if (tenant == Tenant::vik) {
      marginLeft = 12;
      alignment = ui::Alignment::centerLeft();
    }
  }
  auto* logo = Gtk::make_managed<TenantHeaderLogo>(*config.branding.headerLogo, alignment, fit);
  if (!key.empty()) logo->set_name(key);
  logo->build(tenant, theme);
  auto* box = Gtk::make_managed<SizedBox>(width, height);
  box->set_name("shell_header_logo_box");
  // These margins lie inside the fixed box and shrink the logo's room, while the left offset below
  // moves the box itself.
  logo->set_margin_start(marginLeft);
  logo->set_margin_end(margin);
  logo->set_margin_top(margin);
  logo->set_margin_bottom(margin);
  box->pack_start(*logo, true, true);
  box->set_margin_start(left);
  // SizedBox only asks for its size; aligned to the start both ways, it is not stretched over a
  // larger area.
  box->set_halign(Gtk::ALIGN_START);
  box->set_valign(Gtk::ALIGN_START);
  box->show_all();
  return box;
}

Gtk::Widget* makeDrawerPanel(Gtk::Widget& drawer, const Theme& theme, int width,
                             const std::string& name) {
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  panel->set_name(name);
  panel->set_size_request(width, -1);
  // A drawer of another type goes in too; an AppDrawer is also told how much width it has.
  if (auto* appDrawer = dynamic_cast<AppDrawer*>(&drawer)) appDrawer->setAvailableWidth(width);
  // Set explicitly, because GTK otherwise lets a child that wants to expand make its parent expand
  // as well.
  panel->set_hexpand(false);
  setWidgetCss(*panel, "background-color: " + theme.colorScheme.surfaceContainerLow.toCss() + ";");
  panel->pack_start(drawer, true, true);
  return panel;
}

AppDrawer* placePageAndDrawer(AppScaffold& scaffold, Gtk::Widget& navigator, bool wide,
                              Tenant tenant, const Theme& theme, const std::string& basePath,
                              const std::vector<Navigation>& entries) {
  // A GTK widget has one parent at a time, so the page leaves its old one before it is placed
  // again. Removing a widget from its container drops the container's reference, so the caller
  // must hold its own, as LogoutShellScreen does.
  AppScaffold::detach(navigator);
  scaffold.setBody(nullptr);
  // Cleared in both layouts, so a change from narrow to wide does not keep the old end drawer
  // beside the new side panel.
  scaffold.setEndDrawer(nullptr);
  if (wide) {
    auto* drawer = Gtk::make_managed<AppDrawer>(tenant == Tenant::orv ? 30 : 15, basePath, entries);
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    body->pack_start(*makeDrawerPanel(*drawer, theme, kSidePanelWidth, "shell_side_panel"), false,
                     false);
    // Only the page expands: in a body 1000 wide the panel keeps its 200 and the page gets 800.
    body->pack_start(navigator, true, true);
    scaffold.setBody(body);
    return drawer;
  }
  auto* drawer = Gtk::make_managed<AppDrawer>(15, basePath, entries);
  scaffold.setEndDrawer(
      makeDrawerPanel(*drawer, theme, AppDrawer::kDrawerWidth, "shell_end_drawer"));
  // The page is the body itself here, without a box around it, so its parent differs between the
  // two layouts.
  scaffold.setBody(&navigator);
  return drawer;
}

}  // namespace mensalo::shell
