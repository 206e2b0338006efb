#pragma once

#include <unicode/locid.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace mensalo::test {

// Runs the process in a POSIX locale ("C.UTF-8", "en_US.UTF-8") while it lives, as far as a
// program can tell: the environment the desktop's locales are read from, the C library's locale
// (where the machine has it installed) and ICU's default locale. Restores all three.
class ScopedProcessLocale {
 public:
  explicit ScopedProcessLocale(const std::string& name) : icuDefault_(icu::Locale::getDefault()) {
    for (const char* variable : kVariables)
      saved_.push_back(read(variable));
    const char* current = std::setlocale(LC_ALL, nullptr);
    cLocale_ = current ? current : "C";
    unsetenv("LANGUAGE");
    setenv("LC_ALL", name.c_str(), 1);
    setenv("LC_MESSAGES", name.c_str(), 1);
    setenv("LANG", name.c_str(), 1);
    std::setlocale(LC_ALL, name.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name.substr(0, name.find('.')).c_str()), status);
  }
  ~ScopedProcessLocale() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    std::setlocale(LC_ALL, cLocale_.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icuDefault_, status);
  }
  ScopedProcessLocale(const ScopedProcessLocale&) = delete;
  ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

 private:
  static constexpr const char* kVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  static std::optional<std::string> read(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }

  icu::Locale icuDefault_;
  std::string cLocale_;
  std::vector<std::optional<std::string>> saved_;
};

}  // namespace mensalo::test
