/*
 * Fades out a picture of a widget over its new look. start() takes the picture, so it has to run
 * before the widget changes. While opacity_ runs down to zero, onFrame() asks for redraws, and at
 * the end it frees the picture and hides the widget.
 */
#include "src/widgets/theme_fade.h"

#include <cairomm/context.h>

#include <algorithm>

#include "src/widgets/picture_cache.h"
#include "src/widgets/widget_snapshot.h"

namespace mensalo {

ThemeFade::ThemeFade(std::int64_t durationMs)
    : durationMs_(durationMs),
      opacity_(*this, durationMs, AnimationCurve::linear, [this] { onFrame(); }) {
  set_name("app_theme_fade");
  set_no_show_all(true);
}

void ThemeFade::start(Gtk::Widget& below) {
  const int width = below.get_allocated_width();
  const int height = below.get_allocated_height();
  // A widget that has not been laid out reports a 1 by 1 allocation, so there is nothing to fade.
  if (width <= 1 || height <= 1 || !below.get_mapped()) return;
  picture_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(picture_);
  drawWidgetNow(below, cr);
  opacity_.jumpTo(1);
  show();
  queue_draw();
  opacity_.animateTo(0, durationMs_, AnimationCurve::linear);
  // Covers an animation that is already over when animateTo() returns.
  onFrame();
}

bool ThemeFade::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!picture_) return true;
  // Composited where it is shown: sent to the display server once, not with every frame.
  setPictureSource(cr, picture_, 0, 0);
  cr->paint_with_alpha(std::clamp(opacity_.value(), 0.0, 1.0));
  return true;
}

void ThemeFade::onFrame() {
  queue_draw();
  if (opacity_.value() <= 0 && !opacity_.isRunning()) {
    picture_.clear();
    hide();
  }
}

}  // namespace mensalo
