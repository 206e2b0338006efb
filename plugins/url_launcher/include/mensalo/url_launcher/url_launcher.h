#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"

namespace mensalo::plugins {

// Opens a URL with the desktop's handler; answers the failure's text, or nothing on success.
using UriOpener =
    std::function<std::optional<std::string>(GtkWindow* parent, const std::string& url)>;

// gtk_show_uri_on_window.
UriOpener desktopUriOpener();

// "launch" {url} -> true, or the error "refused" (nothing launched) or "launch_failed";
// "canLaunch" {url} -> whether the policy lets the URL through.
class UrlLauncherPlugin {
 public:
  UrlLauncherPlugin(GtkWidget* view, UriOpener opener);
  void handle(const std::string& method, const embedding::Json& arguments,
              std::shared_ptr<embedding::MethodResult> result);

 private:
  GtkWidget* view_;
  UriOpener opener_;
};

}  // namespace mensalo::plugins
