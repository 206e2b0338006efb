/*
 * Checks the configuration of the three tenants: that it is complete, that its files exist, that
 * the fallbacks for absent pictures work and that the legal templates can be filled. The tests
 * read the configurations through TenantConfig::of; where one needs other values it changes a
 * copy. The completeness test looks for the images on disk and so needs MENSALO_SOURCE_DIR in the
 * environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "src/config/endpoints.h"
#include "src/config/tenant_config.h"

namespace mensalo {
namespace {

bool underExample(const std::string& address) {
  if (address.empty()) return true;
  size_t at = address.find('@');
  std::string host = address;
  if (at != std::string::npos) {
    host = address.substr(at + 1);
  } else {
    size_t scheme = host.find("://");
    if (scheme != std::string::npos) host = host.substr(scheme + 3);
    // Without a slash find returns npos, and substr then keeps the whole host.
    host = host.substr(0, host.find('/'));
  }
  // ".example" has 8 characters. The size test keeps the subtraction from wrapping around on a
  // shorter host and also turns down the bare suffix with no name before it.
  return host.size() > 8 && host.compare(host.size() - 8, 8, ".example") == 0;
}

TEST(TenantConfig, EveryTenantIsCompleteAndFictional) {
  const char* source = std::getenv("MENSALO_SOURCE_DIR");
  // The image paths below are built from this pointer, so the test has to stop here when the
  // variable is unset.
  ASSERT_NE(source, nullptr);
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    const TenantConfig& c = TenantConfig::of(tenant);
    // Names the tenant in each failure message of this pass, since the same checks run three
    // times.
    SCOPED_TRACE(c.key);
    EXPECT_EQ(c.key, tenantName(tenant));
    EXPECT_EQ(c.technical.procedurePrefix, endpoints::kRealm);
    for (const std::string& address :
         {c.company.email, c.company.website, c.company.contactUrl, c.imprint.email,
          c.imprint.website, c.company.publicContact.email, c.company.publicContact.website}) {
      EXPECT_TRUE(underExample(address)) << address;
    }
    for (const ServiceCenterInfo& center : c.company.serviceCenters) {
      EXPECT_TRUE(underExample(center.email)) << center.email;
    }
    // The loop above passes without a single check on an empty list, so the list itself must be
    // shown to have entries.
    EXPECT_FALSE(c.company.serviceCenters.empty());
    EXPECT_FALSE(c.legal.privacyHtml.empty());
    // The accessibility text is the same for each tenant, while the privacy text is only required
    // to be there.
    EXPECT_EQ(c.legal.accessibilityHtml, accessibilityStatementHtml());
    EXPECT_EQ(c.legal.registrationContractText.has_value(), tenant == Tenant::vik);
    EXPECT_EQ(c.company.alwaysUseTenantContact, tenant == Tenant::vik);
    // Only vik has a home picture of its own; the others show their first branding picture.
    EXPECT_EQ(c.branding.dashboardFoodInfoImage.has_value(), tenant == Tenant::vik);
    EXPECT_EQ(c.branding.registrationHeaderImage.has_value(), tenant == Tenant::vik);
    // Every configured image exists among the assets.
    for (const auto& image :
         {c.branding.loginBackground, c.branding.loginBackgroundMobile,
          c.branding.dashboardFoodInfoImage, c.branding.legalHeaderImage,
          c.branding.registrationHeaderImage, c.branding.logo, c.branding.logoDark,
          c.branding.loginLogo, c.branding.loginLogoDark, c.branding.headerLogo}) {
      // An unset image is allowed at this point; which pictures a tenant must have is checked in
      // the branding test.
      if (image) {
        EXPECT_TRUE(std::filesystem::exists(std::string(source) + "/assets/" + *image)) << *image;
      }
    }
    // The theme gallery dereferences headerLogo without looking, so each tenant has to set it.
    ASSERT_TRUE(c.branding.headerLogo.has_value());
  }
  // A value outside the enum gives the vik configuration instead of failing.
  EXPECT_EQ(TenantConfig::of(static_cast<Tenant>(5)).key, "vik");
}

// Which login pictures each tenant has: the paths are configuration, their presence and the
// background's placement are not.
TEST(TenantConfig, BrandingHoldsEachTenantsLoginPictures) {
  // One row per tenant: the flags say whether a picture is set, not which path it has.
  struct Case {
    Tenant tenant;
    bool loginBackgroundMobile;
    BackgroundAlignment alignment;
    bool logoDark;
    bool loginLogo;
    bool loginLogoDark;
  };
  const Case cases[] = {
      {Tenant::orv, false, BackgroundAlignment::topCenter, false, true, false},
      {Tenant::plattora, false, BackgroundAlignment::topCenter, true, true, true},
      {Tenant::vik, true, BackgroundAlignment::centerRight, false, false, false},
  };
  for (const Case& c : cases) {
    const BrandingAssets& b = TenantConfig::of(c.tenant).branding;
    SCOPED_TRACE(tenantName(c.tenant));
    EXPECT_TRUE(b.loginBackground.has_value());
    EXPECT_EQ(b.loginBackgroundMobile.has_value(), c.loginBackgroundMobile);
    EXPECT_EQ(b.loginBackgroundAlignment, c.alignment);
    EXPECT_TRUE(b.logo.has_value());
    EXPECT_EQ(b.logoDark.has_value(), c.logoDark);
    EXPECT_EQ(b.loginLogo.has_value(), c.loginLogo);
    EXPECT_EQ(b.loginLogoDark.has_value(), c.loginLogoDark);
    // Absent dark pictures stand for the light ones.
    EXPECT_EQ(b.logoDarkOrDefault(), c.logoDark ? b.logoDark : b.logo);
    // For vik both login logos are absent, so the fallback is itself expected to be empty.
    EXPECT_EQ(b.loginLogoDarkOrDefault(), c.loginLogoDark ? b.loginLogoDark : b.loginLogo);
    EXPECT_EQ(b.loginBackgroundMobileOrDefault(),
              c.loginBackgroundMobile ? b.loginBackgroundMobile : b.loginBackground);
  }
  // The dark pictures are pictures of their own, not the light ones again.
  const BrandingAssets& plattora = TenantConfig::of(Tenant::plattora).branding;
  // The loop would also pass if a dark path repeated the light one. Plattora is the one row with
  // both dark flags set, so the difference is tested there.
  EXPECT_NE(plattora.logoDark, plattora.logo);
  EXPECT_NE(plattora.loginLogoDark, plattora.loginLogo);
}

// The desktop entry and the software centre show the build's tenant under the names the program
// itself uses.
TEST(TenantConfig, DesktopIdentityOfTheBuildMatchesTheTenant) {
  const TenantConfig* build = nullptr;
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik})
    if (tenantName(tenant) == MENSALO_TENANT) build = &TenantConfig::of(tenant);
  // The pointer stays null when MENSALO_TENANT matches none of the three names; stopping here
  // prevents the dereferences below.
  ASSERT_NE(build, nullptr) << MENSALO_TENANT;
  EXPECT_EQ(build->title, MENSALO_APP_NAME);
  EXPECT_EQ(build->company.website, MENSALO_APP_HOMEPAGE);
  EXPECT_EQ(build->company.name, MENSALO_APP_DEVELOPER);
}

TEST(TenantConfig, LegalPlaceholdersPreferTrimmedLegalPhone) {
  const TenantConfig& plattora = TenantConfig::of(Tenant::plattora);
  auto values = plattora.legalPlaceholders();
  // Adding or removing a placeholder changes this count, so the number has to be kept in step with
  // the table.
  ASSERT_EQ(values.size(), 10u);
  std::map<std::string, std::string> byName(values.begin(), values.end());
  // A missing name would make operator[] insert an empty string, which differs from the number
  // expected here. Plattora's number is spelled out, whereas orv below is expected to show its
  // company phone.
  EXPECT_EQ(byName["companyPhone"], "+49 321 9876541");
  EXPECT_EQ(byName["appName"], plattora.appName);
  EXPECT_EQ(byName["companyContactUrl"], plattora.company.contactUrl);
  auto orv = TenantConfig::of(Tenant::orv).legalPlaceholders();
  std::map<std::string, std::string> orvByName(orv.begin(), orv.end());
  EXPECT_EQ(orvByName["companyPhone"], TenantConfig::of(Tenant::orv).company.phone);
}

// The legal pages and the configuration share one table: the contact page comes from the web
// site as the page links it, not from a second address that can say otherwise.
TEST(TenantConfig, LegalContactPlaceholderIsMadeFromTheWebSite) {
  // The rows cover a plain site, a trailing slash that must not be doubled, surrounding blanks
  // that are cut off, and a blank or empty site that gives no link at all.
  struct Case {
    const char* website;
    const char* expected;
  } cases[] = {
      {"https://www.a.example", "https://www.a.example/kontakt"},
      {"https://www.a.example/", "https://www.a.example/kontakt"},
      {"  https://www.a.example  ", "https://www.a.example/kontakt"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // A copy, because the configuration behind TenantConfig::of is read by the other tests as
    // well.
    TenantConfig config = TenantConfig::of(Tenant::vik);
    config.company.website = c.website;
    // Set to a different host on purpose: if the placeholder were taken from this field, the
    // comparison below would show it.
    config.company.contactUrl = "https://elsewhere.example/kontakt";
    auto values = config.legalPlaceholders();
    std::map<std::string, std::string> byName(values.begin(), values.end());
    EXPECT_EQ(byName["companyContactUrl"], c.expected) << c.website;
    EXPECT_EQ(contactPageUrl(c.website), c.expected) << c.website;
  }
}

TEST(TenantConfig, TemplatesUseOnlyKnownPlaceholders) {
  std::set<std::string> known;
  // The names are collected from orv alone and then applied to the templates of all three tenants,
  // so a name that orv lacks counts as unknown.
  for (const auto& [name, value] : TenantConfig::of(Tenant::orv).legalPlaceholders()) {
    known.insert(name);
  }
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    const TenantConfig& c = TenantConfig::of(tenant);
    for (const std::string* html : {&c.legal.privacyHtml, &c.legal.accessibilityHtml}) {
      // Going on at + 2 steps over the opening braces just handled; searching from at again would
      // find the same pair forever.
      for (size_t at = html->find("{{"); at != std::string::npos; at = html->find("{{", at + 2)) {
        size_t end = html->find("}}", at);
        ASSERT_NE(end, std::string::npos);
        // For "{{appName}}" at position 0 the closing braces are at 9, so the name is the 9 - 0 -
        // 2 = 7 characters from position 2. Blanks inside the braces would become part of the name
        // and fail.
        EXPECT_TRUE(known.count(html->substr(at + 2, end - at - 2))) << html->substr(at, end - at);
      }
    }
  }
  const std::string& a11y = accessibilityStatementHtml();
  // The needles are compared with the raw source, so entities such as &auml; must be spelled as
  // they are in the text.
  for (const char* needle : {"<h2>Geltungsbereich</h2>", "<h3>Evaluationsmethode</h3>",
                             "Barrierefreiheitsst&auml;rkungsgesetzes (BFSG)",
                             "<strong>Farbkontraste:</strong>", "31.12.2025"}) {
    EXPECT_NE(a11y.find(needle), std::string::npos) << needle;
  }
}

}  // namespace
}  // namespace mensalo
