/*
 * Declares a container whose children are pages kept in a plain vector, with the overrides through
 * which GTK walks, adds, removes, measures and places them. Position and page width come from the
 * carousel, held by reference, so it has to outlive the strip.
 */
#pragma once

#include <gtkmm/container.h>

#include <vector>

#include "src/widgets/image_carousel.h"

namespace mensalo {

// Lays the pages side by side, each a fraction of the width, the current position centred.
class ImageCarousel::PageStrip : public Gtk::Container {
 public:
  explicit PageStrip(ImageCarousel& owner);
  ~PageStrip() override;

  void addPage(Gtk::Widget* page);
  void clear();
  const std::vector<Gtk::Widget*>& pages() const { return pages_; }

 protected:
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override { addPage(widget); }
  void on_remove(Gtk::Widget* widget) override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    // The width wished for does not depend on a height, so the height is ignored.
    get_preferred_width_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  ImageCarousel& owner_;
  // In page order: the index is the page number that on_size_allocate() compares with the
  // carousel's position.
  std::vector<Gtk::Widget*> pages_;
};

}  // namespace mensalo
