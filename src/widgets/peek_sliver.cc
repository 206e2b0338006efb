#include "src/widgets/peek_sliver.h"

#include <algorithm>
#include <cmath>

namespace mensalo {

PeekSliverGeometry PeekSliverGeometry::compute(double childExtent, double peekExtent,
                                               double scrollOffset, double remainingPaintExtent) {
  PeekSliverGeometry g;
  const double span = std::max(0.0, childExtent - peekExtent);
  // The part of 0..span inside the visible window scrollOffset..scrollOffset+remaining.
  const double from = std::clamp(0.0, scrollOffset, scrollOffset + remainingPaintExtent);
  const double to = std::clamp(span, scrollOffset, scrollOffset + remainingPaintExtent);
  const double paint = std::clamp(to - from, 0.0, remainingPaintExtent);
  g.scrollExtent = childExtent;
  g.layoutExtent = paint;
  g.maxPaintExtent = childExtent;
  g.visible = paint > 0;
  g.hasVisualOverflow = childExtent > remainingPaintExtent;
  return g;
}

void peekSliverClipPath(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double r) {
  cr->move_to(0, 0);
  cr->line_to(w, 0);
  cr->line_to(w, h + r);
  // Counter-clockwise quarter circles down to the content's top edge and back up.
  cr->arc_negative(w - r, h + r, r, 0, -M_PI / 2);
  cr->line_to(r, h);
  cr->arc_negative(r, h + r, r, -M_PI / 2, -M_PI);
  cr->close_path();
}

PeekSliver::PeekSliver(Painter child, double childExtent, double peekExtent, double cornerRadius)
    : child_(std::move(child)),
      childExtent_(childExtent),
      peekExtent_(peekExtent),
      cornerRadius_(cornerRadius) {
  set_name("peek_sliver");
}

double PeekSliver::layoutSpan() const {
  return std::max(0.0, childExtent_ - peekExtent_);
}

void PeekSliver::setPeekExtent(double peekExtent) {
  if (peekExtent == peekExtent_) return;
  peekExtent_ = peekExtent;
  queue_resize();
}

void PeekSliver::setCornerRadius(double cornerRadius) {
  if (cornerRadius == cornerRadius_) return;
  cornerRadius_ = cornerRadius;
  queue_draw();
}

void PeekSliver::setChildExtent(double childExtent) {
  if (childExtent == childExtent_) return;
  childExtent_ = childExtent;
  queue_resize();
}

void PeekSliver::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = static_cast<int>(std::lround(layoutSpan()));
}

void PeekSliver::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  // The corner pieces reach below the allocation, over the start of the content.
  Gtk::Allocation clip = allocation;
  clip.set_height(allocation.get_height() + static_cast<int>(std::ceil(cornerRadius_)));
  set_clip(clip);
}

bool PeekSliver::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double span = layoutSpan();
  if (span <= 0 || !child_) return true;
  cr->save();
  peekSliverClipPath(cr, get_allocated_width(), span, cornerRadius_);
  cr->clip();
  child_(cr, get_allocated_width(), childExtent_);
  cr->restore();
  return true;
}

}  // namespace mensalo
