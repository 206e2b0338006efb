/*
 * Applies a contract-change reply to the notice: decides whether the dialog is shown and fills in
 * its link and text.
 */
#include "src/models/change_contract.h"

#include <utility>

namespace mensalo {

// defaultLink is declared first, so it is already set when the second member copies it.
ChangeContract::ChangeContract(std::string link)
    : defaultLink(std::move(link)), changeDialogContentAppLink(defaultLink) {}

void ChangeContract::updateFromMap(const Json& map) {
  MapReader r(map);
  auto changed = r.boolean("changed");
  std::optional<bool> denied;
  // An unset flag equals neither true nor false, so the dialog shows only when changed and denied
  // were sent as false and show as true.
  if (changed == false) denied = r.boolean("denied");
  auto show = r.boolean("showChangeDialogInOrderSystem");
  showChangeDialogInOrderSystem = changed == false && denied == false && show == true;
  changeDialogContentAppLink = r.text("changeDialogContentAppLink").value_or(defaultLink);
  changeDialogContentAppLinkName =
      r.text("changeDialogContentAppLinkName").value_or(kDefaultChangeContractLinkName);
  // A hidden dialog keeps the text of the previous reply.
  if (showChangeDialogInOrderSystem) {
    changeDialogContentApp = r.text("changeDialogContentApp").value_or("");
  }
}

}  // namespace mensalo
