#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/config/technical_identifiers.h"
#include "src/config/tenant.h"

namespace mensalo {

enum class BackgroundAlignment { topCenter, centerRight };

// Image assets of a tenant, as paths below the asset folder ("images/...").
struct BrandingAssets {
  std::optional<std::string> loginBackground;
  std::optional<std::string> loginBackgroundMobile;  // absent: loginBackground
  BackgroundAlignment loginBackgroundAlignment = BackgroundAlignment::topCenter;
  std::optional<std::string> dashboardFoodInfoImage;
  std::optional<std::string> legalHeaderImage;
  std::optional<std::string> registrationHeaderImage;
  std::optional<std::string> logo;
  std::optional<std::string> logoDark;  // absent: logo
  std::optional<std::string> loginLogo;
  std::optional<std::string> loginLogoDark;  // absent: loginLogo
  std::optional<std::string> headerLogo;

  std::optional<std::string> loginBackgroundMobileOrDefault() const {
    return loginBackgroundMobile ? loginBackgroundMobile : loginBackground;
  }
  std::optional<std::string> logoDarkOrDefault() const { return logoDark ? logoDark : logo; }
  std::optional<std::string> loginLogoDarkOrDefault() const {
    return loginLogoDark ? loginLogoDark : loginLogo;
  }
};

struct PublicContactInfo {
  std::string name;     // may hold several lines
  std::string address;  // several lines
  std::string phone;
  std::string fax;
  std::string email;
  std::string website;
  std::string label;
};

struct ServiceCenterInfo {
  std::string name;
  std::string region;
  std::string phone;
  std::string email;
  std::string fax;      // empty: the contact page's own fax stands in
  std::string address;  // several lines
};

struct CompanyInfo {
  std::string name;
  std::string street;
  std::string postalCode;
  std::string city;
  std::string phone;
  std::optional<std::string> legalPhone;  // absent: phone
  std::string fax;
  std::string email;
  std::string website;
  std::string contactUrl;
  PublicContactInfo publicContact;
  std::vector<ServiceCenterInfo> serviceCenters;
  bool alwaysUseTenantContact = false;
};

struct ImprintSection {
  std::string title;
  std::string address;
  std::string phone;
  std::string website;
  std::string email;
  std::string manager;
  std::string registerCourt;
  std::string registerNumber;
  std::string vatId;
};

struct ImprintInfo {
  std::string companyName;
  std::string address;  // several lines
  std::string phone;
  std::string fax;
  std::string email;
  std::string website;
  std::string manager;
  std::string registerCourt;
  std::string registerNumber;
  std::string vatId;
  std::vector<std::string> credits;
  std::vector<ImprintSection> sections;
};

struct LegalInfo {
  std::optional<std::string> registrationContractText;
  std::string privacyHtml;
  std::string accessibilityHtml;
};

// The compiled-in configuration of one tenant.
struct TenantConfig {
  std::string key;
  std::string title;
  std::string appName;
  BrandingAssets branding;
  CompanyInfo company;
  ImprintInfo imprint;
  LegalInfo legal;
  TechnicalIdentifiers technical;

  // The configuration of a tenant, by the tenant index rule.
  static const TenantConfig& of(Tenant tenant);
  // The link under a contract-change notice that names none: the first tenant's company web
  // site, the same for every tenant.
  static const std::string& changeContractLink() { return of(Tenant::orv).company.website; }
  // Placeholder name and value for the legal templates ("companyName", ...), in the order they
  // are applied.
  std::vector<std::pair<std::string, std::string>> legalPlaceholders() const;
};

// The contact page made from a web site: empty for none, "kontakt" after a trailing "/".
std::string contactPageUrl(const std::string& website);

// The accessibility statement template, the same for every tenant.
const std::string& accessibilityStatementHtml();

// One constant per tenant, each in its own source under tenants/.
const TenantConfig& orvTenantConfig();
const TenantConfig& plattoraTenantConfig();
const TenantConfig& vikTenantConfig();

}  // namespace mensalo
