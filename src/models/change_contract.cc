#include "src/models/change_contract.h"

namespace mensalo {

void ChangeContract::updateFromMap(const Json& map) {
  MapReader r(map);
  auto changed = r.boolean("changed");
  std::optional<bool> denied;
  if (changed == false) denied = r.boolean("denied");
  auto show = r.boolean("showChangeDialogInOrderSystem");
  showChangeDialogInOrderSystem = changed == false && denied == false && show == true;
  changeDialogContentAppLink =
      r.text("changeDialogContentAppLink").value_or(kDefaultChangeContractLink);
  changeDialogContentAppLinkName =
      r.text("changeDialogContentAppLinkName").value_or(kDefaultChangeContractLinkName);
  if (showChangeDialogInOrderSystem) {
    changeDialogContentApp = r.text("changeDialogContentApp").value_or("");
  }
}

}  // namespace mensalo
