/*
 * Builds a dialog whose two switches and one drop-down lead to one of three answers: leaving, a
 * group from the offered list, or a hint about a group that is not in it. The widgets write into a
 * shared State, and update() derives from it which parts are visible and whether the submit button
 * is. Since each switch hides the other one while it is on, the customer cannot turn on both.
 * Submitting closes the dialog with what resultOf() reads from the State.
 */
#include "src/screens/account/change_client_group_dialog.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/switch.h>
#include <gtkmm/textview.h>

#include <any>

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/login/login_dialog_parts.h"
#include "src/services/util_service.h"
#include "src/themes/theme.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/drop_down.h"
#include "src/widgets/switch_row.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

// Number of text lines the hint field shows before it scrolls.
constexpr int kHintLines = 3;

}  // namespace

// Makes the State first and delegates, because the parameters of the base class are built from it
// before state_ exists.
ChangeClientGroupDialog::ChangeClientGroupDialog(std::vector<ClientGroup> offered,
                                                 std::shared_ptr<const AppLocalizations> l10n)
    : ChangeClientGroupDialog(
          [&] {
            auto state = std::make_shared<State>();
            state->offered = std::move(offered);
            return state;
          }(),
          l10n) {}

// The lambda runs while the base class is being initialised, so it may use the state argument but
// no member of this class. state_ takes over the pointer only after the base is complete; the
// submit handler keeps a share of its own.
ChangeClientGroupDialog::ChangeClientGroupDialog(std::shared_ptr<State> state,
                                                 std::shared_ptr<const AppLocalizations> l10n)
    : DefaultDialog([&] {
        DefaultDialogParams params;
        params.title =
            text(l10n, &AL::screen_change_client_group_dialog_title, "Wechsel der Klassenstufen");
        params.showSubmit = true;
        params.submitLabel =
            text(l10n, &AL::screen_change_client_group_dialog_button_submit, "Wechseln");
        params.maxWidth = 520;
        params.onSubmit = [state](Gtk::Widget& dialog, bool valid) {
          // The answer is read at the moment of submitting. The any must hold the very type that
          // show() names for its result.
          if (valid) UtilService::closeDialog(dialog, std::any(resultOf(*state)));
        };
        state->leaveRow = Gtk::make_managed<SwitchRow>(
            text(l10n, &AL::screen_change_client_group_dialog_switch_title_cancel_contract,
                 "Schulabgänger"),
            "", false);
        state->leaveRow->set_name("change_client_group_dialog_leave_row");
        state->leaveRow->toggle().set_name("change_client_group_dialog_leave");

        const std::string choiceTitle =
            text(l10n, &AL::screen_change_client_group_dialog_select_title_new_client_group,
                 "Klassenstufe im neuen Schuljahr");
        state->choice = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
        state->choice->set_name("change_client_group_dialog_choice");
        auto* choiceLabel = accounts::paragraph(
            choiceTitle, "change_client_group_dialog_choice_label", "text-bodySmall");
        state->choice->pack_start(*choiceLabel, false, false);
        state->groups = Gtk::make_managed<DropDown>(choiceTitle);
        state->groups->set_name("change_client_group_dialog_groups");
        // One row is appended per group, in order, so that a row number is also an index into
        // offered. A group without a name still gets an empty row; leaving it out would shift all
        // rows after it.
        for (const ClientGroup& group : state->offered)
          state->groups->append(group.name.value_or(""));
        choiceLabel->set_mnemonic_widget(*state->groups);
        state->choice->pack_start(*state->groups, false, false);

        state->notInListRow = Gtk::make_managed<SwitchRow>(
            text(l10n, &AL::screen_change_client_group_dialog_switch_title_client_group_not_in_list,
                 "Die Klassenstufe für das neue Schuljahr ist nicht in der Liste"),
            "", false);
        state->notInListRow->set_name("change_client_group_dialog_not_in_list_row");
        state->notInListRow->toggle().set_name("change_client_group_dialog_not_in_list");

        const std::string hintTitle =
            text(l10n, &AL::screen_change_client_group_dialog_input_title_client_group_hint,
                 "Die neue Klassenstufe");
        state->hintBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
        state->hintBox->set_name("change_client_group_dialog_hint_field");
        auto* hintLabel = accounts::paragraph(hintTitle, "change_client_group_dialog_hint_label",
                                              "text-bodySmall");
        state->hintBox->pack_start(*hintLabel, false, false);
        state->hint = Gtk::make_managed<Gtk::TextView>();
        state->hint->set_name("change_client_group_dialog_hint");
        state->hint->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
        // Tab moves the focus on instead of entering a tab character, so the keyboard can leave
        // the field.
        state->hint->set_accepts_tab(false);
        state->hint->property_left_margin() = 12;
        state->hint->property_right_margin() = 12;
        state->hint->property_top_margin() = 10;
        state->hint->property_bottom_margin() = 10;
        accounts::setAccessibleName(*state->hint, hintTitle);
        auto* hintScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        hintScroll->set_name("change_client_group_dialog_hint_scroll");
        hintScroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
        hintScroll->set_shadow_type(Gtk::SHADOW_IN);
        // Three lines of the body text, then it scrolls.
        hintScroll->set_min_content_height(kHintLines * 20 + 20);
        // Minimum and maximum are the same, 3 * 20 + 20 = 80 pixels, which fixes the height:
        // longer text scrolls and the dialog does not grow with it.
        hintScroll->set_max_content_height(kHintLines * 20 + 20);
        hintScroll->add(*state->hint);
        state->hintBox->pack_start(*hintScroll, false, false);

        params.children = {state->leaveRow, state->choice, state->notInListRow, state->hintBox};
        params.actions = {accounts::dialogCancelButton(l10n, "change_client_group_dialog_cancel")};
        return params;
      }()),
      state_(std::move(state)) {
  set_name(kName);
  // The button belongs to the base class and is found by its name; update() and submitShown()
  // allow for a null result.
  state_->submit = findNamedChild(*this, "default_dialog_submit");
  for (Gtk::Widget* part :
       {static_cast<Gtk::Widget*>(state_->leaveRow), static_cast<Gtk::Widget*>(state_->choice),
        static_cast<Gtk::Widget*>(state_->notInListRow), static_cast<Gtk::Widget*>(state_->hintBox),
        state_->submit}) {
    // Keeps a show_all() on the dialog from revealing these parts, whose visibility update()
    // decides.
    if (part != nullptr) part->set_no_show_all(true);
  }
  // The leave switch warns: on, it takes the error colours.
  state_->leaveRow->toggle().get_style_context()->add_class("error");

  state_->leaveRow->onChanged([this](bool on) {
    // update() sets the active row itself, and a change signal caused by that must not be taken
    // for the customer's choice.
    if (updating_) return;
    state_->leave = on;
    // Leaving drops the chosen group, so turning the switch off again starts without a choice and
    // without the submit button.
    if (on) state_->chosen.reset();
    update();
  });
  state_->notInListRow->onChanged([this](bool on) {
    if (updating_) return;
    // The chosen group is kept here: with row 2 chosen, turning this switch on and off again
    // brings back row 2.
    state_->notInList = on;
    update();
  });
  state_->groups->signalChanged().connect([this]() {
    if (updating_) return;
    // A negative row means that nothing is selected.
    const int row = state_->groups->activeRow();
    if (row >= 0) {
      state_->chosen = static_cast<std::size_t>(row);
    } else {
      state_->chosen.reset();
    }
    update();
  });
  update();
}

