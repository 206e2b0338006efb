#pragma once

#include <cairomm/context.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <optional>

#include "mensalo/async/scheduler.h"
#include "src/themes/color.h"

namespace mensalo {

// Paints a circular progress indicator of this diameter centred at (cx, cy): a ring segment of
// `fraction` of a turn clockwise from the top when the fraction is above 0, else three quarters
// of a turn, turned by `spin` turns (0..1).
void paintCircularProgress(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy,
                           double diameter, double stroke, Color color,
                           std::optional<double> fraction, double spin);

// A circular progress indicator in one colour, of a fixed diameter and stroke, that spins once
// every 1.4 s from its first frame while it has no fraction. It paints itself: the toolkit's
// spinner draws a themed icon, and its first one loads the icon theme and an SVG loader. Where
// animations jump to their end it stands still; where they take their frames from the scheduler,
// so does it.
class CircularProgressIndicator : public Gtk::DrawingArea {
 public:
  CircularProgressIndicator(int diameter, double stroke, Color color);
  ~CircularProgressIndicator() override;

  void setColor(Color color);
  Color color() const { return color_; }
  void setDiameter(int diameter);
  // Above 0 the indicator is determinate; none, 0 or below spins.
  void setProgressFraction(std::optional<double> fraction);
  bool determinate() const { return fraction_ && *fraction_ > 0; }
  // Where the spin stands, in turns (0..1).
  double spin() const { return spin_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;
  void on_unmap() override;

 private:
  void stopTicking();
  void frame(std::int64_t timeUs);
  void scheduleFrame();

  double diameter_;
  double stroke_;
  Color color_;
  std::optional<double> fraction_;
  double spin_ = 0;
  std::int64_t firstFrameUs_ = -1;
  guint tickId_ = 0;
  Timer frameTimer_;
};

}  // namespace mensalo
