#include "src/config/app_mode.h"

namespace mensalo {

std::string toString(AppMode mode) {
  switch (mode) {
    case AppMode::production:
      return "AppMode.production";
    case AppMode::test:
      return "AppMode.test";
    case AppMode::local:
      return "AppMode.local";
    case AppMode::unitTest:
      return "AppMode.unitTest";
  }
  return "AppMode.production";
}

const char* AppModeExtension::nameKey(AppMode mode) {
  switch (mode) {
    case AppMode::test:
      return "app_mode_name_test";
    case AppMode::local:
      return "app_mode_name_local";
    case AppMode::unitTest:
      return "app_mode_name_unit_test";
    case AppMode::production:
      break;
  }
  return "app_mode_name_production";
}

const char* AppModeExtension::descriptionKey(AppMode mode) {
  switch (mode) {
    case AppMode::test:
      return "app_mode_description_test";
    case AppMode::local:
      return "app_mode_description_local";
    case AppMode::unitTest:
      return "app_mode_description_unit_test";
    case AppMode::production:
      break;
  }
  return "app_mode_description_production";
}

std::string AppModeExtension::getName(AppMode mode, const MessageLookup& lookup) {
  return lookup ? lookup(nameKey(mode)) : std::string();
}

std::string AppModeExtension::getDescription(AppMode mode, const MessageLookup& lookup) {
  return lookup ? lookup(descriptionKey(mode)) : std::string();
}

}  // namespace mensalo
