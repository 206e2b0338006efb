#pragma once

#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/extensions/icon_glyphs.h"
#include "src/screens/registration/registration_wizard_state.h"

namespace Gtk {
class Box;
class Button;
class DrawingArea;
class Label;
}  // namespace Gtk

namespace mensalo {

class AnimatedValue;
namespace ui {
class IconGlyph;
}

// The row of step chips with connectors between them, scrolling sideways; a reachable chip opens
// its step.
class RegistrationStepHeader : public Gtk::ScrolledWindow {
 public:
  explicit RegistrationStepHeader(std::function<void(int)> onTap);
  ~RegistrationStepHeader() override;

  // Shows the steps as they are now; connectors move to their new fill over 300 ms.
  void update(const std::vector<StepEntry>& steps, int currentStep);
  // Brings the chip to the middle of the row over 300 ms.
  void scrollToStep(int index);
  Gtk::Button* chip(int index) const;
  // The connector after step i: how much of it is filled (0, 0.5 or 1 once settled).
  double connectorFill(int index) const;

  static constexpr char32_t kCompletedIcon = icons::kCheckCircle;
  static constexpr char32_t kOpenIcon = icons::kRadioButtonUnchecked;

 private:
  struct Chip;
  struct Connector;
  void rebuild(std::size_t count);

  std::function<void(int)> onTap_;
  Gtk::Box* row_ = nullptr;
  std::vector<std::unique_ptr<Chip>> chips_;
  std::vector<std::unique_ptr<Connector>> connectors_;
  std::unique_ptr<AnimatedValue> scroll_;
};

}  // namespace mensalo
