#include "src/widgets/peek_sliver.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
  set_has_window(false);
  set_name("peek_sliver");
}

PeekSliver::~PeekSliver() {
  scrolled_.disconnect();
  measured_.disconnect();
  if (following_ != nullptr) following_->unparent();
}

void PeekSliver::setFollowing(Gtk::Widget& following) {
  if (following_ == &following) return;
  if (following_ != nullptr) following_->unparent();
  following_ = &following;
  following_->set_parent(*this);
  queue_resize();
}

void PeekSliver::setScrollController(Glib::RefPtr<Gtk::Adjustment> controller) {
  scrolled_.disconnect();
  measured_.disconnect();
  controller_ = std::move(controller);
  if (controller_) {
    scrolled_ = controller_->signal_value_changed().connect([this]() { scrolled(); });
    measured_ = controller_->signal_changed().connect([this]() { scrolled(); });
  }
  queue_allocate();
}

void PeekSliver::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  if (following_ != nullptr) callback(following_->gobj(), data);
}

void PeekSliver::on_remove(Gtk::Widget* widget) {
  if (widget == nullptr || widget != following_) return;
  following_ = nullptr;
  widget->unparent();
  queue_resize();
}

double PeekSliver::layoutSpan() const {
  return std::max(0.0, childExtent_ - peekExtent_);
}

void PeekSliver::setPeekExtent(double peekExtent) {
  if (peekExtent == peekExtent_) return;
  peekExtent_ = peekExtent;
  // The scroll extent stays the header's full height: only the content moves.
  queue_allocate();
  queue_draw();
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

double PeekSliver::scrollOffset() const {
  return controller_ ? std::max(0.0, controller_->get_value()) : 0.0;
}

double PeekSliver::viewportExtent() const {
  if (controller_ && controller_->get_page_size() > 0) return controller_->get_page_size();
  return get_allocated_height();
}

PeekSliverGeometry PeekSliver::geometry() const {
  return PeekSliverGeometry::compute(childExtent_, peekExtent_, scrollOffset(), viewportExtent());
}

int PeekSliver::followingTop() const {
  const double offset = scrollOffset();
  // The content scrolls by what the offset has gone beyond the header's full height, and is
  // laid out at the header's layout extent below the top of the view.
  const double own = std::max(0.0, offset - childExtent_);
  return static_cast<int>(std::lround(offset + geometry().layoutExtent - own));
}

void PeekSliver::scrolled() {
  // A scroll view moves its content without laying it out again: the content is placed anew
  // here, at once, as the offset changes.
  if (following_ != nullptr && placedTop_ >= 0 && followingTop() != placedTop_) placeFollowing();
  // The header is drawn only while some of its span is in view.
  if (lastDrawnHeader_ != (child_ && geometry().layoutExtent > 0)) queue_draw();
}

void PeekSliver::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (following_ != nullptr && following_->get_visible())
    following_->get_preferred_width(minimum, natural);
}

void PeekSliver::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (following_ != nullptr && following_->get_visible())
    following_->get_preferred_height(minimum, natural);
  const int header = static_cast<int>(std::lround(childExtent_));
  minimum += header;
  natural += header;
}

void PeekSliver::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = 0;
  if (following_ != nullptr && following_->get_visible())
    following_->get_preferred_height_for_width(width, minimum, natural);
  const int header = static_cast<int>(std::lround(childExtent_));
  minimum += header;
  natural += header;
}

void PeekSliver::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  // The content is placed from its first true allocation on (not the 1 x 1 of a page not yet
  // laid out, which is narrower than the content's own margins).
  if (allocation.get_width() > 1) placeFollowing();
}

void PeekSliver::placeFollowing() {
  if (following_ == nullptr || !following_->get_visible()) return;
  const Gtk::Allocation allocation = get_allocation();
  int minimum = 0, natural = 0;
  following_->get_preferred_height_for_width(allocation.get_width(), minimum, natural);
  placedTop_ = followingTop();
  Gtk::Allocation content(allocation.get_x(), allocation.get_y() + placedTop_,
                          allocation.get_width(), std::max(1, natural));
  following_->size_allocate(content);
}

bool PeekSliver::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (following_ != nullptr) propagate_draw(*following_, cr);
  // While any of the span is in view, its visible part ends at the span's end, wherever the view
  // stands: the picture is the same at every such offset, which lets the view keep what it drew.
  lastDrawnHeader_ = child_ && geometry().layoutExtent > 0;
  if (!lastDrawnHeader_) return true;
  const double width = get_allocated_width();
  cr->save();
  peekSliverClipPath(cr, width, layoutSpan(), cornerRadius_);
  cr->clip();
  child_(cr, width, childExtent_);
  cr->restore();
  return true;
}

}  // namespace mensalo
