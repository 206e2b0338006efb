#pragma once

#include <memory>
#include <optional>

#include "src/models/company_data.h"
#include "src/screens/screen.h"

namespace mensalo {

struct TenantConfig;

// The imprint: the tenant's own, or the one of the signed-in customer's company.
class ImprintScreen : public Screen {
 public:
  explicit ImprintScreen(std::optional<CompanyData> companyData = std::nullopt);

  // The signed-in page; without company data, or where the tenant defines its own imprint
  // sections, the same as the signed-out page.
  static std::unique_ptr<ImprintScreen> fromCompanyData(
      const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig);

  const std::optional<CompanyData> companyData;
};

}  // namespace mensalo
