/*
 * Builds the frame around the signed-out pages and builds it anew when the layout or the theme
 * changes. The constructor makes the scaffold once and fills it for a narrow window; attaching, a
 * width that crosses the wide threshold and a theme change each run build again. Each build
 * replaces the bar, the logo and the drawer, while the same page widget moves into the new body.
 */
#include "src/screens/shell/logout_shell_screen.h"

#include <gtkmm/button.h>

#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/shell/app_drawer.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/screens/shell/shell_parts.h"
#include "src/widgets/legacy_order_toast.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

LogoutShellScreen::LogoutShellScreen(Gtk::Widget& navigator)
    : Screen("screen_login_shell"), navigator_(navigator) {
  // The page area lives across rebuilds of the body around it.
  navigator_.reference();
  scaffold_ = Gtk::make_managed<AppScaffold>();
  // The bar is opaque: a page or panel laid beneath it would only lose its first lines.
  scaffold_->setExtendBodyBehindAppBar(false);
  pack_start(*scaffold_, true, true);
  scaffold_->show();
  pack_start(*Gtk::make_managed<LegacyOrderToast>(), false, false);
  // wide_ holds the layout last built, so resizing within one layout keeps the widgets.
  widthConnection_ = scaffold_->signalWidthChanged().connect([this](int width) {
    if (AppScaffold::isWide(width) != wide_) build(AppScaffold::isWide(width));
  });
  themeConnection_ = WidgetTheme::signalChanged().connect([this]() {
    if (built_) build(wide_);
  });
  build(false);
}

// The handlers capture this, so they are cut before the members go. The last call gives back the
// reference taken in the constructor.
LogoutShellScreen::~LogoutShellScreen() {
  widthConnection_.disconnect();
  themeConnection_.disconnect();
  navigator_.unreference();
}

void LogoutShellScreen::onAttached(ServiceProvider&) {
  // The window's width is known by now: the layout is picked once, not narrow first.
  build(AppScaffold::isWide(scaffold_->currentWidth()));
}

void LogoutShellScreen::build(bool wide) {
  wide_ = wide;
  built_ = true;
  const Theme theme = shell::themeAt(*this);
  auto l10n = AppLocalizations::of(*this);
  const auto& entries = NavigationExtention::subRoutes(Navigation::logout);
  // Tenant::orv stands in when no provider is found, which lets build run before the screen is
  // attached.
  const Tenant tenant =
      ServiceProvider::maybeOf(*this) != nullptr ? ServiceProvider::tenantOf(*this) : Tenant::orv;

  auto* back =
      shell::makeBackButton(l10n ? l10n->screen_logout_shell_button_back_semantics() : "", theme);
  back->set_name("logged_out_shell_back_button");
  back->signal_clicked().connect([this]() { goBack(); });
  shell::AppBarParts bar;
  bar.leading = back;
  // 240 is more than the bar height of 56, so makeAppBar puts the button at the area's end, clear
  // of the logo.
  bar.leadingWidth = 240;
  if (!wide) bar.actions = shell::makeDrawerButton(theme);
  scaffold_->setAppBar(shell::makeAppBar(bar, theme));
  scaffold_->setHeaderLayer(
      shell::makeHeaderLogo(tenant, theme, wide, shell::LogoPlacement::signedOut, ""));

  // Each build makes a new drawer, so a pointer from drawer() must not be kept across one.
  drawer_ =
      shell::placePageAndDrawer(*scaffold_, navigator_, wide, tenant, theme, "/logout", entries);
  scaffold_->show_all();
}

void LogoutShellScreen::goBack() {
  if (!mounted()) return;
  if (Router* router = Router::of(*this)) router->go("/login");
}

}  // namespace mensalo
