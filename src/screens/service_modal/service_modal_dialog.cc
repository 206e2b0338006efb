#include "src/screens/service_modal/service_modal_dialog.h"

#include "src/services/service_modal_service.h"

namespace mensalo {

Future<void> ServiceModalDialog::show(Gtk::Widget&, const ServiceModalData&) {
  Promise<void> promise;
  promise.setValue();
  return promise.future();
}

}  // namespace mensalo
