/*
 * Draws a filled circle and, on top of it, either an icon widget or a progress ring. The setters
 * store colours and progress state and queue a redraw, and draw reads that state back. While the
 * progress is unknown, a tick callback advances the turn on each frame; showing the icon or a
 * known fraction takes the callback off again.
 */
#include "src/widgets/leading_circle.h"

#include <gtkmm/drawingarea.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// With the stroke centred on the radius, the ring reaches 12 + 1.5 = 13.5 px from the centre,
// inside the circle's 20 px.
constexpr double kRingRadius = 12;
constexpr double kRingWidth = 3;
// One turn of the running arc.
constexpr double kTurnUs = 1400000;

}  // namespace

LeadingCircle::LeadingCircle(char32_t icon, Color circle, Color foreground)
    : circle_(circle), foreground_(foreground) {
  set_name("leading_circle");
  set_size_request(kDiameter, kDiameter);
  area_ = Gtk::make_managed<Gtk::DrawingArea>();
  area_->set_name("leading_circle_area");
  area_->set_size_request(kDiameter, kDiameter);
  area_->signal_draw().connect(sigc::mem_fun(*this, &LeadingCircle::draw));
  add(*area_);
  glyph_ = Gtk::make_managed<ui::IconGlyph>(icon, 24);
  glyph_->set_name("leading_circle_icon");
  glyph_->setColor(toRgba(foreground_));
  glyph_->set_halign(Gtk::ALIGN_CENTER);
  glyph_->set_valign(Gtk::ALIGN_CENTER);
  add_overlay(*glyph_);
  show_all();
}

LeadingCircle::~LeadingCircle() {
  stopTurning();
}

void LeadingCircle::setColors(Color circle, Color foreground) {
  circle_ = circle;
  foreground_ = foreground;
  glyph_->setColor(toRgba(foreground_));
  area_->queue_draw();
}

void LeadingCircle::showIcon() {
  progress_ = false;
  fraction_.reset();
  stopTurning();
  glyph_->show();
  area_->set_name("leading_circle_area");
  area_->queue_draw();
}

void LeadingCircle::showProgress(std::optional<double> fraction) {
  progress_ = true;
  // Out-of-range progress is clamped, so 1.4 draws a full ring; an empty value stays empty and
  // selects the turning arc.
  fraction_ = fraction ? std::optional<double>(std::clamp(*fraction, 0.0, 1.0)) : std::nullopt;
  glyph_->hide();
  area_->set_name("leading_circle_progress");
  if (fraction_) {
    stopTurning();
  } else {
    startTurning();
  }
  area_->queue_draw();
}

void LeadingCircle::startTurning() {
  // Repeated calls without a fraction keep the running callback, so the arc neither restarts nor
  // gets a second one.
  if (tickId_ != 0) return;
  turnStartUs_ = -1;
  // On the circle itself, not on its drawing area: the area is destroyed before the circle's
  // destructor runs, so the circle could not reach it there to take the callback off.
  tickId_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(gobj()),
      [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
        auto* self = static_cast<LeadingCircle*>(data);
        const std::int64_t now = gdk_frame_clock_get_frame_time(clock);
        // The first frame sets the start time, so a turn begins at 0 whenever the callback is
        // added.
        if (self->turnStartUs_ < 0) self->turnStartUs_ = now;
        // Elapsed time becomes a share of one turn: 2,100,000 us leaves 700,000 after the modulo,
        // which gives 0.5.
        self->turn_ = std::fmod(static_cast<double>(now - self->turnStartUs_), kTurnUs) / kTurnUs;
        self->area_->queue_draw();
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
}

void LeadingCircle::stopTurning() {
  // A widget that GTK has destroyed already took its tick callback with it.
  if (tickId_ != 0 && gobj() != nullptr)
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
  // Zero marks that no callback is installed and lets startTurning add one again.
  tickId_ = 0;
}

bool LeadingCircle::draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double c = kDiameter / 2.0;
  cr->arc(c, c, c, 0, 2 * M_PI);
  setSourceColor(cr, circle_);
  cr->fill();
  if (!progress_) return false;
  cr->set_line_width(kRingWidth);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  if (fraction_) {
    // The track, then the part done, clockwise from the top.
    setSourceColor(cr, foreground_.withAlpha(70));
    cr->arc(c, c, kRingRadius, 0, 2 * M_PI);
    cr->stroke();
    // With round caps, an arc of no length could still leave a dot, so nothing is drawn at zero.
    if (*fraction_ > 0) {
      setSourceColor(cr, foreground_);
      // Cairo's angle 0 points right and angles grow clockwise here, so a fraction of 0.25 runs
      // from the top to three o'clock.
      cr->arc(c, c, kRingRadius, -M_PI / 2, -M_PI / 2 + 2 * M_PI * *fraction_);
      cr->stroke();
    }
  } else {
    const double start = -M_PI / 2 + 2 * M_PI * turn_;
    setSourceColor(cr, foreground_);
    // The arc spans 270 degrees; at a turn of 0.25 it starts at three o'clock and ends at the top.
    cr->arc(c, c, kRingRadius, start, start + 1.5 * M_PI);
    cr->stroke();
  }
  return false;
}

}  // namespace mensalo
