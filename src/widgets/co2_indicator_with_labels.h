#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Label;
}

namespace mensalo {

class Co2Indicator;

// The CO2 scale with the five level names under their fields.
class Co2IndicatorWithLabels : public Gtk::Box {
 public:
  static constexpr int kLabelGap = 6;
  static constexpr double kLabelFontSize = 8;

  Co2IndicatorWithLabels(double kilograms, std::optional<std::string> localeName, double width);

  Co2Indicator& indicator() { return *indicator_; }
  const std::vector<Gtk::Label*>& labels() const { return labels_; }

 private:
  void restyle();

  Co2Indicator* indicator_ = nullptr;
  std::vector<Gtk::Label*> labels_;
};

}  // namespace mensalo
