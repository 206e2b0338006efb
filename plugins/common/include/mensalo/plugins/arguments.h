#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"

// Helpers every plug-in uses to read call arguments and to answer safely.
namespace mensalo::plugins {

using embedding::Json;
using embedding::MethodResult;

inline constexpr const char* kInvalidArguments = "invalid_arguments";
inline constexpr const char* kInternalError = "internal_error";

// A call whose arguments do not have the shape its method expects.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline const Json& requireMap(const Json& arguments) {
  if (!arguments.is_object()) throw ArgumentError("the arguments must be a map");
  return arguments;
}

// The value under key, or nullptr when the key is missing or null (null arguments have no keys).
inline const Json* findValue(const Json& arguments, const char* key) {
  if (arguments.is_null()) return nullptr;
  const Json& map = requireMap(arguments);
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

inline std::optional<std::string> optionalString(const Json& arguments, const char* key) {
  const Json* value = findValue(arguments, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) throw ArgumentError(std::string("'") + key + "' must be a text");
  return value->get<std::string>();
}

inline std::string requireString(const Json& arguments, const char* key) {
  auto value = optionalString(arguments, key);
  if (!value) throw ArgumentError(std::string("'") + key + "' is missing");
  return *value;
}

inline const std::vector<std::uint8_t>& requireBytes(const Json& arguments, const char* key) {
  const Json* value = findValue(arguments, key);
  if (value == nullptr) throw ArgumentError(std::string("'") + key + "' is missing");
  if (!value->is_binary()) throw ArgumentError(std::string("'") + key + "' must be bytes");
  return value->get_binary();
}

// Runs a method body; an exception it throws becomes the call's error reply, because nothing may
// escape into the main loop.
template <class Body>
void answerGuarded(const std::shared_ptr<MethodResult>& result, Body&& body) {
  try {
    body();
  } catch (const ArgumentError& e) {
    result->error(kInvalidArguments, e.what());
  } catch (const std::exception& e) {
    result->error(kInternalError, e.what());
  }
}

// The window that parents a plug-in's dialogs: the view's toplevel, when it has one.
inline GtkWindow* toplevelWindowOf(GtkWidget* view) {
  if (view == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(view);
  if (top == nullptr || !gtk_widget_is_toplevel(top) || !GTK_IS_WINDOW(top)) return nullptr;
  return GTK_WINDOW(top);
}

// Installs plugin's handle() as the channel's handler; the handler keeps the plug-in alive.
template <class Plugin>
void installHandler(embedding::BinaryMessenger* messenger, const char* channel,
                    std::shared_ptr<Plugin> plugin) {
  if (messenger == nullptr) return;
  messenger->setMethodHandler(channel, [plugin](const std::string& method, const Json& arguments,
                                                std::shared_ptr<MethodResult> result) {
    plugin->handle(method, arguments, std::move(result));
  });
}

}  // namespace mensalo::plugins
