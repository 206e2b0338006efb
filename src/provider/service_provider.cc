/*
 * Ties a ServiceProvider to a widget through GObject data and finds it again by walking up the
 * parents. install() hangs a shared Scope on the host; a lookup takes the nearest Scope and leaves
 * a weak reference to it on the asking widget, which serves as a second source once the parent
 * chain no longer reaches the host. A replaced provider goes into the same Scope, so handlers
 * connected through dependOn() stay connected. The theme lookup walks the same parents for a
 * separate brightness mark.
 */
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

// Owned by the host's data entry, so weak references held by descendants expire with it. The
// signal sits here and not in the provider, so that connections survive a swap of the provider.
struct Scope {
  std::shared_ptr<ServiceProvider> provider;
  sigc::signal<void()> changed;
};

constexpr const char* kRememberedKey = "mensalo-service-provider-seen";

// The scope a host holds, or null.
std::shared_ptr<Scope>* heldScopeOf(Gtk::Widget& widget) {
  // The slot points to a heap-allocated shared_ptr, not to the Scope itself: that lets remember()
  // derive a weak_ptr from it. The widget stays the owner.
  return static_cast<std::shared_ptr<Scope>*>(
      g_object_get_data(G_OBJECT(widget.gobj()), kScopeKey));
}

Scope* scopeOf(Gtk::Widget& widget) {
  std::shared_ptr<Scope>* held = heldScopeOf(widget);
  return held ? held->get() : nullptr;
}

std::weak_ptr<Scope>* rememberedOf(Gtk::Widget& widget) {
  return static_cast<std::weak_ptr<Scope>*>(
      g_object_get_data(G_OBJECT(widget.gobj()), kRememberedKey));
}

// A widget keeps the scope it last found above it: a page the navigator has taken out of the
// window, or a screen whose reply or timer runs after it left, still reaches its services.
void remember(Gtk::Widget& context, const std::shared_ptr<Scope>& scope) {
  std::weak_ptr<Scope>* seen = rememberedOf(context);
  // Saves an allocation on repeated lookups. An expired reference locks to null, differs from the
  // live scope and is replaced.
  if (seen != nullptr && seen->lock() == scope) return;
  // Setting the key again runs the destroy function on the previous weak_ptr, so replacing it does
  // not leak.
  g_object_set_data_full(G_OBJECT(context.gobj()), kRememberedKey, new std::weak_ptr<Scope>(scope),
                         [](gpointer data) { delete static_cast<std::weak_ptr<Scope>*>(data); });
}

// Scopes on the present parent chain win over remembered ones. The result is a plain pointer that
// keeps nothing alive: use it at once and do not store it.
Scope* nearestScope(Gtk::Widget& context) {
  for (Gtk::Widget* w = &context; w != nullptr; w = w->get_parent()) {
    if (std::shared_ptr<Scope>* held = heldScopeOf(*w); held && *held) {
      if (w != &context) remember(context, *held);
      return held->get();
    }
  }
  // Out of the tree: the scope the widget, or the nearest ancestor still with it, saw last.
  for (Gtk::Widget* w = &context; w != nullptr; w = w->get_parent()) {
    // An expired memory is passed over and the walk goes on. If a detached page asked earlier but
    // its child never did, the child finds the scope through the page.
    if (std::weak_ptr<Scope>* seen = rememberedOf(*w)) {
      if (std::shared_ptr<Scope> scope = seen->lock()) return scope.get();
    }
  }
  return nullptr;
}

ServiceProvider::ModeLookup& modeLookup() {
  static ServiceProvider::ModeLookup lookup = nullptr;
  return lookup;
}

Scope& requireScope(Gtk::Widget& context) {
  Scope* scope = nearestScope(context);
  // A scope whose provider is null counts as not found, so of() and read() can dereference without
  // a check.
  if (!scope || !scope->provider) throw ServiceProviderNotFound();
  return *scope;
}

}  // namespace

// Two missing records compare equal, and a change of tenant or service pointer alone does not
// count. Providers sharing one Settings object also compare equal, even if it was edited in
// between.
bool ServiceProvider::updateShouldNotify(const ServiceProvider& old) const {
  auto text = [](const std::shared_ptr<Settings>& s) { return s ? s->toMap().dump() : ""; };
  return text(settings) != text(old.settings);
}

void ServiceProvider::install(Gtk::Widget& host, std::shared_ptr<ServiceProvider> provider) {
  Scope* scope = scopeOf(host);
  if (!scope) {
    auto* held = new std::shared_ptr<Scope>(std::make_shared<Scope>());
    scope = held->get();
    g_object_set_data_full(G_OBJECT(host.gobj()), kScopeKey, held, [](gpointer data) {
      delete static_cast<std::shared_ptr<Scope>*>(data);
    });
  }
  // The old provider is moved out first so that it lives through the comparison, and the signal
  // comes last so that handlers calling of() get the new one. A first install, or a null on either
  // side, emits nothing.
  auto old = std::move(scope->provider);
  scope->provider = std::move(provider);
  if (old && scope->provider && scope->provider->updateShouldNotify(*old)) scope->changed.emit();
}

// Connects to the scope found now. The handler is not tied to the context's lifetime, so the
// caller must disconnect it before anything it captures goes.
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
  // The nearest mark wins, the context's own included: dark on the parent beats light on the
  // grandparent. The theme controller is asked only when the whole chain carries no mark.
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
