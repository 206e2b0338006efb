/*
 * Answers requests to open a URL or to ask whether it may be opened. Both go through the same URL
 * policy, and the opener, which is passed in, gets only a URL that the policy has returned.
 */
#include "mensalo/url_launcher/url_launcher.h"

#include "mensalo/plugins/arguments.h"
#include "mensalo/url_launcher/url_policy.h"

namespace mensalo::plugins {

UriOpener desktopUriOpener() {
  return [](GtkWindow* parent, const std::string& url) -> std::optional<std::string> {
    GError* error = nullptr;
    if (gtk_show_uri_on_window(parent, url.c_str(), GDK_CURRENT_TIME, &error)) return std::nullopt;
    // Copied before the error is cleared, with a general text in case GTK failed without giving an
    // error.
    std::string message = error != nullptr ? error->message : "The URL could not be opened";
    g_clear_error(&error);
    return message;
  };
}

UrlLauncherPlugin::UrlLauncherPlugin(GtkWidget* view, UriOpener opener)
    : view_(view), opener_(std::move(opener)) {}

void UrlLauncherPlugin::handle(const std::string& method, const Json& arguments,
                               std::shared_ptr<MethodResult> result) {
  answerGuarded(result, [&] {
    if (method == "canLaunch") {
      // Asks the policy alone: true does not promise that the desktop has a program for the
      // scheme.
      result->success(url_launcher::isLaunchableUrl(requireString(arguments, "url")));
    } else if (method == "launch") {
      auto url = url_launcher::launchableUrl(requireString(arguments, "url"));
      if (!url) {
        result->error("refused", "Only http, https, mailto and tel links can be opened");
        return;
      }
      // The opener returns a text only on failure, so a filled optional is the error case.
      if (auto failure = opener_(toplevelWindowOf(view_), *url)) {
        result->error("launch_failed", *failure);
        return;
      }
      result->success(true);
    } else {
      result->notImplemented();
    }
  });
}

}  // namespace mensalo::plugins