// Turns the State into the answer. Example: with row 2 chosen and neither switch on,
// newClientGroup is offered[2] and hint is none; once the group is said not to be in the list,
// newClientGroup is none and hint holds the typed text.
ChangeClientGroupDialogResult ChangeClientGroupDialog::resultOf(const State& state) {
  ChangeClientGroupDialogResult result;
  result.cancelContract = state.leave;
  // With the group not in the list, a group chosen before is no answer any more.
  if (state.chosen && !state.notInList && *state.chosen < state.offered.size()) {
    result.newClientGroup = state.offered[*state.chosen];
  }
  // An untouched hint field gives an empty string, not none, so a set hint also tells that the
  // group was not in the list.
  if (state.notInList) {
    auto buffer = state.hint->get_buffer();
    result.hint = std::string(buffer->get_text());
  }
  return result;
}

ChangeClientGroupDialogResult ChangeClientGroupDialog::result() const {
  return resultOf(*state_);
}

bool ChangeClientGroupDialog::submitShown() const {
  return state_->submit != nullptr && state_->submit->get_visible();
}

// Brings all widgets in line with the State and has to run after each change of it. At the start
// both switches are off and nothing is chosen: both switch rows and the drop-down are visible, the
// hint and the submit button are not.
void ChangeClientGroupDialog::update() {
  updating_ = true;
  State& s = *state_;
  s.leaveRow->set_visible(!s.notInList);
  s.choice->set_visible(!s.leave && !s.notInList);
  s.notInListRow->set_visible(!s.leave);
  s.hintBox->set_visible(s.notInList);
  if (s.hintBox->get_visible()) s.hintBox->show_all();
  if (s.choice->get_visible()) s.choice->show_all();
  if (s.chosen) {
    s.groups->setActiveRow(static_cast<int>(*s.chosen));
  } else {
    // Row -1 clears the selection, which is needed after the leave switch has dropped the choice.
    s.groups->setActiveRow(-1);
  }
  if (s.submit != nullptr) {
    // Any one of the three answers is enough to submit; a hint need not have been typed.
    const bool show = s.leave || s.notInList || s.chosen.has_value();
    s.submit->set_visible(show);
    if (show) s.submit->show_all();
  }
  updating_ = false;
}

Future<std::optional<ChangeClientGroupDialogResult>> ChangeClientGroupDialog::show(
    Gtk::Widget& context, std::vector<ClientGroup> offered) {
  auto dialog =
      std::make_unique<ChangeClientGroupDialog>(std::move(offered), AppLocalizations::of(context));
  return UtilService::showDialogDefault<ChangeClientGroupDialogResult>(
      context, std::move(dialog), true, std::string(kGuardKey));
}

}  // namespace mensalo
