/*
 * Writes pictures of the signed-in and signed-out shell for pairs of tenant and brightness. One
 * test body walks through the layouts and saves a picture at each stage, while the parameter
 * supplies the theme and the end of the picture's name, so the cases do not overwrite each other.
 * Theme and tenant are set before the first route opens, and the destructor puts the light theme
 * back for the tests that follow.
 */
#include <gtest/gtest.h>

#include "src/themes/tenant_themes.h"
#include "src/widgets/widget_theme.h"
#include "tests/screens/shell/shell_fixture.h"

namespace mensalo {
namespace {

using testing::ShellFixture;

struct LookCase {
  Tenant tenant;
  Brightness brightness;
};

class ShellLook : public ShellFixture, public ::testing::WithParamInterface<LookCase> {
 public:
  ~ShellLook() override { test::useTheme(Brightness::light); }

  // Runs the loop first so that the last navigation or resize is in the picture. A name comes out
  // as "shell_signed_in_wide_orv_dark".
  void picture(const std::string& what) {
    run();
    test::writeSettledPng(root(), "shell_" + what + "_" + suffix());
  }
  std::string suffix() const {
    return std::string(tenantName(GetParam().tenant)) + "_" +
           (GetParam().brightness == Brightness::dark ? "dark" : "light");
  }
  // Static, because the suite's name generator calls it without a fixture object.
  static const char* tenantName(Tenant t) {
    return t == Tenant::orv ? "orv" : t == Tenant::vik ? "vik" : "plattora";
  }
};

// Both frames in both layouts, with the end drawer open once, as a person would see them.
TEST_P(ShellLook, BothFramesNarrowAndWide) {
  const auto& c = GetParam();
  test::useTheme(c.brightness);
  provider->tenant = c.tenant;
  ServiceProvider::setBrightnessAt(frame, c.brightness);
  // Comes after useTheme, so the tenant's own theme is the one in place when the pages are built.
  WidgetTheme::setCurrent(TenantThemes::getTheme(c.tenant, c.brightness));
  auto user = current(kCustomer);
  user->client = Client::fromMap(
      Json{{"id", "client/1"},
           {"vCard", {{"names", Json::array({{{"givenName", "Mia"}, {"surname", "Meyer"}}})}}}});

  resize(799, 640);
  go("/");
  picture("signed_in_narrow_home");
  go("/login/calendar");
  click("shell_drawer_button");
  ASSERT_TRUE(signedInFrame()->scaffold().isEndDrawerOpen());
  picture("signed_in_narrow_drawer");
  resize(1100, 640);
  go("/login/calendar");
  picture("signed_in_wide");

  // No sign-out happens here: the customer stays current and the route alone brings up the
  // signed-out frame.
  go("/logout/help");
  picture("signed_out_wide");
  resize(799, 640);
  picture("signed_out_narrow");
}

INSTANTIATE_TEST_SUITE_P(Tenants, ShellLook,
                         ::testing::Values(LookCase{Tenant::orv, Brightness::light},
                                           LookCase{Tenant::orv, Brightness::dark},
                                           LookCase{Tenant::vik, Brightness::light},
                                           LookCase{Tenant::vik, Brightness::dark}),
                         [](const auto& info) {
                           // GoogleTest accepts only unique names of letters, digits and
                           // underscores here, such as "orv_dark".
                           return std::string(ShellLook::tenantName(info.param.tenant)) +
                                  (info.param.brightness == Brightness::dark ? "_dark" : "_light");
                         });

}  // namespace
}  // namespace mensalo
