#pragma once

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <string>

#include "src/themes/color.h"

namespace Gtk {
class Label;
}

namespace mensalo {

class AppLocalizations;
class CardButton;
class User;
struct CheckVersionStatus;
struct Theme;

// The login screen's cards and footer, built anew for each state of the screen.
namespace login_cards {

// The surface the login cards sit on: the low surface container of the theme.
Color cardSurface(const Theme& theme);

// The profile's name as the card shows it: given name (else the customer number), a blank and
// the surname of the first name of its contact card.
std::string profileTitle(const User& user);
std::string profileSubtitle(const User& user);

// One stored profile; a tap signs it in. Shows the sign-in progress while it runs.
CardButton* profileCard(const User& user, const Theme& theme, std::function<void()> onTap);
CardButton* addUserCard(const AppLocalizations* l10n, const Theme& theme,
                        std::function<void()> onTap);
// The version check running.
CardButton* loaderCard(const AppLocalizations* l10n, const Theme& theme);
// An update notice (tappable when it has a link to open) or the failed check with its retry.
CardButton* versionCard(const CheckVersionStatus& status, const AppLocalizations* l10n,
                        const Theme& theme, std::function<void()> onOpenLink,
                        std::function<void()> onRetry);

enum class FooterLabelStyle { onPicture, primary };
struct FooterActions {
  std::function<void()> addUser;
  std::function<void()> help;
  std::function<void()> contact;
};
// The row of three round buttons under the cards.
Gtk::Widget* footer(const AppLocalizations* l10n, const Theme& theme, FooterLabelStyle style,
                    FooterActions actions);

// Sets the label read out by assistive technology.
void setAccessibleLabel(Gtk::Widget& widget, const std::string& text);

}  // namespace login_cards
}  // namespace mensalo
