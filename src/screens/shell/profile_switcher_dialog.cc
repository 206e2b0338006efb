/*
 * Fills a default dialog with one card per stored profile and a cancel button. paramsFor prepares
 * everything before the base class is constructed, and the builder it stores makes the cards later
 * from the profiles and the two tests. A tap on a card that passes canSwitchTo closes the dialog
 * with that profile; the cancel button closes it without a result.
 */
#include "src/screens/shell/profile_switcher_dialog.h"

#include <glib.h>
#include <gtkmm/button.h>

#include <algorithm>

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/profiles/profile_card_button.h"
#include "src/services/util_service.h"
#include "src/widgets/dialog_surface.h"

namespace mensalo {
namespace {

constexpr char32_t kCancelIcon = icons::kCancel;

DefaultDialogParams paramsFor(std::vector<std::shared_ptr<User>> profiles,
                              ProfileSwitcherDialog::UserTest isCurrent,
                              ProfileSwitcherDialog::UserTest canSwitchTo,
                              std::shared_ptr<const AppLocalizations> l10n) {
  DefaultDialogParams params;
  params.title = l10n ? l10n->screen_login_shell_profile_switch_title() : std::string();
  params.showSubmit = false;
  params.maxWidth = 520;
  // The builder owns the list and the tests, since it runs after paramsFor has returned.
  params.childrenBuilder = [profiles = std::move(profiles), isCurrent = std::move(isCurrent),
                            canSwitchTo = std::move(canSwitchTo)](Gtk::Widget& dialog) {
    std::vector<Gtk::Widget*> cards;
    for (const auto& profile : profiles) {
      // Stays empty for a profile that fails canSwitchTo, so its card is still listed but gets no
      // tap action.
      std::function<void()> onTap;
      if (canSwitchTo(profile)) {
        onTap = [&dialog, profile]() {
          UtilService::closeDialog(dialog,
                                   ProfileDialogResult{ProfileDialogCommand::select, profile});
        };
      }
      auto* card = Gtk::make_managed<ProfileCardButton>(profile, isCurrent(profile),
                                                        std::move(onTap), false);
      cards.push_back(card);
    }
    return cards;
  };
  const std::string cancel = l10n ? l10n->screen_login_dialog_button_cancel()
                                  : ProfileSwitcherDialog::toolkitCancelLabel();
  auto* button = makeRaisedIconButton(kCancelIcon, cancel);
  button->set_name("profile_switcher_cancel");
  // The click handler needs a Gtk::Button, so it is connected only if the cast succeeds.
  if (auto* asButton = dynamic_cast<Gtk::Button*>(button)) {
    asButton->signal_clicked().connect([asButton]() { UtilService::closeDialog(*asButton); });
  }
  params.actions = {button};
  return params;
}

}  // namespace

// A catalogue passed in wins over the current one. If both are null, the title is empty and the
// cancel label comes from the toolkit.
ProfileSwitcherDialog::ProfileSwitcherDialog(std::vector<std::shared_ptr<User>> profiles,
                                             UserTest isCurrentLoggedInUser, UserTest canSwitchTo,
                                             std::shared_ptr<const AppLocalizations> catalogue)
    : DefaultDialog(paramsFor(std::move(profiles), std::move(isCurrentLoggedInUser),
                              std::move(canSwitchTo),
                              catalogue ? catalogue : AppLocalizations::current())) {
  set_name("profile_switcher_dialog");
}

std::string ProfileSwitcherDialog::toolkitCancelLabel() {
  // GTK marks the mnemonic with an underscore, so "_Cancel" becomes "Cancel" below. Without a
  // translation g_dgettext returns the text it was given, so there is still a label.
  std::string label = g_dgettext("gtk30", "_Cancel");
  label.erase(std::remove(label.begin(), label.end(), '_'), label.end());
  return label;
}

}  // namespace mensalo
