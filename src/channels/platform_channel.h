#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "mensalo/async/future.h"
#include "mensalo/embedding/method_channel.h"

namespace mensalo {

using Json = nlohmann::ordered_json;

// A plug-in answered a method call with an error.
class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, std::string message, Json details = nullptr)
      : std::runtime_error(code + ": " + message),
        code(std::move(code)),
        message(std::move(message)),
        details(std::move(details)) {}
  std::string code;
  std::string message;
  Json details;
};

// No plug-in serves the channel or the method on this desktop.
class MissingPluginException : public std::runtime_error {
 public:
  MissingPluginException(const std::string& channel, const std::string& method)
      : std::runtime_error("No implementation found for method " + method + " on channel " +
                           channel),
        channel(channel),
        method(method) {}
  std::string channel;
  std::string method;
};

// Where the application's method calls go: the view's messenger in the program, a fake in tests.
class ChannelInvoker {
 public:
  virtual ~ChannelInvoker() = default;
  virtual void invoke(const std::string& channel, const std::string& method, Json arguments,
                      std::function<void(const embedding::MethodResponse&)> reply) = 0;

  // The invoker in effect; without one every call answers "not implemented".
  static ChannelInvoker* current();
  static void setCurrent(ChannelInvoker* invoker);
};

// Forwards calls to the embedding's messenger.
class MessengerChannelInvoker final : public ChannelInvoker {
 public:
  explicit MessengerChannelInvoker(embedding::BinaryMessenger* messenger) : messenger_(messenger) {}
  void invoke(const std::string& channel, const std::string& method, Json arguments,
              std::function<void(const embedding::MethodResponse&)> reply) override;

 private:
  embedding::BinaryMessenger* messenger_;
};

// Calls a plug-in method; completes with its result, or fails with PlatformException or
// MissingPluginException.
Future<Json> invokeMethod(const std::string& channel, const std::string& method,
                          Json arguments = nullptr);

}  // namespace mensalo
