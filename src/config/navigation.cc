/*
 * Describes each navigation target in one constant table and answers questions about it by index:
 * path, labels, icon and flags. On top of the table sit fixed lists for the signed-in drawer, the
 * signed-out drawer and the tab bar, and a filter that narrows the signed-in list by role. The
 * lists decide what is shown and in which order, and the table decides how an entry looks. A new
 * target therefore needs an enumerator, a row at the same position and, if it is to be listed, a
 * place in the lists.
 */
#include "src/config/navigation.h"

#include "src/enums/dashboard_entry_point.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"

namespace mensalo {

namespace {

using Label = std::string (AppLocalizations::*)() const;

// One row of the table. Rows are filled by position, so the order of these fields matters, above
// all for the three adjacent flags, which the compiler can't tell apart.
struct Entry {
  const char* path;
  // The key and the member pointer of the same label must name the same message, because callers
  // can ask for either one.
  const char* drawerLabel;
  const char* tabLabel;
  // Null where the entry has no such label, matching an empty key; lookUp turns it into empty
  // text.
  Label drawer;
  Label tab;
  char32_t icon;
  bool mirrored;
  // Drops the entry from the drawer of a role that isn't a client.
  bool clientContext;
  bool legal;
};

// Indexed by the enumeration's order.
const Entry kEntries[] = {
    {"/", "navigation_drawer_label_dashboard", "navigation_tab_label_home",
     &AppLocalizations::navigation_drawer_label_dashboard,
     &AppLocalizations::navigation_tab_label_home, icons::kHome, false, false, false},
    {"/cart", "", "", nullptr, nullptr, icons::kShoppingCart, false, true, false},
    {"/calendar", "navigation_drawer_label_calendar", "navigation_tab_label_calendar",
     &AppLocalizations::navigation_drawer_label_calendar,
     &AppLocalizations::navigation_tab_label_calendar, icons::kRestaurant, false, true, false},
    {"/login", "navigation_drawer_label_login", "",
     &AppLocalizations::navigation_drawer_label_login, nullptr, icons::kLogin, true, false, false},
    {"/logout", "navigation_drawer_label_logout", "",
     &AppLocalizations::navigation_drawer_label_logout, nullptr, icons::kLogout, true, false,
     false},
    {"/profiles", "navigation_drawer_label_profiles", "navigation_tab_label_profiles",
     &AppLocalizations::navigation_drawer_label_profiles,
     &AppLocalizations::navigation_tab_label_profiles, icons::kGroup, false, false, false},
    {"/invoicing", "navigation_drawer_label_invoicing", "",
     &AppLocalizations::navigation_drawer_label_invoicing, nullptr, icons::kPayments, false, true,
     false},
    {"/feedback", "navigation_drawer_label_feedback", "",
     &AppLocalizations::navigation_drawer_label_feedback, nullptr, icons::kFeedback, false, true,
     false},
    {"/customer_data", "navigation_drawer_label_customer_data", "",
     &AppLocalizations::navigation_drawer_label_customer_data, nullptr, icons::kPerson, false, true,
     false},
    {"/registration", "navigation_drawer_label_registration", "",
     &AppLocalizations::navigation_drawer_label_registration, nullptr, icons::kPersonAdd, false,
     false, false},
    {"/contact", "navigation_drawer_label_contact", "",
     &AppLocalizations::navigation_drawer_label_contact, nullptr, icons::kCall, false, false,
     false},
    {"/help", "navigation_drawer_label_help", "navigation_tab_label_help",
     &AppLocalizations::navigation_drawer_label_help, &AppLocalizations::navigation_tab_label_help,
     icons::kHelp, true, false, false},
    {"/news", "navigation_drawer_label_news", "navigation_tab_label_news",
     &AppLocalizations::navigation_drawer_label_news, &AppLocalizations::navigation_tab_label_news,
     icons::kNewspaper, false, true, false},
    {"/imprint", "navigation_drawer_label_imprint", "",
     &AppLocalizations::navigation_drawer_label_imprint, nullptr, icons::kGavel, false, false,
     true},
    {"/privacy", "navigation_drawer_label_privacy", "",
     &AppLocalizations::navigation_drawer_label_privacy, nullptr, icons::kPrivacyTip, false, false,
     true},
    {"/accessibility", "navigation_drawer_label_accessibility", "",
     &AppLocalizations::navigation_drawer_label_accessibility, nullptr, icons::kAccessibilityNew,
     false, false, true},
    {"/settings", "navigation_drawer_label_settings", "",
     &AppLocalizations::navigation_drawer_label_settings, nullptr, icons::kSettings, false, false,
     false},
};

// No range check: the value must be a real enumerator. Navigation::calendar is 2 and reads the
// third row, so inserting a row or an enumerator alone would shift every later entry.
const Entry& entry(Navigation n) {
  return kEntries[static_cast<int>(n)];
}

// Both pointers are tested first, since calling through a null object or a null member pointer is
// undefined.
std::string lookUp(Label label, const AppLocalizations* l10n) {
  if (l10n == nullptr || label == nullptr) return "";
  return (l10n->*label)();
}

}  // namespace

// Built once on the first call; the returned reference stays valid until the program ends.
const std::vector<Navigation>& NavigationExtention::values() {
  static const std::vector<Navigation> all = [] {
    std::vector<Navigation> v;
    // Counts from 0 through settings, the last enumerator, giving 17 values. One added after
    // settings would be left out until this bound is moved.
    for (int i = 0; i <= static_cast<int>(Navigation::settings); ++i) {
      v.push_back(static_cast<Navigation>(i));
    }
    return v;
  }();
  return all;
}

std::string NavigationExtention::path(Navigation n) {
  return entry(n).path;
}
bool NavigationExtention::requiresClientContext(Navigation n) {
  return entry(n).clientContext;
}
bool NavigationExtention::isLegal(Navigation n) {
  return entry(n).legal;
}
std::string NavigationExtention::drawerLabelKey(Navigation n) {
  return entry(n).drawerLabel;
}
std::string NavigationExtention::tabLabelKey(Navigation n) {
  return entry(n).tabLabel;
}
char32_t NavigationExtention::icon(Navigation n) {
  return entry(n).icon;
}
bool NavigationExtention::isIconMirrored(Navigation n) {
  return entry(n).mirrored;
}

std::string NavigationExtention::getDrawerLabel(Navigation n, const AppLocalizations* l10n) {
  return lookUp(entry(n).drawer, l10n);
}

std::string NavigationExtention::getTabLabel(Navigation n, const AppLocalizations* l10n) {
  return lookUp(entry(n).tab, l10n);
}

// Login and logout serve as keys for the two areas here, not as pages with children. The signed-in
// list ends with logout and the signed-out list begins with login, so each area offers the way
// into the other.
const std::vector<Navigation>& NavigationExtention::subRoutes(Navigation n) {
  using N = Navigation;
  // Cart is in neither list, and it has no drawer label either.
  static const std::vector<N> signedIn = {N::home,          N::calendar,  N::news,     N::profiles,
                                          N::customerData,  N::invoicing, N::feedback, N::settings,
                                          N::contact,       N::help,      N::imprint,  N::privacy,
                                          N::accessibility, N::logout};
  static const std::vector<N> signedOut = {N::login,   N::registration,  N::profiles,
                                           N::contact, N::help,          N::imprint,
                                           N::privacy, N::accessibility, N::settings};
  // A static empty list, so that a reference can be returned for every other entry.
  static const std::vector<N> none;
  if (n == N::login) return signedIn;
  if (n == N::logout) return signedOut;
  return none;
}

const std::vector<Navigation>& NavigationExtention::tabRoutes() {
  using N = Navigation;
  // Each of these has a tab label in the table; an entry without one would give a tab with empty
  // text.
  static const std::vector<N> tabs = {N::home, N::calendar, N::news, N::profiles, N::help};
  return tabs;
}

// Starts from the signed-in list and keeps its order. For a role that isn't a client, calendar,
// news, customer data, invoicing and feedback drop out, which leaves nine of the fourteen entries,
// from home to logout.
std::vector<Navigation> NavigationExtention::drawerDestinationsForRole(
    const std::optional<std::string>& role) {
  const auto& all = subRoutes(Navigation::login);
  // A client gets a copy of the whole list, so the caller may change the result without touching
  // the shared one.
  if (DashboardEntryPoint::fromRole(role) == DashboardEntryPoint::client) return all;
  std::vector<Navigation> out;
  for (auto n : all) {
    if (!requiresClientContext(n)) out.push_back(n);
  }
  return out;
}

}  // namespace mensalo
