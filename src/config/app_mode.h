#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mensalo {

// The connection environments, in this order.
enum class AppMode { production = 0, test = 1, local = 2, unitTest = 3 };

// A message catalogue lookup by key; an empty function stands for no catalogue.
using MessageLookup = std::function<std::string(std::string_view key)>;

// "AppMode." and the name.
std::string toString(AppMode mode);

struct AppModeExtension {
  static const char* nameKey(AppMode mode);
  static const char* descriptionKey(AppMode mode);
  // The localised texts; empty text without a catalogue.
  static std::string getName(AppMode mode, const MessageLookup& lookup);
  static std::string getDescription(AppMode mode, const MessageLookup& lookup);
};

}  // namespace mensalo
