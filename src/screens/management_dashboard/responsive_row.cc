/*
 * Arranges widgets in one row or in a stack according to the width they get, as a GTK container
 * without a window of its own. Measuring the height for a width and allocating both go through
 * layOut, so the height asked for is the one the children later fill at that width. Measuring
 * leaves the object unchanged; only an allocation records which arrangement is in force. Hidden
 * children take neither space nor spacing.
 */
#include "src/screens/management_dashboard/responsive_row.h"

#include <algorithm>
#include <cmath>

namespace mensalo {

ResponsiveRow::ResponsiveRow(int sideBySideFrom, int spacing, int lineSpacing)
    : Glib::ObjectBase("MensaloResponsiveRow"),
      sideBySideFrom_(sideBySideFrom),
      spacing_(spacing),
      lineSpacing_(lineSpacing) {
  set_has_window(false);
  set_redraw_on_allocate(false);
}

ResponsiveRow::~ResponsiveRow() = default;

// The weight travels to on_add through nextWeight_, as add() takes only a widget. It goes back to
// 1 afterwards, so a child added with plain add() gets weight 1; a negative weight counts as 0.
void ResponsiveRow::append(Gtk::Widget& child, double weight) {
  nextWeight_ = std::max(0.0, weight);
  add(child);
  nextWeight_ = 1;
}

Gtk::SizeRequestMode ResponsiveRow::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void ResponsiveRow::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  int shown = 0;
  for (const Child& child : children_) {
    if (!child.widget->get_visible()) continue;
    int min = 0, nat = 0;
    child.widget->get_preferred_width(min, nat);
    // The minimum is the widest child's, as in the stack, while the natural width is that of the
    // single row: children of 100 and 80 with a spacing of 10 give 190.
    minimum = std::max(minimum, min);
    natural += nat + (shown++ > 0 ? spacing_ : 0);
  }
  natural = std::max(natural, minimum);
}

std::vector<ResponsiveRow::Placed> ResponsiveRow::layOut(int width, int& height,
                                                         bool& sideBySide) const {
  std::vector<const Child*> shown;
  for (const Child& child : children_)
    if (child.widget->get_visible()) shown.push_back(&child);
  std::vector<Placed> placed;
  height = 0;
  // A single visible child takes the stacked branch at any width and so fills it whole, even with
  // weight 0.
  sideBySide = width >= sideBySideFrom_ && shown.size() > 1;
  if (!sideBySide) {
    int y = 0;
    for (const Child* child : shown) {
      int min = 0, nat = 0;
      child->widget->get_preferred_height_for_width(width, min, nat);
      if (!placed.empty()) y += lineSpacing_;
      placed.push_back({child->widget, 0, y, width, nat});
      y += nat;
    }
    height = y;
    return placed;
  }
  // The fixed children first, then the rest of the width by weight.
  int rest = width - spacing_ * static_cast<int>(shown.size() - 1);
  double weights = 0;
  std::vector<int> widths(shown.size(), 0);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->weight > 0) {
      weights += shown[i]->weight;
      continue;
    }
    int min = 0, nat = 0;
    shown[i]->widget->get_preferred_width(min, nat);
    // Fixed children take from the rest in order, so a late one may shrink to 0 but not below.
    widths[i] = std::clamp(nat, 0, std::max(0, rest));
    rest -= widths[i];
  }
  rest = std::max(0, rest);
  double given = 0;
  int handed = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i]->weight <= 0) continue;
    // With a rest of 311 and weights 1 and 2 the running sums end at 104 and 311, which gives
    // widths of 104 and 207.
    given += shown[i]->weight;
    // Rounded at the running sum, so that the shares add up to the whole rest.
    const int upTo = static_cast<int>(std::lround(rest * given / weights));
    widths[i] = upTo - handed;
    handed = upTo;
  }
  int x = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    int min = 0, nat = 0;
    shown[i]->widget->get_preferred_height_for_width(widths[i], min, nat);
    height = std::max(height, nat);
    // The height stays 0 until the loop has met the tallest child; the last loop fills it in.
    placed.push_back({shown[i]->widget, x, 0, widths[i], 0});
    x += widths[i] + spacing_;
  }
  for (Placed& p : placed)
    p.height = height;
  return placed;
}

void ResponsiveRow::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                         int& natural) const {
  int height = 0;
  bool sideBySide = false;
  layOut(width, height, sideBySide);
  minimum = natural = height;
}

void ResponsiveRow::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int min = 0, nat = 0;
  get_preferred_width_vfunc(min, nat);
  get_preferred_height_for_width_vfunc(nat, minimum, natural);
}

void ResponsiveRow::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void ResponsiveRow::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  int height = 0;
  for (const Placed& p : layOut(allocation.get_width(), height, sideBySide_)) {
    // A container without a window places its children in its parent's coordinates, so the row's
    // own origin is added.
    Gtk::Allocation a(allocation.get_x() + p.x, allocation.get_y() + p.y, p.width, p.height);
    p.widget->size_allocate(a);
  }
}

void ResponsiveRow::on_add(Gtk::Widget* child) {
  children_.push_back({child, nextWeight_});
  child->set_parent(*this);
}

void ResponsiveRow::on_remove(Gtk::Widget* child) {
  auto found = std::find_if(children_.begin(), children_.end(),
                            [child](const Child& c) { return c.widget == child; });
  if (found == children_.end()) return;
  // Read before unparent, which may release the last reference to the child.
  const bool visible = child->get_visible();
  child->unparent();
  children_.erase(found);
  if (visible && get_visible()) queue_resize();
}

void ResponsiveRow::forall_vfunc(gboolean, GtkCallback callback, gpointer callbackData) {
  // A callback may remove the child it is given.
  std::vector<Gtk::Widget*> children;
  for (const Child& child : children_)
    children.push_back(child.widget);
  for (Gtk::Widget* child : children)
    callback(child->gobj(), callbackData);
}

GType ResponsiveRow::child_type_vfunc() const {
  return Gtk::Widget::get_type();
}

}  // namespace mensalo
