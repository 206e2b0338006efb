#pragma once

#include <gtkmm/widget.h>

namespace mensalo {

// The shells' notice about orders: it has nothing to tell, so it shows nothing, takes no space
// and is no stop for the keyboard or a screen reader.
class LegacyOrderToast : public Gtk::Widget {
 public:
  static constexpr const char* kName = "legacy_order_toast";

  LegacyOrderToast();

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
};

}  // namespace mensalo
