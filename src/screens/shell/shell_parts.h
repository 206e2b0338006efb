#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/config/navigation.h"

#include "src/config/tenant.h"
#include "src/extensions/icon_glyphs.h"
#include "src/themes/theme.h"

namespace Gtk {
class Widget;
class Button;
}  // namespace Gtk

namespace mensalo {
class AppDrawer;
class AppScaffold;
}  // namespace mensalo

namespace mensalo::shell {

inline constexpr int kAppBarHeight = 56;
inline constexpr int kSidePanelWidth = 200;
inline constexpr char32_t kBackIcon = icons::kChevronLeft;
inline constexpr char32_t kMenuIcon = icons::kMenu;

// The theme at the widget: the provider's when one is installed above it, else the shared one.
Theme themeAt(Gtk::Widget& widget);

// A flat button without the toolkit's frame.
void makeFlat(Gtk::Button& button);

// The back button of both frames (the chevron mirrored in right-to-left text).
Gtk::Button* makeBackButton(const std::string& tooltip, const Theme& theme);
// The button that opens the end drawer of the frame around it.
Gtk::Button* makeDrawerButton(const Theme& theme);

struct AppBarParts {
  Gtk::Widget* leading = nullptr;
  // -1: the toolkit's default width.
  int leadingWidth = -1;
  Gtk::Widget* title = nullptr;
  bool centerTitle = false;
  Gtk::Widget* actions = nullptr;
};
// An app bar 56 high with a thin line below it.
Gtk::Widget* makeAppBar(const AppBarParts& parts, const Theme& theme);

enum class LogoPlacement { signedIn, signedOut };
// The tenant's header logo in its box over the left of the app bar; null when the tenant has
// no header logo.
Gtk::Widget* makeHeaderLogo(Tenant tenant, const Theme& theme, bool wide, LogoPlacement placement,
                            const std::string& key);

// The drawer's panel: beside the page in the wide layouts (200 wide), as end drawer otherwise.
Gtk::Widget* makeDrawerPanel(Gtk::Widget& drawer, const Theme& theme, int width,
                             const std::string& name);

// Lays the page and the area's drawer into the scaffold: the drawer beside the page when wide, as
// the end drawer otherwise. Answers the drawer.
AppDrawer* placePageAndDrawer(AppScaffold& scaffold, Gtk::Widget& navigator, bool wide,
                              Tenant tenant, const Theme& theme, const std::string& basePath,
                              const std::vector<Navigation>& entries);

}  // namespace mensalo::shell
