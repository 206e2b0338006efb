#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "src/models/client_group.h"
#include "src/widgets/default_dialog.h"

namespace Gtk {
class TextView;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
class DropDown;
class SwitchRow;

struct ChangeClientGroupDialogResult {
  // The customer leaves (ends the contract).
  bool cancelContract = false;
  std::optional<ClientGroup> newClientGroup;
  // Only while "my group is not in the list" is on.
  std::optional<std::string> hint;
};

// Lets a customer pick the client group for the next year, say that it is not in the list (with
// a hint), or leave. Sends nothing itself.
class ChangeClientGroupDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "change_client_group_dialog";
  static constexpr const char* kGuardKey = "change_client_group_dialog";

  ChangeClientGroupDialog(std::vector<ClientGroup> offered,
                          std::shared_ptr<const AppLocalizations> l10n);

  // The answer, or none when cancelled (or when the dialog is open already).
  static Future<std::optional<ChangeClientGroupDialogResult>> show(
      Gtk::Widget& context, std::vector<ClientGroup> offered);

  const std::vector<ClientGroup>& offered() const { return state_->offered; }
  // The answer the submit button gives now.
  ChangeClientGroupDialogResult result() const;
  bool submitShown() const;

 private:
  struct State {
    std::vector<ClientGroup> offered;
    bool leave = false;
    bool notInList = false;
    // An index into offered.
    std::optional<std::size_t> chosen;
    SwitchRow* leaveRow = nullptr;
    Gtk::Box* choice = nullptr;
    DropDown* groups = nullptr;
    SwitchRow* notInListRow = nullptr;
    Gtk::Box* hintBox = nullptr;
    Gtk::TextView* hint = nullptr;
    Gtk::Widget* submit = nullptr;
  };
  ChangeClientGroupDialog(std::shared_ptr<State> state,
                          std::shared_ptr<const AppLocalizations> l10n);
  static ChangeClientGroupDialogResult resultOf(const State& state);
  void update();

  std::shared_ptr<State> state_;
  bool updating_ = false;
};

}  // namespace mensalo
