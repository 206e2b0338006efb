#pragma once

#include <string>

#include "mensalo/ui/svg_image.h"
#include "src/config/tenant.h"

namespace mensalo {

struct Theme;

// The tenant's vector logo in the header of both shells. The vik logo is drawn through the dark
// logo colour mapper when the theme on screen is dark.
class TenantHeaderLogo : public ui::SvgImage {
 public:
  explicit TenantHeaderLogo(std::string logoAsset,
                            ui::Alignment alignment = ui::Alignment::center(),
                            ui::BoxFit fit = ui::BoxFit::contain);

  // Draws the logo for the build's tenant and the theme on screen; call again on theme changes.
  void build(Tenant tenant, const Theme& theme);
  bool mapsColors() const { return mapped_; }

  static bool needsDarkTreatment(Tenant tenant, const Theme& theme);

 private:
  std::string logoAsset_;
  bool mapped_ = false;
  bool built_ = false;
};

}  // namespace mensalo
