#include "src/widgets/legacy_order_toast.h"

namespace mensalo {

LegacyOrderToast::LegacyOrderToast() : Glib::ObjectBase("MensaloLegacyOrderToast") {
  set_name(kName);
  set_has_window(false);
  set_can_focus(false);
  // Hidden for good: a show_all of the shell leaves it so.
  set_no_show_all(true);
  hide();
}

void LegacyOrderToast::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

void LegacyOrderToast::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
}

}  // namespace mensalo
