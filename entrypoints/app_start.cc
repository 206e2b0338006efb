#include "entrypoints/app_start.h"

#include <gtkmm/box.h>
#include <gtkmm/main.h>

#include <memory>

#include "src/channels/platform_channel.h"

namespace mensalo {
namespace {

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

}  // namespace

int startApplication(embedding::AppHost* host, Tenant tenant) {
  if (host == nullptr || host->container == nullptr || host->messenger == nullptr) return 2;
  (void)tenant;
  Gtk::Main::init_gtkmm_internals();

  auto& invoker = hostInvoker();
  invoker = std::make_unique<MessengerChannelInvoker>(host->messenger);
  ChannelInvoker::setCurrent(invoker.get());
  g_signal_connect(host->container, "destroy", G_CALLBACK(forgetMessenger), invoker.get());

  auto* page = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  page->set_name("app_page");
  page->set_hexpand(true);
  page->set_vexpand(true);
  page->show();
  gtk_container_add(host->container, GTK_WIDGET(page->gobj()));
  return 0;
}

}  // namespace mensalo
