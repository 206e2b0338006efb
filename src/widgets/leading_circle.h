#pragma once

#include <gtkmm/overlay.h>

#include <optional>

#include "src/themes/color.h"

namespace Gtk {
class DrawingArea;
}

namespace mensalo {
namespace ui {
class IconGlyph;
}

// The round mark at the start of a list tile: an icon on a filled circle or, while something
// runs, a progress ring on that circle: filled to a fraction when the progress is known, else a
// turning arc.
class LeadingCircle : public Gtk::Overlay {
 public:
  static constexpr int kDiameter = 40;

  LeadingCircle(char32_t icon, Color circle, Color foreground);
  ~LeadingCircle() override;

  void setColors(Color circle, Color foreground);
  void showIcon();
  // A fraction (0..1) draws the ring filled that far; none turns an arc.
  void showProgress(std::optional<double> fraction);

  bool showsProgress() const { return progress_; }
  // The fraction shown; none while the arc turns or the icon shows.
  std::optional<double> fraction() const { return progress_ ? fraction_ : std::nullopt; }
  Color circleColor() const { return circle_; }
  Color foregroundColor() const { return foreground_; }

 private:
  bool draw(const Cairo::RefPtr<Cairo::Context>& cr);
  void startTurning();
  void stopTurning();

  Gtk::DrawingArea* area_ = nullptr;
  ui::IconGlyph* glyph_ = nullptr;
  Color circle_;
  Color foreground_;
  bool progress_ = false;
  std::optional<double> fraction_;
  guint tickId_ = 0;
  std::int64_t turnStartUs_ = -1;
  double turn_ = 0;
};

}  // namespace mensalo
