#pragma once

#include <gtkmm/eventbox.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/scheduler.h"
#include "src/themes/color.h"

typedef struct _GtkPopover GtkPopover;

namespace Gtk {
class Fixed;
class Label;
class Popover;
}  // namespace Gtk
namespace mensalo::ui {
class SvgImage;
}

namespace mensalo {

class AppLocalizations;

// A portion's CO2 equivalent on a five-level scale: the scale picture with a marker on the level,
// whose tooltip tells the amount. GTK's own tooltips cannot be opened or held by code, so the tip
// is a popover that opens at once on hover (when asked to) and closes after a few seconds or on a
// click.
class Co2Indicator : public Gtk::EventBox {
 public:
  // The artwork's measures, in its own units.
  static constexpr double kScaleWidth = 225.83;
  static constexpr double kScaleHeight = 61.45;
  static constexpr double kFieldWidth = 28.35;
  static constexpr double kFirstFieldCentre = 94.705;
  static constexpr double kFirstFieldStart = 80.53;
  static constexpr double kMarkerHeightFactor = 1.24;
  static constexpr double kMarkerAspect = 0.5787187839305103;
  static constexpr std::int64_t kTooltipMs = 3000;
  static constexpr const char* kAssetFolder = "assets/images/co2";

  struct Geometry {
    double scaleHeight = 0;
    double markerHeight = 0;
    double markerWidth = 0;
    double markerLeft = 0;
  };

  // Without a displayable amount the indicator takes no space and shows nothing.
  Co2Indicator(double kilograms, std::optional<std::string> localeName, double width,
               bool showTooltipOnHover);
  ~Co2Indicator() override;

  // Present, finite and above 0.
  static bool hasDisplayableValue(std::optional<double> value);
  // co2Per100g x dishWeight (kg) x 10: the portion's kilograms; none unless both are displayable.
  static std::optional<double> totalKilogramsForDish(std::optional<double> co2Per100g,
                                                     std::optional<double> dishWeight);
  // 1 to 5, each bound belonging to the lower level; none for an amount that is not displayable.
  static std::optional<int> levelForValue(std::optional<double> kilograms);
  // Lookups by level take the nearest of 1 and 5 for a level outside.
  static std::string levelNameForLevel(int level, const AppLocalizations* l10n);
  static Color levelColorForLevel(int level);
  static std::string selectedAssetPath(int level);
  // At most two decimals without trailing zeros in the locale's digits, then " kg"; the
  // catalogue's language when no locale is named.
  static std::string formatKilograms(const std::optional<std::string>& localeName,
                                     double kilograms);
  static std::string tooltipMessageForValue(const std::optional<std::string>& localeName,
                                            double kilograms);
  static Geometry geometryFor(double width, int level);
  // The language tag of the context's catalogue ("de" when none is loaded).
  static std::string localeTagOf(const Gtk::Widget& context);

  std::optional<int> level() const { return level_; }
  const std::string& tooltipMessage() const { return tooltipMessage_; }
  void showTooltip();
  void hideTooltip();
  bool tooltipShown() const;
  const Geometry& geometry() const { return geometry_; }

 protected:
  bool on_leave_notify_event(GdkEventCrossing* event) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  void updateTooltipText();

  double kilograms_;
  std::optional<std::string> localeName_;
  double width_;
  bool showTooltipOnHover_;
  std::optional<int> level_;
  Geometry geometry_;
  std::string tooltipMessage_;
  Gtk::Fixed* fixed_ = nullptr;
  Gtk::Widget* marker_ = nullptr;
  // Not a child: it lives in the window's popover layer, so the indicator owns it, unless GTK
  // destroyed it first with its window (popoverObject_ then turns null).
  Gtk::Popover* popover_ = nullptr;
  GtkPopover* popoverObject_ = nullptr;
  Gtk::Label* popoverLabel_ = nullptr;
  Timer hideTimer_;
};

}  // namespace mensalo
