#pragma once

#include <memory>
#include <optional>

#include "src/models/company_data.h"
#include "src/screens/screen.h"

namespace mensalo {

struct TenantConfig;

// The contact page: the tenant's service centres, or the signed-in customer's company.
class ContactScreen : public Screen {
 public:
  explicit ContactScreen(bool useTenantServiceCenters = true,
                         std::optional<CompanyData> companyData = std::nullopt);

  // The signed-in page; without company data, or where the tenant always shows its own contact,
  // the same as the signed-out page.
  static std::unique_ptr<ContactScreen> fromCompanyData(
      const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig);

  const bool useTenantServiceCenters;
  const std::optional<CompanyData> companyData;
};

}  // namespace mensalo
