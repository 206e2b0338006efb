/*
 * Lays out a row of date labels so that they line up with the pager's columns below. setLabels
 * takes over the children and queues a resize; allocation then divides the width by the slot count
 * from setSlots and places the labels by index.
 */
#pragma once

#include <gtkmm/container.h>

#include <algorithm>
#include <vector>

namespace mensalo {

// The date labels of the header, each centred over its day's column: with n days the slots are
// the pager's columns, the date area standing `inset` pixels in from the pager's edges.
class CalendarHeaderLabels : public Gtk::Container {
 public:
  CalendarHeaderLabels() {
    set_has_window(false);
    set_name("calendar_header_labels");
  }
  ~CalendarHeaderLabels() override { clear(); }

  void setLabels(std::vector<Gtk::Widget*> labels, int inset) {
    clear();
    inset_ = inset;
    for (Gtk::Widget* label : labels) {
      children_.push_back(label);
      label->set_parent(*this);
      label->show_all();
    }
    queue_resize();
  }
  const std::vector<Gtk::Widget*>& labels() const { return children_; }
  // Stores the count without queuing a layout. At least 1, since allocation divides by it.
  void setSlots(int slots) { slots_ = std::max(slots, 1); }

 protected:
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override {
    // Iterates a copy because the callback may remove the child, which erases it from children_
    // through on_remove.
    std::vector<Gtk::Widget*> copy = children_;
    for (Gtk::Widget* child : copy)
      callback(child->gobj(), data);
  }
  void on_add(Gtk::Widget*) override {}
  void on_remove(Gtk::Widget* widget) override {
    std::erase(children_, widget);
    widget->unparent();
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    // Asks for no width, so long labels never widen the header.
    minimum = 0;
    natural = 0;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    for (Gtk::Widget* child : children_) {
      int min = 0;
      int nat = 0;
      child->get_preferred_height(min, nat);
      minimum = std::max(minimum, min);
      natural = std::max(natural, nat);
    }
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    if (children_.size() == 1 && slots_ == 1) {
      children_[0]->size_allocate(allocation);
      return;
    }
    // Width 320 with inset 20 and 3 slots gives slots of 120, starting at -20, 100 and 220 from
    // the left edge: the outer ones reach 20 pixels past the allocation on both sides, as the
    // columns do.
    const double slot = (allocation.get_width() + 2.0 * inset_) / slots_;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      int min = 0;
      int nat = 0;
      children_[i]->get_preferred_height(min, nat);
      const int height = std::min(nat, allocation.get_height());
      Gtk::Allocation a(allocation.get_x() + static_cast<int>(i * slot - inset_),
                        allocation.get_y() + (allocation.get_height() - height) / 2,
                        static_cast<int>(slot), height);
      children_[i]->size_allocate(a);
    }
  }

 private:
  void clear() {
    std::vector<Gtk::Widget*> copy = children_;
    // Emptied before unparenting, so a walk over the children meanwhile finds none.
    children_.clear();
    // Unparented, a managed label goes with its last reference.
    for (Gtk::Widget* child : copy)
      child->unparent();
  }

  std::vector<Gtk::Widget*> children_;
  int inset_ = 0;
  int slots_ = 1;
};

}  // namespace mensalo
