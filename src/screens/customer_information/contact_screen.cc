/*
 * Sets up a contact page with a placeholder title and picks, through its factory, whether the page
 * works from tenant data or from a company.
 */
#include "src/screens/customer_information/contact_screen.h"

#include "src/config/tenant_config.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/placeholder_title.h"

namespace mensalo {

ContactScreen::ContactScreen(bool useTenantServiceCenters, std::optional<CompanyData> companyData)
    : Screen("screen_contact"),
      useTenantServiceCenters(useTenantServiceCenters),
      companyData(std::move(companyData)) {
  showPlaceholderTitle(*this, &AppLocalizations::navigation_drawer_label_contact);
}

std::unique_ptr<ContactScreen> ContactScreen::fromCompanyData(
    const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig) {
  // The tenant's setting wins even when company data is present; the data is then left out of the
  // page.
  if (!companyData || tenantConfig.company.alwaysUseTenantContact) {
    return std::make_unique<ContactScreen>(true, std::nullopt);
  }
  return std::make_unique<ContactScreen>(false, companyData);
}

}  // namespace mensalo
