#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace mensalo::embedding {

using Json = nlohmann::ordered_json;

// The answer to one method call: a result, an error (code, message, details), or "not
// implemented" when no handler serves the channel or the method.
struct MethodResponse {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  Json result;          // success: the value (bytes travel as a JSON binary value)
  std::string code;     // error
  std::string message;  // error
  Json details;         // error

  static MethodResponse success(Json value = nullptr) {
    return MethodResponse{Kind::success, std::move(value), {}, {}, nullptr};
  }
  static MethodResponse error(std::string code, std::string message, Json details = nullptr) {
    return MethodResponse{Kind::error, nullptr, std::move(code), std::move(message),
                          std::move(details)};
  }
  static MethodResponse notImplemented() { return MethodResponse{}; }
};

// Handed to a handler with each call; answering twice is ignored, never answering leaves the
// caller waiting (like a peer that does not reply).
class MethodResult {
 public:
  virtual ~MethodResult() = default;
  virtual void success(Json value = nullptr) = 0;
  virtual void error(const std::string& code, const std::string& message,
                     Json details = nullptr) = 0;
  virtual void notImplemented() = 0;
};

using MethodHandler = std::function<void(const std::string& method, const Json& arguments,
                                         std::shared_ptr<MethodResult> result)>;
using ReplyHandler = std::function<void(const MethodResponse& response)>;

// The message channels between the application and the native plug-ins. Calls and replies are
// both delivered asynchronously on the GLib main loop.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  // Installs (or with an empty handler removes) the handler of a channel.
  virtual void setMethodHandler(const std::string& channel, MethodHandler handler) = 0;
  // Calls a method; reply is run once on the main loop.
  virtual void invokeMethod(const std::string& channel, const std::string& method,
                            Json arguments, ReplyHandler reply) = 0;
};

}  // namespace mensalo::embedding
