#pragma once

#include "src/screens/screen.h"

namespace mensalo {

// The choice of the language.
class SettingLanguageScreen : public Screen {
 public:
  SettingLanguageScreen();
};

}  // namespace mensalo
