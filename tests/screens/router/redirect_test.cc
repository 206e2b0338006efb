/*
 * Checks three static functions of RouterService that decide where a location leads, with no
 * window, router or signed-in user behind them. The first test feeds a table of sign-in state,
 * location and role into the redirect decision. The other two look at the parts such a decision
 * needs: telling whether a path carries one of the two area prefixes, and turning a signed-out
 * location into its signed-in twin. The rows share no state, so a new one can go anywhere in its
 * table, and a failure names the location it came from.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/services/router_service.h"

namespace mensalo {
namespace {

// No status at all, as opposed to kOut, which is a status that says signed out. The table holds
// rows for both, because the redirect has to treat them alike.
constexpr std::optional<LoginState> kNoStatus = std::nullopt;
constexpr LoginState kIn = LoginState::loggedIn;
constexpr LoginState kOut = LoginState::loggedOut;
constexpr LoginState kProgress = LoginState::progress;
constexpr LoginState kLeaving = LoginState::loggingOut;
// A null pointer rather than an empty text, so the loop can tell "no redirect" from a target by
// comparing pointers.
const char* const kStay = nullptr;

// An aggregate filled by position, so a change in the order of the fields changes the meaning of
// the rows below.
struct RedirectCase {
  std::optional<LoginState> state;
  std::string location;
  // Absent and empty are different inputs here, and both count as a role without administrator
  // rights: "/login/invoicing/42" with an empty role stays where it is.
  std::optional<std::string> role;
  const char* target;  // kStay: no redirect
};

const std::string kUser = "user";

// Rows that look alike mark the edges of the rules. Customer pages are matched by whole path
// segments: an administrator is sent from "/login/news" to "/", but stays on "/login/newsletter".
// Roles are compared without regard to case, outer blanks or the separator, so " Admin " and
// "super-admin" count, while "administrator" does not. A twin keeps its query untouched, "a%20b"
// included, whereas "/logout/help/more" has no twin and falls back to "/".
TEST(RedirectTest, SendsEachLocationToTheAreaOfItsStateAndRole) {
  const RedirectCase cases[] = {
      // Nobody signed in yet, or signed out: the signed-in area leads to the login page.
      RedirectCase{kNoStatus, "/", std::nullopt, "/login"},
      RedirectCase{kNoStatus, "/login/calendar", std::nullopt, "/login"},
      RedirectCase{kNoStatus, "/login/feedback/7?x=1", std::nullopt, "/login"},
      RedirectCase{kNoStatus, "/login", std::nullopt, kStay},
      RedirectCase{kNoStatus, "/loginx", std::nullopt, kStay},
      RedirectCase{kNoStatus, "/logout", std::nullopt, kStay},
      RedirectCase{kNoStatus, "/logout/help", std::nullopt, kStay},
      RedirectCase{kNoStatus, "/logout/profiles/123", std::nullopt, kStay},
      RedirectCase{kNoStatus, "/404", std::nullopt, kStay},
      RedirectCase{kOut, "/", kUser, "/login"},
      RedirectCase{kOut, "/login/cart", kUser, "/login"},
      RedirectCase{kOut, "/login", kUser, kStay},
      RedirectCase{kOut, "/logout/settings", kUser, kStay},
      // A sign-in or sign-out in progress never moves the user.
      RedirectCase{kProgress, "/", std::nullopt, kStay},
      RedirectCase{kProgress, "/login/cart", kUser, kStay},
      RedirectCase{kProgress, "/logout/help", kUser, kStay},
      RedirectCase{kLeaving, "/login/cart", kUser, kStay},
      RedirectCase{kLeaving, "/login", "admin", kStay},
      RedirectCase{kLeaving, "/logout/profiles", kUser, kStay},
      // Signed in: away from the login page, signed-out pages to their signed-in twins.
      RedirectCase{kIn, "/login", kUser, "/"},
      RedirectCase{kIn, "/", kUser, kStay},
      RedirectCase{kIn, "/logout", kUser, kStay},
      RedirectCase{kIn, "/login/calendar", kUser, kStay},
      RedirectCase{kIn, "/logout/forgot_credentials", kUser, "/login/forgot_credentials"},
      RedirectCase{kIn, "/logout/registration", kUser, "/login/registration"},
      RedirectCase{kIn, "/logout/registration/school", kUser, "/login/registration/school"},
      RedirectCase{kIn, "/logout/registration/client_group", kUser,
                   "/login/registration/client_group"},
      RedirectCase{kIn, "/logout/contact", kUser, "/login/contact"},
      RedirectCase{kIn, "/logout/help?x=1", kUser, "/login/help?x=1"},
      RedirectCase{kIn, "/logout/imprint", kUser, "/login/imprint"},
      RedirectCase{kIn, "/logout/privacy", kUser, "/login/privacy"},
      RedirectCase{kIn, "/logout/accessibility", kUser, "/login/accessibility"},
      RedirectCase{kIn, "/logout/settings", kUser, "/login/settings"},
      RedirectCase{kIn, "/logout/settings/language", kUser, "/login/settings/language"},
      RedirectCase{kIn, "/logout/settings/language?tab=2&x=a%20b", kUser,
                   "/login/settings/language?tab=2&x=a%20b"},
      RedirectCase{kIn, "/logout/profiles", kUser, "/"},
      RedirectCase{kIn, "/logout/profiles/123", kUser, "/"},
      RedirectCase{kIn, "/logout/help/more", kUser, "/"},
      RedirectCase{kIn, "/logout/unknown", kUser, "/"},
      // Administrators are sent back from the customer pages, whatever the spelling of the role.
      RedirectCase{kIn, "/login/news", "admin", "/"},
      RedirectCase{kIn, "/login/news?newsId=1", " Admin ", "/"},
      RedirectCase{kIn, "/login/feedback/7", "super_admin", "/"},
      RedirectCase{kIn, "/login/invoicing/1/2", "SuperAdmin", "/"},
      RedirectCase{kIn, "/login/cart", "super-admin", "/"},
      RedirectCase{kIn, "/login/calendar", "admin", "/"},
      RedirectCase{kIn, "/login/customer_data", "admin", "/"},
      RedirectCase{kIn, "/login/newsletter", "admin", kStay},
      RedirectCase{kIn, "/login/settings", "admin", kStay},
      RedirectCase{kIn, "/login/profiles", "admin", kStay},
      RedirectCase{kIn, "/", "admin", kStay},
      RedirectCase{kIn, "/logout/help", "admin", "/login/help"},
      RedirectCase{kIn, "/login", "admin", "/"},
      // Customers and unknown roles keep the customer pages.
      RedirectCase{kIn, "/login/news", "administrator", kStay},
      RedirectCase{kIn, "/login/news", std::nullopt, kStay},
      RedirectCase{kIn, "/login/invoicing/42", std::string(), kStay},
      // Paths are read as the routes find them: a trailing or doubled "/" names the same page.
      RedirectCase{kIn, "/login/", kUser, "/"},
      RedirectCase{kIn, "/login//", kUser, "/"},
      RedirectCase{kIn, "/login/?tab=1", kUser, "/"},
      RedirectCase{kNoStatus, "/login/", std::nullopt, kStay},
      RedirectCase{kOut, "/login/", kUser, kStay},
      RedirectCase{kNoStatus, "//", std::nullopt, "/login"},
      RedirectCase{kNoStatus, "/login//calendar", std::nullopt, "/login"},
      RedirectCase{kIn, "/login//news", "admin", "/"},
      RedirectCase{kIn, "/login/news/", "admin", "/"},
      RedirectCase{kIn, "/logout/help/", kUser, "/login/help"},
      RedirectCase{kIn, "/logout//settings/language", kUser, "/login/settings/language"},
      RedirectCase{kIn, "/logout/", kUser, kStay},
      RedirectCase{kIn, "/logout/profiles/", kUser, "/"},
      RedirectCase{kIn, "/calendar/", kUser, kStay},
  };
  for (const RedirectCase& c : cases) {
    std::optional<AuthenticationStatus> status;
    // Rows with kNoStatus leave the optional empty, which is how the function is told that no
    // status has arrived.
    if (c.state) status = AuthenticationStatus(*c.state);
    auto target = RouterService::redirectLocationForAuthenticationStatus(
        status, Uri::parse(c.location), c.role);
    // The enumerator goes into the failure text as its number, since the same location appears in
    // several rows with different states.
    std::string as = c.state ? std::to_string(static_cast<int>(*c.state)) : "none";
    // This has to be decided before the other branch, because building a std::string from a null
    // pointer is undefined.
    if (c.target == kStay) {
      EXPECT_EQ(target, std::nullopt)
          << c.location << " with status " << as << " went to " << target.value_or("");
    } else {
      // Wrapping the expected text in an optional makes a missing redirect an ordinary mismatch,
      // with no need to test for a value first.
      EXPECT_EQ(target, std::optional<std::string>(c.target))
          << c.location << " with status " << as;
    }
  }
}

// The check is a bare, case-sensitive prefix test on either word: "/loginx" counts as inside
// although it is no page of the area, while "/Login" does not. An empty path is outside.
TEST(LogoutLocationTest, TellsTheTwoAreasByTheirPrefix) {
  struct Case {
    std::string path;
    bool inArea;
  } cases[] = {
      {"/login", true},  {"/logout", true}, {"/login/x", true}, {"/logout/x", true},
      {"/loginx", true}, {"/", false},      {"/404", false},    {"/qr-code-registration", false},
      {"", false},       {"/Login", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouterService::isLogoutLocation(c.path), c.inArea) << c.path;
  }
}

// Only known signed-out pages have a twin. "/logout/profiles" gives none, which is why the
// redirect table sends a signed-in user from there to "/". A trailing slash is dropped before the
// query is put back: "/logout/help/?x=1" becomes "/login/help?x=1".
TEST(LogoutLocationTest, TwinKeepsQueryAndFragmentAndOnlyExistsForSignedOutPages) {
  struct Case {
    std::string location;
    std::optional<std::string> twin;
  } cases[] = {
      {"/logout/help?x=1#top", "/login/help?x=1#top"},
      {"/logout/privacy", "/login/privacy"},
      {"/logout/profiles", std::nullopt},
      {"/logout", std::nullopt},
      {"/logoutx/help", std::nullopt},
      {"/login/help", std::nullopt},
      {"/logout/help/?x=1", "/login/help?x=1"},
      {"/logout/", std::nullopt},
  };
  for (const Case& c : cases) {
    // Both sides are optionals, so one comparison covers the wrong twin, a missing twin and an
    // unexpected one.
    EXPECT_EQ(RouterService::authenticatedLocationForLogoutUri(Uri::parse(c.location)), c.twin)
        << c.location;
  }
}

}  // namespace
}  // namespace mensalo
