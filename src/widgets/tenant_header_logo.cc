/*
 * Shows the tenant's logo, recoloured for the vik tenant on a dark theme, with build() deciding on
 * each call whether the image source must be set anew.
 */
#include "src/widgets/tenant_header_logo.h"

#include "mensalo/ui/asset_path.h"
#include "src/themes/theme.h"
#include "src/themes/vik_dark_logo_color_mapper.h"

namespace mensalo {

TenantHeaderLogo::TenantHeaderLogo(std::string logoAsset, ui::Alignment alignment, ui::BoxFit fit)
    : logoAsset_(std::move(logoAsset)) {
  setAlignment(alignment);
  setFit(fit);
  set_name("TenantHeaderLogo");
}

bool TenantHeaderLogo::needsDarkTreatment(Tenant tenant, const Theme& theme) {
  return tenant == Tenant::vik && theme.colorScheme.brightness == Brightness::dark;
}

void TenantHeaderLogo::build(Tenant tenant, const Theme& theme) {
  bool mapped = needsDarkTreatment(tenant, theme);
  // built_ lets the first call through even when no mapping is needed, since mapped_ starts out
  // false as well.
  if (built_ && mapped == mapped_) return;
  built_ = true;
  mapped_ = mapped;
  setSource(ui::assetPath(logoAsset_), mapped ? VikDarkLogoColorMapper::stylesheet() : "");
}

}  // namespace mensalo
