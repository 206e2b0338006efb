/*
 * Maps a tenant and a brightness to a finished theme by choosing among the tenants' getter
 * functions.
 */
#include "src/themes/tenant_themes.h"

#include "src/themes/orv_app_theme.h"
#include "src/themes/plattora_app_theme.h"
#include "src/themes/vik_app_theme.h"

namespace mensalo {
namespace {

using ThemeGetter = Theme (*)();

}  // namespace

Theme TenantThemes::lightTheme(Tenant tenant) {
  // Choosing a function pointer first and calling only the picked one avoids building the themes
  // of the other tenants.
  ThemeGetter orv = &OrvAppTheme::lightTheme, plattora = &PlattoraAppTheme::lightTheme,
              vik = &VikAppTheme::lightTheme;
  return pickForTenant(tenant, orv, plattora, vik)();
}

Theme TenantThemes::darkTheme(Tenant tenant) {
  ThemeGetter orv = &OrvAppTheme::darkTheme, plattora = &PlattoraAppTheme::darkTheme,
              vik = &VikAppTheme::darkTheme;
  return pickForTenant(tenant, orv, plattora, vik)();
}

Theme TenantThemes::getTheme(Tenant tenant, Brightness brightness) {
  // Anything other than light gets the dark theme.
  return brightness == Brightness::light ? lightTheme(tenant) : darkTheme(tenant);
}

}  // namespace mensalo
