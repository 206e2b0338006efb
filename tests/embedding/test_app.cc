// A stand-in application library: it shows the arguments it was started with and answers the
// channel "test/echo" on the messenger it was given. Started with "fail", it reports failure.
#include <gtk/gtk.h>

#include <string>

#include "mensalo/embedding/app_host.h"

extern "C" __attribute__((visibility("default"))) int mensalo_app_start(
    mensalo::embedding::AppHost* host) {
  if (!host->arguments.empty() && host->arguments.front() == "fail") return 3;
  std::string shown = "arguments:";
  for (const auto& a : host->arguments)
    shown += " [" + a + "]";
  GtkWidget* label = gtk_label_new(shown.c_str());
  gtk_widget_set_name(label, "test_app_label");
  gtk_widget_show(label);
  gtk_container_add(host->container, label);
  host->messenger->setMethodHandler(
      "test/echo", [](const std::string& method, const mensalo::embedding::Json& arguments,
                      std::shared_ptr<mensalo::embedding::MethodResult> result) {
        result->success({{"method", method}, {"arguments", arguments}});
      });
  return 0;
}

// How often the host said that the toolkit has started, for the test that asks.
static int toolkitStartedCalls = 0;

extern "C" __attribute__((visibility("default"))) void mensalo_app_toolkit_started() {
  ++toolkitStartedCalls;
}

extern "C" __attribute__((visibility("default"))) int mensalo_test_app_toolkit_started_calls() {
  return toolkitStartedCalls;
}
