#pragma once

#include <gtkmm/widget.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/scheduler.h"
#include "src/themes/color.h"
#include "src/widgets/input_window.h"

typedef struct _GtkPopover GtkPopover;

namespace Gtk {
class Label;
class Popover;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;

class Co2IndicatorFace;

// A portion's CO2 equivalent on a five-level scale: the scale picture with a marker on the level,
// whose tooltip tells the amount. GTK's own tooltips cannot be opened or held by code, so the tip
// is a popover that opens at once on hover (when asked to) and closes after a few seconds or on a
// click. It is one widget that draws its pictures itself: a page shows dozens of them.
class Co2Indicator : public Gtk::Widget {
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

  std::optional<int> level() const;
  const std::string& tooltipMessage() const;
  void showTooltip();
  void hideTooltip();
  bool tooltipShown() const;
  const Geometry& geometry() const;
  const Co2IndicatorFace& face() const { return *face_; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_realize() override;
  void on_unrealize() override;
  void on_map() override;
  void on_unmap() override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_enter_notify_event(GdkEventCrossing* event) override;
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  void updateTooltipText();

  std::unique_ptr<Co2IndicatorFace> face_;
  bool showTooltipOnHover_;
  // Takes the pointer over the indicator (the widget draws on its parent's window).
  InputWindow input_;
};

// What an indicator shows and how its tip opens, for whichever widget draws it (the indicator
// itself, a row that is also a button): the scale stretched to the width, the level's marker on
// its field over a soft shadow, and the tip, a popover that points at the marker. Without a
// displayable amount it has no level and draws nothing.
class Co2IndicatorFace {
 public:
  Co2IndicatorFace(Gtk::Widget& owner, double kilograms, std::optional<std::string> localeName,
                   double width);
  ~Co2IndicatorFace();
  Co2IndicatorFace(const Co2IndicatorFace&) = delete;
  Co2IndicatorFace& operator=(const Co2IndicatorFace&) = delete;

  std::optional<int> level() const { return level_; }
  const Co2Indicator::Geometry& geometry() const { return geometry_; }
  // The size the picture takes, in whole pixels (0 x 0 without a level).
  int pixelWidth() const;
  int pixelHeight() const;
  // How far the marker's shadow falls outside the picture.
  int shadowReach() const;
  // Where the picture's top left corner stands in its owner.
  void setOrigin(int x, int y);
  int originX() const { return x_; }
  int originY() const { return y_; }
  // The marker's box in the owner's coordinates.
  Gdk::Rectangle markerArea() const;
  bool contains(double x, double y) const;
  void draw(const Cairo::RefPtr<Cairo::Context>& cr) const;

  // In `localeName`, or the owner's language when none was given: ask again after the owner
  // moved to another window.
  const std::string& updateTooltipText();
  const std::string& tooltipMessage() const { return tooltipMessage_; }
  void showTooltip();
  void hideTooltip();
  bool tooltipShown() const;

 private:
  // The picture itself, its top left corner at the context's origin.
  void paintPicture(const Cairo::RefPtr<Cairo::Context>& cr, int scale) const;

  Gtk::Widget& owner_;
  double kilograms_;
  std::optional<std::string> localeName_;
  double width_;
  std::optional<int> level_;
  Co2Indicator::Geometry geometry_;
  int x_ = 0;
  int y_ = 0;
  std::string tooltipMessage_;
  // Not a child: it lives in the window's popover layer, so the face owns it, unless GTK
  // destroyed it first with its window (popoverObject_ then turns null).
  Gtk::Popover* popover_ = nullptr;
  GtkPopover* popoverObject_ = nullptr;
  Gtk::Label* popoverLabel_ = nullptr;
  bool open_ = false;
  Timer hideTimer_;
};

}  // namespace mensalo
