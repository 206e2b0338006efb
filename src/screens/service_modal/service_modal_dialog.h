#pragma once

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

struct ServiceModalData;

// One maintenance notice as a dialog, with a switch that hides exactly this notice from now on.
class ServiceModalDialog {
 public:
  // Opens the notice under the guard key "service_modal_dialog"; completes when it is closed; a
  // second call while one is open opens nothing and completes at once.
  static Future<void> show(Gtk::Widget& context, const ServiceModalData& data);
};

}  // namespace mensalo
