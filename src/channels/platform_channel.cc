/*
 * Turns a plug-in call with a reply callback into a future. The free function builds a completion
 * callback and hands it to the invoker in effect, and the reply's kind decides between a value and
 * one of two exceptions.
 */
#include "src/channels/platform_channel.h"

namespace mensalo {
namespace {
// Not owned: whoever sets an invoker keeps it alive until another one or null is set.
ChannelInvoker* g_invoker = nullptr;
}

ChannelInvoker* ChannelInvoker::current() { return g_invoker; }
void ChannelInvoker::setCurrent(ChannelInvoker* invoker) { g_invoker = invoker; }

void MessengerChannelInvoker::invoke(const std::string& channel, const std::string& method,
                                     Json arguments,
                                     std::function<void(const embedding::MethodResponse&)> reply) {
  messenger_->invokeMethod(channel, method, std::move(arguments), std::move(reply));
}

Future<Json> invokeMethod(const std::string& channel, const std::string& method, Json arguments) {
  Promise<Json> promise;
  auto complete = [promise, channel, method](const embedding::MethodResponse& r) mutable {
    // The first reply wins; a repeated one is dropped.
    if (promise.isCompleted()) return;
    switch (r.kind) {
      case embedding::MethodResponse::Kind::success:
        promise.setValue(r.result);
        break;
      case embedding::MethodResponse::Kind::error:
        promise.setException(PlatformException(r.code, r.message, r.details));
        break;
      case embedding::MethodResponse::Kind::notImplemented:
        promise.setException(MissingPluginException(channel, method));
        break;
    }
  };
  ChannelInvoker* invoker = ChannelInvoker::current();
  if (invoker == nullptr) {
    // Posted instead of run at once, so the caller holds the future before it fails.
    Scheduler::current().post(
        [complete]() mutable { complete(embedding::MethodResponse::notImplemented()); });
  } else {
    invoker->invoke(channel, method, std::move(arguments), complete);
  }
  return promise.future();
}

}  // namespace mensalo
