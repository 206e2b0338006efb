/*
 * Draws the login screen for the combinations of tenant, brightness and width and writes a PNG of
 * each, once with stored profiles and once with a failed version check. allCases() supplies the
 * parameters, and caseName() names both the test instance and its picture, so a failing test leads
 * straight to its image.
 */
#include "tests/screens/login/login_screen_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

struct LookCase {
  Tenant tenant;
  Brightness brightness;
  bool wide;
};

// The tenant's numeric value is the index, so the table must keep the order of the enum and grow
// with it. The result has to be unique and hold just letters, digits and underscores, because
// GoogleTest takes it as a test name.
std::string caseName(const LookCase& c) {
  const char* tenants[] = {"orv", "plattora", "vik"};
  return std::string(tenants[static_cast<int>(c.tenant)]) + "_" + (c.wide ? "wide" : "narrow") +
         "_" + (c.brightness == Brightness::dark ? "dark" : "light");
}

class LoginScreenLook : public LoginScreenFixture,
                        public ::testing::WithParamInterface<LookCase> {};

TEST_P(LoginScreenLook, WritesThePicture) {
  const LookCase& c = GetParam();
  tenant = c.tenant;
  brightness = c.brightness;
  settings->users.push_back(
      namedProfile(kCustomer, "Anna", "Schmidt", "Grundschule am See, Klasse 4b"));
  settings->users.push_back(profile(kSecond, std::nullopt));
  start("/login", c.wide ? 1280 : 480, c.wide ? 720 : 820);
  run(300);
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(screen()->wide(), c.wide);
  EXPECT_EQ(profileTitles().size(), 2u);
  EXPECT_FALSE(WidgetTester::writePng(root(), "login_screen_" + caseName(c)).empty());
}

TEST_P(LoginScreenLook, WritesTheFailurePicture) {
  const LookCase& c = GetParam();
  tenant = c.tenant;
  brightness = c.brightness;
  versionAnswer = Json{{"success", false}, {"error-code", 111}};
  start("/login", c.wide ? 1280 : 480, c.wide ? 720 : 820);
  run(300);
  EXPECT_TRUE(shown("login_version_card"));
  EXPECT_FALSE(WidgetTester::writePng(root(), "login_screen_failure_" + caseName(c)).empty());
}

// 3 tenants, 2 brightnesses and 2 widths give 12 cases, so the two tests above write 24 pictures.
std::vector<LookCase> allCases() {
  std::vector<LookCase> cases;
  for (Tenant t : {Tenant::orv, Tenant::plattora, Tenant::vik})
    for (Brightness b : {Brightness::light, Brightness::dark})
      for (bool wide : {false, true})
        cases.push_back({t, b, wide});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tenants, LoginScreenLook, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return caseName(info.param); });

}  // namespace
}  // namespace mensalo::testing
