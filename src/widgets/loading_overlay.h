#pragma once

#include <gtkmm/eventbox.h>

#include <optional>

#include "src/themes/color.h"

namespace mensalo {

// Blurs, tints and blocks everything beneath it and shows a circular progress indicator in a
// rounded box; lay it over the page in an overlay. Hidden, it takes no room and no input.
class LoadingOverlay : public Gtk::EventBox {
 public:
  LoadingOverlay(Color barrierColor, Color indicatorColor, Color boxColor);
  ~LoadingOverlay() override;

  void setShown(bool visible);
  // The indicator's and the box's colours, for a change of theme.
  void setColors(Color indicatorColor, Color boxColor);
  Color boxColor() const { return boxColor_; }
  Color indicatorColor() const { return indicatorColor_; }
  // Above 0 the indicator is determinate; none, 0 or below spins.
  void setProgressFraction(std::optional<double> fraction);
  bool determinate() const { return fraction_ && *fraction_ > 0; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton*) override { return true; }
  bool on_button_release_event(GdkEventButton*) override { return true; }
  bool on_scroll_event(GdkEventScroll*) override { return true; }
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  Color barrierColor_, indicatorColor_, boxColor_;
  std::optional<double> fraction_;
  double spin_ = 0;
  guint tickId_ = 0;
  Cairo::RefPtr<Cairo::ImageSurface> backdrop_;
};

}  // namespace mensalo
