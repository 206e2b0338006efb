#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mensalo {

class AppLocalizations;

// The places a user can go to, in this order (the redirect relies on it).
enum class Navigation {
  home,
  cart,
  calendar,
  login,
  logout,
  profiles,
  invoicing,
  feedback,
  customerData,
  registration,
  contact,
  help,
  news,
  imprint,
  privacy,
  accessibility,
  settings,
};

struct NavigationExtention {
  static const std::vector<Navigation>& values();
  // The entry's own path segment ("/" for home).
  static std::string path(Navigation n);
  // Customer pages that need a client record; administrators never see them.
  static bool requiresClientContext(Navigation n);
  // Shown as small links below the drawer's destinations.
  static bool isLegal(Navigation n);
  // The signed-in area's entries for login, the signed-out area's for logout, else none.
  static const std::vector<Navigation>& subRoutes(Navigation n);
  // The signed-in frame's tab bar, the same for every entry.
  static const std::vector<Navigation>& tabRoutes();
  // Message keys; empty text where the entry has none.
  static std::string drawerLabelKey(Navigation n);
  static std::string tabLabelKey(Navigation n);
  // Localised labels; empty text without a catalogue or without a label.
  static std::string getDrawerLabel(Navigation n, const AppLocalizations* l10n);
  static std::string getTabLabel(Navigation n, const AppLocalizations* l10n);
  // Code point of the entry's glyph in the outlined Material Symbols font.
  static char32_t icon(Navigation n);
  // Drawn mirrored in right-to-left text.
  static bool isIconMirrored(Navigation n);
  // The signed-in drawer for a role: customers get every signed-in entry, administrators those
  // without client context.
  static std::vector<Navigation> drawerDestinationsForRole(const std::optional<std::string>& role);
};

}  // namespace mensalo
