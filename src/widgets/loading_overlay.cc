/*
 * Paints, from back to front, a blurred copy of what is already drawn beneath, the barrier tint, a
 * rounded box and the progress indicator. The blurred copy stays in backdrop_ from one frame to
 * the next, so a spinning indicator does not cost a new blur each time; setShown() and a change of
 * size drop it. A frame tick advances spin_ while no positive fraction is set.
 */
#include "src/widgets/loading_overlay.h"

#include <cmath>

#include "src/widgets/backdrop_blur.h"
#include "src/widgets/circular_progress_indicator.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {
constexpr double kIndicator = 36;
constexpr double kPadding = 20;
constexpr double kStroke = 4;
}  // namespace

LoadingOverlay::LoadingOverlay(Color barrierColor, Color indicatorColor, Color boxColor)
    : barrierColor_(barrierColor), indicatorColor_(indicatorColor), boxColor_(boxColor) {
  set_name("loading_overlay");
  set_app_paintable(true);
  set_visible_window(true);
  set_halign(Gtk::ALIGN_FILL);
  set_valign(Gtk::ALIGN_FILL);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK);
  // Frame time is in microseconds, so 2.1 s gives 2.1e6 / 1.4e6 = 1.5, and fmod leaves half a
  // turn. The callback stays installed while a fraction is shown, so spinning can resume without
  // adding it again.
  tickId_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(gobj()),
      [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
        auto* self = static_cast<LoadingOverlay*>(data);
        if (!self->determinate()) {
          // One turn every 1.4 s.
          self->spin_ = std::fmod(gdk_frame_clock_get_frame_time(clock) / 1.4e6, 1.0);
          self->queue_draw();
        }
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
  // A show_all() on a parent must not reveal the overlay; setShown() does that.
  set_no_show_all(true);
  hide();
}

LoadingOverlay::~LoadingOverlay() {
  // A widget that GTK has destroyed already took its tick callback with it.
  if (tickId_ != 0 && gobj() != nullptr)
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
}

void LoadingOverlay::setColors(Color indicatorColor, Color boxColor) {
  indicatorColor_ = indicatorColor;
  boxColor_ = boxColor;
  queue_draw();
}

void LoadingOverlay::setShown(bool visible) {
  // Dropped on showing as well as hiding, so the next draw captures the page as it looks then.
  backdrop_.clear();
  set_visible(visible);
}

void LoadingOverlay::setProgressFraction(std::optional<double> fraction) {
  fraction_ = fraction;
  queue_draw();
}

void LoadingOverlay::on_size_allocate(Gtk::Allocation& allocation) {
  // Compared before the base call, which stores the new size.
  if (allocation.get_width() != get_allocated_width() ||
      allocation.get_height() != get_allocated_height()) {
    backdrop_.clear();
  }
  Gtk::EventBox::on_size_allocate(allocation);
}

bool LoadingOverlay::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  // Taken before anything is painted here, so the copy does not contain this widget's own tint and
  // box.
  if (!backdrop_)
    backdrop_ = blurredBackdropFromTarget(cr, static_cast<int>(w), static_cast<int>(h));
  if (backdrop_) {
    cr->set_source(backdrop_, 0, 0);
    cr->paint();
  }
  setSourceColor(cr, barrierColor_);
  cr->paint();

  // 36 + 2 * 20 = 76; in a width of 400 the box starts at (400 - 76) / 2 = 162.
  const double box = kIndicator + 2 * kPadding;
  roundedRectPath(cr, (w - box) / 2, (h - box) / 2, box, box, 16);
  setSourceColor(cr, boxColor_);
  cr->fill();

  paintCircularProgress(cr, w / 2, h / 2, kIndicator, kStroke, indicatorColor_, fraction_, spin_);
  return true;
}

}  // namespace mensalo
