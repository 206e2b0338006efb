/*
 * Pins down the navigation table: the routes below an entry, paths, icons, flags and labels, and
 * the drawer a role gets. Lists are compared as vectors, so the order of the entries counts as
 * much as their presence. The role text is also tested on its own, where it selects the management
 * or the client entry point; the drawer for an admin differs from that of a user in the same
 * spirit.
 */
#include <gtest/gtest.h>

#include "src/config/navigation.h"
#include "src/enums/dashboard_entry_point.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"

namespace mensalo {
namespace {

using N = Navigation;
using X = NavigationExtention;

TEST(Navigation, SubRoutesAndTabs) {
  EXPECT_EQ(X::subRoutes(N::login),
            (std::vector<N>{N::home, N::calendar, N::news, N::profiles, N::customerData,
                            N::invoicing, N::feedback, N::settings, N::contact, N::help, N::imprint,
                            N::privacy, N::accessibility, N::logout}));
  EXPECT_EQ(X::subRoutes(N::logout),
            (std::vector<N>{N::login, N::registration, N::profiles, N::contact, N::help, N::imprint,
                            N::privacy, N::accessibility, N::settings}));
  for (auto n : X::values()) {
    if (n != N::login && n != N::logout) {
      EXPECT_TRUE(X::subRoutes(n).empty());
    }
  }
  EXPECT_EQ(X::tabRoutes(), (std::vector<N>{N::home, N::calendar, N::news, N::profiles, N::help}));
  // The 14 routes below login, plus login itself, registration and cart, make 17. A new entry
  // breaks this check and so calls for a look at the lists above.
  EXPECT_EQ(X::values().size(), 17u);
}

TEST(Navigation, EntriesOfTheTable) {
  EXPECT_EQ(X::path(N::home), "/");
  EXPECT_EQ(X::path(N::customerData), "/customer_data");
  EXPECT_EQ(X::path(N::settings), "/settings");
  std::vector<N> client;
  std::vector<N> legal;
  for (auto n : X::values()) {
    if (X::requiresClientContext(n)) client.push_back(n);
    if (X::isLegal(n)) legal.push_back(n);
  }
  // Collected in the order of values(), not in that of the drawer, which is why cart comes first
  // and news last.
  EXPECT_EQ(client, (std::vector<N>{N::cart, N::calendar, N::invoicing, N::feedback,
                                    N::customerData, N::news}));
  EXPECT_EQ(legal, (std::vector<N>{N::imprint, N::privacy, N::accessibility}));
  EXPECT_EQ(X::icon(N::home), icons::kHome);
  EXPECT_EQ(X::icon(N::settings), icons::kSettings);
  std::vector<N> mirrored;
  for (auto n : X::values()) {
    if (X::isIconMirrored(n)) mirrored.push_back(n);
  }
  EXPECT_EQ(mirrored, (std::vector<N>{N::login, N::logout, N::help}));
}

TEST(Navigation, LabelsComeFromTheCatalogue) {
  auto de = lookupAppLocalizations("de");
  EXPECT_EQ(X::getDrawerLabel(N::home, de.get()), de->navigation_drawer_label_dashboard());
  EXPECT_EQ(X::getTabLabel(N::help, de.get()), de->navigation_tab_label_help());
  // An entry without a label in one place yields an empty string there: settings is in the drawer
  // but is no tab.
  EXPECT_EQ(X::getDrawerLabel(N::cart, de.get()), "");
  EXPECT_EQ(X::getTabLabel(N::settings, de.get()), "");
  for (auto n : X::values()) {
    EXPECT_EQ(X::getDrawerLabel(n, nullptr), "");
    EXPECT_EQ(X::getTabLabel(n, nullptr), "");
    // An entry that names a drawer key must find a text for it in the German catalogue; entries
    // without a key are exempt.
    if (!X::drawerLabelKey(n).empty()) {
      EXPECT_FALSE(X::getDrawerLabel(n, de.get()).empty());
    }
  }
}

// The role is trimmed and compared without regard to case, then has to match as a whole:
// "\tADMIN\n" counts as admin, "administrator" does not. White space inside is kept, so "super
// admin" fails where "super_admin" passes. Unknown, blank and missing roles all end at client.
TEST(DashboardEntryPoint, FromRole) {
  struct Case {
    std::optional<std::string> role;
    DashboardEntryPoint::Value expected;
  };
  for (const auto& c :
       {Case{" SuperAdmin ", DashboardEntryPoint::management},
        Case{"super_admin", DashboardEntryPoint::management},
        Case{"super-admin", DashboardEntryPoint::management},
        Case{"\tADMIN\n", DashboardEntryPoint::management},
        Case{"administrator", DashboardEntryPoint::client},
        Case{"super admin", DashboardEntryPoint::client}, Case{"user", DashboardEntryPoint::client},
        Case{"", DashboardEntryPoint::client}, Case{"   ", DashboardEntryPoint::client},
        Case{std::nullopt, DashboardEntryPoint::client}}) {
    EXPECT_EQ(DashboardEntryPoint::fromRole(c.role), c.expected) << c.role.value_or("<none>");
  }
}

TEST(Navigation, DrawerDestinationsForRole) {
  EXPECT_EQ(X::drawerDestinationsForRole("user"), X::subRoutes(N::login));
  EXPECT_EQ(X::drawerDestinationsForRole(std::nullopt), X::subRoutes(N::login));
  // Of the 14 user entries, an admin loses the five that require a client context (calendar, news,
  // customerData, invoicing and feedback), which leaves nine in unchanged order.
  EXPECT_EQ(X::drawerDestinationsForRole(" Admin"),
            (std::vector<N>{N::home, N::profiles, N::settings, N::contact, N::help, N::imprint,
                            N::privacy, N::accessibility, N::logout}));
}

}  // namespace
}  // namespace mensalo
