#include "src/provider/service_provider.h"

#include <gtkmm/container.h>
#include <gtkmm/widget.h>

#include "src/config/tenant_config.h"
#include "src/themes/tenant_themes.h"
#include "src/themes/theme_controller.h"

namespace mensalo {

namespace {

constexpr const char* kScopeKey = "mensalo-service-provider";
constexpr const char* kBrightnessKey = "mensalo-theme-brightness";

struct Scope {
  std::shared_ptr<ServiceProvider> provider;
  sigc::signal<void()> changed;
};

Scope* scopeOf(Gtk::Widget& widget) {
  return static_cast<Scope*>(g_object_get_data(G_OBJECT(widget.gobj()), kScopeKey));
}

Scope* nearestScope(Gtk::Widget& context) {
  for (Gtk::Widget* w = &context; w != nullptr; w = w->get_parent()) {
    if (Scope* scope = scopeOf(*w)) return scope;
  }
  return nullptr;
}

ServiceProvider::ModeLookup& modeLookup() {
  static ServiceProvider::ModeLookup lookup = nullptr;
  return lookup;
}

Scope& requireScope(Gtk::Widget& context) {
  Scope* scope = nearestScope(context);
  if (!scope || !scope->provider) throw ServiceProviderNotFound();
  return *scope;
}

}  // namespace

bool ServiceProvider::updateShouldNotify(const ServiceProvider& old) const {
  auto text = [](const std::shared_ptr<Settings>& s) { return s ? s->toMap().dump() : ""; };
  return text(settings) != text(old.settings);
}

void ServiceProvider::install(Gtk::Widget& host, std::shared_ptr<ServiceProvider> provider) {
  Scope* scope = scopeOf(host);
  if (!scope) {
    scope = new Scope();
    g_object_set_data_full(G_OBJECT(host.gobj()), kScopeKey, scope,
                           [](gpointer data) { delete static_cast<Scope*>(data); });
  }
  auto old = std::move(scope->provider);
  scope->provider = std::move(provider);
  if (old && scope->provider && scope->provider->updateShouldNotify(*old)) scope->changed.emit();
}

sigc::connection ServiceProvider::dependOn(Gtk::Widget& context, std::function<void()> rebuild) {
  return requireScope(context).changed.connect(std::move(rebuild));
}

ServiceProvider& ServiceProvider::of(Gtk::Widget& context) {
  return *requireScope(context).provider;
}

ServiceProvider* ServiceProvider::maybeOf(Gtk::Widget& context) {
  Scope* scope = nearestScope(context);
  return scope ? scope->provider.get() : nullptr;
}

ServiceProvider& ServiceProvider::read(Gtk::Widget& context) {
  return *requireScope(context).provider;
}

Tenant ServiceProvider::tenantOf(Gtk::Widget& context) {
  return of(context).tenant;
}

Tenant ServiceProvider::tenantRead(Gtk::Widget& context) {
  return read(context).tenant;
}

std::shared_ptr<Settings> ServiceProvider::settingsOf(Gtk::Widget& context) {
  return of(context).settings;
}

const TenantConfig& ServiceProvider::tenantConfig(Gtk::Widget& context) {
  return TenantConfig::of(of(context).tenant);
}

Environment ServiceProvider::environment(Gtk::Widget& context) {
  auto& provider = of(context);
  ModeLookup lookup = modeLookup();
  return EnvironmentTenant::getEnvironment(provider.tenant,
                                           lookup ? lookup(provider) : AppMode::production);
}

void ServiceProvider::setModeLookup(ModeLookup lookup) {
  modeLookup() = lookup;
}

Theme ServiceProvider::theme(Gtk::Widget& context) {
  auto& provider = of(context);
  std::optional<Brightness> brightness;
  for (Gtk::Widget* w = &context; w != nullptr && !brightness; w = w->get_parent()) {
    if (gpointer mark = g_object_get_data(G_OBJECT(w->gobj()), kBrightnessKey)) {
      brightness = GPOINTER_TO_INT(mark) == 2 ? Brightness::dark : Brightness::light;
    }
  }
  if (!brightness) {
    brightness =
        provider.themeController ? provider.themeController->brightness() : Brightness::light;
  }
  return TenantThemes::getTheme(provider.tenant, *brightness);
}

ColorScheme ServiceProvider::colorScheme(Gtk::Widget& context) {
  return theme(context).colorScheme;
}

void ServiceProvider::setBrightnessAt(Gtk::Widget& widget, Brightness brightness) {
  // Stored as 1 or 2, so that no mark (null) stays distinguishable.
  g_object_set_data(G_OBJECT(widget.gobj()), kBrightnessKey,
                    GINT_TO_POINTER(brightness == Brightness::dark ? 2 : 1));
}

}  // namespace mensalo
