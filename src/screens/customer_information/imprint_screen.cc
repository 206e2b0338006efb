/*
 * Sets up an imprint page with a placeholder title; its factory decides whether company data is
 * stored in it.
 */
#include "src/screens/customer_information/imprint_screen.h"

#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

ImprintScreen::ImprintScreen(std::optional<CompanyData> companyData)
    : Screen("screen_imprint"), companyData(std::move(companyData)) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_imprint);
}

std::unique_ptr<ImprintScreen> ImprintScreen::fromCompanyData(
    const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig) {
  // One imprint section of the tenant is enough to leave the company data out, even for a
  // signed-in customer.
  if (!companyData || !tenantConfig.imprint.sections.empty()) {
    return std::make_unique<ImprintScreen>(std::nullopt);
  }
  return std::make_unique<ImprintScreen>(companyData);
}

}  // namespace mensalo
