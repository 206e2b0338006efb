#pragma once

#include <gtkmm/container.h>

#include <vector>

namespace mensalo {

// Lays its children side by side from a width on, each taking its share of the width by its
// weight (a weight of 0 takes the child's natural width) and all the height of the tallest; below
// that width they stand one above the other, each as wide as the row. The layout follows the
// width it is given at once, and its minimum width is that of its widest child: a window can
// always narrow to the stacked layout.
class ResponsiveRow : public Gtk::Container {
 public:
  ResponsiveRow(int sideBySideFrom, int spacing, int lineSpacing);
  ~ResponsiveRow() override;

  // A managed child, added last.
  void append(Gtk::Widget& child, double weight = 1);
  // Whether the last allocation laid the children side by side.
  bool sideBySide() const { return sideBySide_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback,
                    gpointer callbackData) override;
  GType child_type_vfunc() const override;

 private:
  struct Child {
    Gtk::Widget* widget;
    double weight;
  };
  struct Placed {
    Gtk::Widget* widget;
    int x, y, width, height;
  };
  // The visible children's places within a width; the total height in `height`.
  std::vector<Placed> layOut(int width, int& height, bool& sideBySide) const;

  int sideBySideFrom_;
  int spacing_;
  int lineSpacing_;
  bool sideBySide_ = false;
  double nextWeight_ = 1;
  std::vector<Child> children_;
};

}  // namespace mensalo
