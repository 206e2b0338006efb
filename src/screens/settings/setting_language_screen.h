#pragma once

#include <string>
#include <vector>

#include "src/extensions/platform_locales.h"
#include "src/screens/account/account_screen.h"

namespace mensalo {

// The choice of the program's language: the system's, or one of the five, each named in its own
// language.
class SettingLanguageScreen : public AccountScreen {
 public:
  static constexpr const char* kHeaderImage = "assets/images/header/preferences.jpg";

  SettingLanguageScreen();

  // The code the system language stands for: the first preferred locale's language the program
  // has, else the first preferred locale's language even when it has none, else "en"; always in
  // its current form.
  static std::string systemLanguageCode(const std::vector<Locale>& preferred);
  // Where the system language is read; tests replace it.
  static void setPlatformLocales(std::vector<Locale> (*lookup)());

  // Stores the language and leaves the screen.
  void choose(const std::string& code);
  void chooseSystemLanguage();

 protected:
  std::string title() const override;
  void build(Gtk::Box& body) override;
};

}  // namespace mensalo
