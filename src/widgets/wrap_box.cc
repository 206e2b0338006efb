/*
 * Breaks visible children into lines, and uses one routine, `layOut`, both to measure the height
 * for a width and to place the children, so the two agree. GTK asks for the width first, then the
 * height for that width, then allocates. Nothing is cached between these calls: each works from
 * `children_`, which adding and removing keep in insertion order.
 */
#include "src/widgets/wrap_box.h"

#include <algorithm>

namespace mensalo {

WrapBox::WrapBox(int spacing, int lineSpacing, bool alignEnd)
    : Glib::ObjectBase("MensaloWrapBox"),
      spacing_(spacing),
      lineSpacing_(lineSpacing),
      alignEnd_(alignEnd) {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

WrapBox::~WrapBox() = default;

void WrapBox::append(Gtk::Widget& child) {
  add(child);
}

Gtk::SizeRequestMode WrapBox::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// The minimum is the widest child's minimum, since every child can have a line to itself; the
// natural width puts all on one line: 40, 60 and 30 with spacing 6 give 142.
void WrapBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  int shown = 0;
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int min = 0, nat = 0;
    child->get_preferred_width(min, nat);
    minimum = std::max(minimum, min);
    natural += nat + (shown++ > 0 ? spacing_ : 0);
  }
}

std::vector<WrapBox::Placed> WrapBox::layOut(int width, int& height) const {
  std::vector<Placed> placed;
  int x = 0, y = 0, lineHeight = 0;
  std::size_t lineStart = 0;
  // Runs once a line's children are known: only then are the free space on the right and the
  // tallest child's height settled.
  auto endLine = [&](std::size_t end) {
    if (alignEnd_ && end > lineStart) {
      const int used = placed[end - 1].x + placed[end - 1].width;
      for (std::size_t i = lineStart; i < end; ++i)
        placed[i].x += std::max(0, width - used);
    }
    for (std::size_t i = lineStart; i < end; ++i)
      placed[i].height = lineHeight;
    lineStart = end;
  };
  for (Gtk::Widget* child : children_) {
    if (!child->get_visible()) continue;
    int min = 0, nat = 0;
    child->get_preferred_width(min, nat);
    const int w = std::clamp(nat, std::min(min, width), std::max(width, 1));
    // In a width of 100 with spacing 6, children of 40 and 50 end at 96; one of 30 would end at
    // 132 and wraps.
    if (x > 0 && x + spacing_ + w > width) {
      endLine(placed.size());
      y += lineHeight + lineSpacing_;
      x = 0;
      lineHeight = 0;
    }
    if (x > 0) x += spacing_;
    int hMin = 0, hNat = 0;
    child->get_preferred_height_for_width(w, hMin, hNat);
    placed.push_back({child, x, y, w, hNat});
    lineHeight = std::max(lineHeight, hNat);
    x += w;
  }
  endLine(placed.size());
  height = placed.empty() ? 0 : y + lineHeight;
  return placed;
}

void WrapBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  int height = 0;
  layOut(width, height);
  minimum = natural = height;
}

void WrapBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

void WrapBox::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void WrapBox::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  int height = 0;
  for (const Placed& p : layOut(allocation.get_width(), height)) {
    // Without a window of its own, the box places children in its parent window's coordinates,
    // hence the added origin.
    Gtk::Allocation a(allocation.get_x() + p.x, allocation.get_y() + p.y, p.width, p.height);
    p.child->size_allocate(a);
  }
}

void WrapBox::on_add(Gtk::Widget* child) {
  children_.push_back(child);
  child->set_parent(*this);
}

void WrapBox::on_remove(Gtk::Widget* child) {
  auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return;
  // Read before `unparent`, which may drop the last reference to the child.
  const bool visible = child->get_visible();
  child->unparent();
  children_.erase(found);
  if (visible && get_visible()) queue_resize();
}

void WrapBox::forall_vfunc(gboolean, GtkCallback callback, gpointer callbackData) {
  // A callback may remove the child it is given.
  const std::vector<Gtk::Widget*> children = children_;
  for (Gtk::Widget* child : children)
    callback(child->gobj(), callbackData);
}

GType WrapBox::child_type_vfunc() const {
  return Gtk::Widget::get_type();
}

}  // namespace mensalo
