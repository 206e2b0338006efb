/*
 * Builds a card for one profile and keeps its leading circle in step with the profile's sign-in.
 * The constructor derives title, subtitle and colours once from the user and the theme. After that
 * only the circle changes: each status event runs showStatus, which asks signInProgress what to
 * draw. The static helpers read nothing but the user, so a profile can be named without building a
 * card.
 */
#include "src/screens/profiles/profile_card_button.h"

#include <atk/atk.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/models/user.h"
#include "src/themes/theme.h"
#include "src/widgets/leading_circle.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// Null when the theme carries no card button data, so a caller must check the result before
// reading a colour from it.
const CardButtonVariantThemeData* styleOf(CardButtonVariant variant) {
  const Theme& theme = WidgetTheme::current();
  return theme.cardButton ? &theme.cardButton->styleFor(variant) : nullptr;
}

}  // namespace

// Both parts are trimmed before joining, so the space appears only between two non-blank parts: "
// Anna " and "Berg" give "Anna Berg", a blank given name gives "Berg". If the first entry is blank
// the username stands in, even when later entries hold a name.
std::string ProfileCardButton::displayName(const User& user) {
  std::string name;
  if (user.client && user.client->vCard && !user.client->vCard->names.empty()) {
    const VCardName& first = user.client->vCard->names.front();
    const std::string given = trimmed(first.givenName.value_or(""));
    const std::string surname = trimmed(first.surname.value_or(""));
    name = given;
    if (!given.empty() && !surname.empty()) name += " ";
    name += surname;
  }
  return name.empty() ? user.username.value_or("") : name;
}

std::optional<std::string> ProfileCardButton::subtitle(const User& user) {
  if (!user.client || !user.client->costCenterName) return std::nullopt;
  const std::string name = trimmed(*user.client->costCenterName);
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::optional<double>> ProfileCardButton::signInProgress(const User& user) {
  const auto& status = user.authenticationStatus;
  if (!status || status->loginState != LoginState::progress) return std::nullopt;
  if (status->progress > 0) return std::optional<double>(status->progress);
  // An empty inner value inside a present outer one: the ring shows without a fraction. Returning
  // std::nullopt here would instead mean that no sign-in runs.
  return std::optional<double>();
}

ProfileCardButton::ProfileCardButton(std::shared_ptr<User> user, bool isCurrentLoggedInUser,
                                     std::function<void()> onTap, bool showTrailingChevron,
                                     Tenant tenant)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      user_(std::move(user)),
      highlighted_(isCurrentLoggedInUser) {
  set_name("profile_card_button");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const bool orv = tenant == Tenant::orv;
  CardButtonListTileParams params;
  params.variant = !highlighted_ ? CardButtonVariant::none
                   : orv         ? CardButtonVariant::primary
                                 : CardButtonVariant::secondary;
  // The selected card of the maker's brand inverts the circle: it stands on a primary card.
  const bool inverted = highlighted_ && orv;
  leading_ =
      Gtk::make_managed<LeadingCircle>(icons::kPerson, inverted ? scheme.onPrimary : scheme.primary,
                                       inverted ? scheme.primary : scheme.onPrimary);
  params.leading = leading_;
  // Title and subtitle stay in locals because params is moved into the card before the accessible
  // name is put together from them.
  const std::string title = user_ ? displayName(*user_) : std::string();
  params.titleText = title;
  const std::optional<std::string> sub = user_ ? subtitle(*user_) : std::nullopt;
  params.subtitleText = sub;
  params.onTap = std::move(onTap);
  params.enabled = static_cast<bool>(params.onTap) || highlighted_;
  params.showTrailingChevron = showTrailingChevron;
  if (highlighted_) {
    const CardButtonVariantThemeData* style = styleOf(params.variant);
    auto* mark = Gtk::make_managed<ui::IconGlyph>(icons::kCheckCircle, 24);
    mark->set_name("profile_card_button_selected");
    mark->setColor(toRgba(style && style->chevronColor ? *style->chevronColor : scheme.primary));
    params.trailing = mark;
  }
  params.listTileKey = "profile_card_button_tile";
  card_ = CardButton::listTile(std::move(params));
  pack_start(*card_, false, false);
  card_->show_all();
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(card_->gobj()))) {
    const std::string name = sub ? title + ", " + *sub : title;
    atk_object_set_name(accessible, name.c_str());
  }

  // A sign-in may already be running when the card is built, so the present state is drawn here
  // without waiting for the next event.
  showStatus();
  if (user_) {
    // The ring follows the sign-in; the card itself stays as it was built.
    statusSubscription_ = user_->onAuthenticationStatusChange().listen(
        [this](const AuthenticationStatus&) { showStatus(); });
  }
}

void ProfileCardButton::showStatus() {
  auto progress = user_ ? signInProgress(*user_) : std::nullopt;
  if (progress) {
    leading_->showProgress(*progress);
  } else {
    leading_->showIcon();
  }
}

}  // namespace mensalo
