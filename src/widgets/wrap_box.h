#pragma once

#include <gtkmm/container.h>

#include <vector>

namespace mensalo {

// Lays its children out in reading order, each at its natural width, and starts a new line
// where the next one does not fit: a legend, a row of facts, a row of buttons.
class WrapBox : public Gtk::Container {
 public:
  WrapBox(int spacing, int lineSpacing, bool alignEnd = false);
  ~WrapBox() override;

  // A managed child, added last.
  void append(Gtk::Widget& child);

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
  struct Placed {
    Gtk::Widget* child;
    int x, y, width, height;
  };
  // The children's places within a width; the total height in `height`.
  std::vector<Placed> layOut(int width, int& height) const;

  int spacing_;
  int lineSpacing_;
  bool alignEnd_;
  std::vector<Gtk::Widget*> children_;
};

}  // namespace mensalo
