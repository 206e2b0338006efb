#pragma once

#include <sigc++/signal.h>

#include <memory>
#include <string>

#include "src/themes/theme.h"

namespace mensalo {

enum class ThemeMode { system, light, dark };

// "light" and "dark" choose that mode; anything else follows the system.
ThemeMode themeModeFromString(const std::string& text);

// Holds the tenant's light and dark theme and the chosen mode, installs the matching style
// sheet for the default screen and tells custom-drawn widgets to redraw when it changes.
class ThemeController {
 public:
  ThemeController(Theme light, Theme dark, ThemeMode mode = ThemeMode::system);
  ~ThemeController();
  ThemeController(const ThemeController&) = delete;
  ThemeController& operator=(const ThemeController&) = delete;

  void setMode(ThemeMode mode);
  ThemeMode mode() const { return mode_; }
  void setThemes(Theme light, Theme dark);

  const Theme& current() const;
  Brightness brightness() const;
  // The desktop's preference as last read (light until the desktop says otherwise).
  Brightness systemBrightness() const { return systemBrightness_; }
  // Called when the desktop's preference changes; public so the preference can be fed directly.
  void setSystemBrightness(Brightness brightness);

  // Emitted after the style sheet was swapped.
  sigc::signal<void()>& signalChanged() { return changed_; }

  // Reads the desktop's colour-scheme preference and follows its changes.
  void watchSystemPreference();

 private:
  struct Watcher;
  void apply(bool force);

  Theme light_;
  Theme dark_;
  ThemeMode mode_;
  Brightness systemBrightness_ = Brightness::light;
  Brightness applied_ = Brightness::light;
  bool installed_ = false;
  struct Provider;
  std::unique_ptr<Provider> provider_;
  std::shared_ptr<Watcher> watcher_;
  sigc::signal<void()> changed_;
};

}  // namespace mensalo
