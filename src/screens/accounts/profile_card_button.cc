/*
 * Builds a tappable card for one stored profile. The constructor takes the title from displayName
 * and the subtitle from the username, then hands both to CardButton::listTile and packs the
 * resulting card as the box's only child. A null user gives an empty title and number.
 */
#include "src/screens/accounts/profile_card_button.h"

#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"

namespace mensalo {
namespace {

constexpr char32_t kPersonIcon = icons::kPerson;

}  // namespace

std::string ProfileCardButton::displayName(const User& user) {
  std::string name;
  if (user.client && user.client->vCard && !user.client->vCard->names.empty()) {
    const VCardName& first = user.client->vCard->names.front();
    const std::string given = trimmed(first.givenName.value_or(""));
    const std::string surname = trimmed(first.surname.value_or(""));
    name = given;
    // The space goes in only between two non-empty parts: " Ana " and "Lopez" give "Ana Lopez",
    // while "Ana" and a blank surname give "Ana".
    if (!given.empty() && !surname.empty()) name += " ";
    name += surname;
  }
  return name.empty() ? user.username.value_or("") : name;
}

ProfileCardButton::ProfileCardButton(std::shared_ptr<User> user, bool isCurrentLoggedInUser,
                                     std::function<void()> onTap, bool showTrailingChevron)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      user_(std::move(user)),
      highlighted_(isCurrentLoggedInUser) {
  set_name("profile_card_button");
  auto l10n = AppLocalizations::of(*this);
  CardButtonListTileParams params;
  params.icon = kPersonIcon;
  params.titleText = user_ ? displayName(*user_) : std::string();
  const std::string number = user_ ? user_->username.value_or("") : std::string();
  params.subtitleText =
      l10n ? l10n->screen_customer_data_sub_title_client_number() + " " + number : number;
  params.onTap = std::move(onTap);
  // Tests params.onTap because onTap has already been moved from; the highlighted card stays
  // enabled even without a tap action.
  params.enabled = static_cast<bool>(params.onTap) || highlighted_;
  params.showTrailingChevron = showTrailingChevron;
  params.variant = highlighted_ ? CardButtonVariant::primary : CardButtonVariant::none;
  params.listTileKey = "profile_card_button_tile";
  card_ = CardButton::listTile(std::move(params));
  pack_start(*card_, false, false);
  card_->show_all();
}

}  // namespace mensalo
