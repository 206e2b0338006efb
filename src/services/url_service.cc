#include "src/services/url_service.h"

#include "mensalo/embedding/channel_names.h"
#include "mensalo/url_launcher/url_policy.h"
#include "src/channels/platform_channel.h"

namespace mensalo {

std::optional<std::string> UrlService::launchable(std::string_view url) {
  return url_launcher::launchableUrl(url);
}

Future<bool> UrlService::open(std::string url) {
  auto allowed = launchable(url);
  if (!allowed) return Future<bool>::ready(false);
  Json arguments = Json::object();
  arguments["url"] = *allowed;
  Promise<bool> opened;
  Future<bool> result = opened.future();
  // A refusal of the plug-in or no plug-in at all: nothing was opened.
  invokeMethod(embedding::channels::kUrlLauncher, "launch", std::move(arguments))
      .then([opened](const Future<Json>& answer) mutable {
        opened.setValue(!answer.hasError() && answer.value().is_boolean() &&
                        answer.value().get<bool>());
      });
  return result;
}

}  // namespace mensalo
