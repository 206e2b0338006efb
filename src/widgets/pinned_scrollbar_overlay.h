#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>
#include <optional>

#include "mensalo/async/scheduler.h"
#include "src/themes/color_scheme.h"

namespace mensalo {

// The scroll position a scrollbar reads from a scroll view's vertical adjustment.
struct ScrollPosition {
  bool measured = false;  // the view has been laid out and knows its extents
  double minScrollExtent = 0;
  double maxScrollExtent = 0;
  double pixels = 0;
  double viewport = 0;

  static ScrollPosition of(const Glib::RefPtr<Gtk::Adjustment>& adjustment);
};

// Where track and thumb go for a position in a strip of the given height.
struct PinnedScrollbarGeometry {
  bool visible = false;
  double trackHeight = 0;
  double thumbHeight = 0;
  double travel = 0;
  double fraction = 0;
  double thumbTop = 0;  // below the top of the track
  double step = 48;

  static PinnedScrollbarGeometry compute(const ScrollPosition& position, double availableHeight,
                                         double linkedMaxScrollExtent,
                                         std::optional<double> linkedFraction);
};

// Paints the arrow of a scrollbar button: a filled triangle inset in a square of side s.
void paintPinnedFilledTriangle(const Cairo::RefPtr<Cairo::Context>& cr, double s, bool up,
                               Color color);

// A 10 x 10 round button that steps once when pressed, then again after 350 ms and every
// 60 ms while it is held.
class PinnedRepeatingScrollButton : public Gtk::DrawingArea {
 public:
  PinnedRepeatingScrollButton(bool up, std::function<void()> onStep);
  ~PinnedRepeatingScrollButton() override;

  void startRepeating();
  void stopRepeating();
  bool pressed() const { return pressed_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  void on_realize() override;

 private:
  void tick();

  bool up_;
  std::function<void()> onStep_;
  bool pressed_ = false;
  Timer timer_;
};

// The program's own always-visible scrollbar: track, thumb and two repeating arrow buttons in a
// strip `width` wide, following the adjustment of a scroll view.
class PinnedScrollbarOverlay : public Gtk::Box {
 public:
  PinnedScrollbarOverlay(Glib::RefPtr<Gtk::Adjustment> controller, double width,
                         double bottomInset = 0, std::function<void(double)> onLinkedFraction = {},
                         double linkedMaxScrollExtent = 0);
  ~PinnedScrollbarOverlay() override;

  // In linked mode the thumb follows this fraction instead of the scroll position.
  void setLinkedFraction(std::optional<double> fraction);
  // The drawer's side panel shows the track alone, without the arrow buttons at its ends.
  void setShowArrows(bool show);
  void setLinkedMaxScrollExtent(double extent);

  PinnedScrollbarGeometry geometry() const;
  void jumpToFraction(double fraction);
  void stepByPixels(double distance);
  void updateFromTrackLocalDy(double y);

 private:
  class Track;
  void update();

  Glib::RefPtr<Gtk::Adjustment> controller_;
  double width_;
  std::function<void(double)> onLinkedFraction_;
  double linkedMaxScrollExtent_;
  std::optional<double> linkedFraction_;
  bool showArrows_ = true;
  PinnedRepeatingScrollButton* upButton_ = nullptr;
  PinnedRepeatingScrollButton* downButton_ = nullptr;
  Track* track_ = nullptr;
  sigc::connection changed_;
  sigc::connection valueChanged_;
  sigc::connection themeChanged_;
};

}  // namespace mensalo
