#pragma once

#include <gtkmm/label.h>

#include <optional>
#include <string>

#include "src/themes/color.h"

namespace mensalo {

enum class VisualDensity { compact, comfortable };

// The small upper-case text badge of the cart: a label on a rounded fill.
class MinimalBatch : public Gtk::Label {
 public:
  static constexpr double kFontSize = 12;
  static constexpr int kRadius = 8;

  MinimalBatch(Color backgroundColor, Color foregroundColor, std::string label,
               VisualDensity density);

  // In the colour roles of the theme; they follow a change of theme.
  static MinimalBatch* primary(std::string label, VisualDensity density = VisualDensity::compact);
  static MinimalBatch* secondary(std::string label);
  static MinimalBatch* error(std::string label);

  Color backgroundColor() const { return background_; }
  Color foregroundColor() const { return foreground_; }
  const std::string& label() const { return label_; }
  VisualDensity density() const { return density_; }

 private:
  enum class Role { primary, secondary, error };
  static MinimalBatch* themed(Role role, std::string label, VisualDensity density);
  void restyle();

  Color background_;
  Color foreground_;
  std::string label_;
  VisualDensity density_;
  std::optional<Role> role_;
};

}  // namespace mensalo
