#include "entrypoints/app_start.h"

#include <gtkmm/container.h>
#include <gtkmm/main.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "mensalo/ui/text_warmup.h"
#include "src/app/app.h"
#include "src/app/first_screen_fonts.h"
#include "src/channels/platform_channel.h"
#include "src/config/app_mode.h"
#include "src/config/tenant_config.h"
#include "src/screens/login/login_logo.h"
#include "src/services/authentication_service.h"
#include "src/services/orientation_service.h"
#include "src/services/push_service.h"

namespace mensalo {
namespace {

constexpr const char* kEnvironmentVariable = "MENSALO_ENVIRONMENT";

std::unique_ptr<MessengerChannelInvoker>& hostInvoker() {
  static std::unique_ptr<MessengerChannelInvoker> invoker;
  return invoker;
}

// The messenger dies with its view: stop routing calls to it then.
void forgetMessenger(GtkWidget*, gpointer invoker) {
  auto& current = hostInvoker();
  if (current.get() != invoker) return;
  if (ChannelInvoker::current() == current.get()) ChannelInvoker::setCurrent(nullptr);
  current.reset();
}

// The C++ bindings register the types of the toolkit and their own, some thousand of them, and
// each type's wrapper, once, on the main thread. Not on a worker: a type registered there while
// the main thread initialises a class that needs it (the toolkit's theme does so as it is read)
// deadlocks both threads inside GLib's type system, and the window never appears.
void initialiseBindings() {
  static std::once_flag once;
  std::call_once(once, [] { Gtk::Main::init_gtkmm_internals(); });
}

}  // namespace

void prepareApplication(Tenant tenant) {
  if (const auto& background = TenantConfig::of(tenant).branding.loginBackground) {
    LoginPicture::decodeEarly(*background);
  }
}

void toolkitStarted(Tenant) {
  ui::startTextWarmup(firstScreenFonts());
}

int startApplication(embedding::AppHost* host, Tenant tenant) {
  if (host == nullptr || host->container == nullptr || host->messenger == nullptr) return 2;
  initialiseBindings();

  auto& invoker = hostInvoker();
  invoker = std::make_unique<MessengerChannelInvoker>(host->messenger);
  ChannelInvoker::setCurrent(invoker.get());
  g_signal_connect(host->container, "destroy", G_CALLBACK(forgetMessenger), invoker.get());

  // The environment may be chosen for the whole run at start (./run picks the local simulator);
  // without a choice the program starts in production.
  if (const char* chosen = std::getenv(kEnvironmentVariable)) {
    if (auto mode = appModeFromStartOption(chosen)) {
      AuthenticationService::instance().setMode(*mode);
    } else {
      g_printerr("%s=%s is none of production, test, local: starting in production\n",
                 kEnvironmentVariable, chosen);
    }
  }

  // Both complete at once on the desktop; their failures never stop the start.
  unawaited(OrientationService::applyForDevice());
  try {
    PushService::bootstrap();
  } catch (...) {
  }
  auto* container = dynamic_cast<Gtk::Container*>(Glib::wrap(GTK_WIDGET(host->container), false));
  if (container == nullptr) return 2;
  RunnerTenant::run(tenant, *container);
  return 0;
}

}  // namespace mensalo
