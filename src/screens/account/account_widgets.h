#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Gtk {
class Button;
class Label;
class Widget;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
class CardButton;
struct CardButtonListTileParams;
struct ColorScheme;

// Small parts the account screens and dialogs share.
namespace accounts {

using Texts = std::shared_ptr<const AppLocalizations>;

// The catalogue's text, else the fallback (none loaded).
std::string text(const Texts& l10n, std::string (AppLocalizations::*get)() const,
                 const char* fallback = "");

// What a screen reader announces for the widget.
void setAccessibleName(Gtk::Widget& widget, const std::string& name);

// A wrapping text in one of the theme's text styles ("text-bodyMedium", ...).
Gtk::Label* paragraph(const std::string& text, const std::string& name,
                      const char* textStyle = "text-bodyMedium");

// The dialogs' cancel button: the close icon and the cart dialog's cancel text in capitals; it
// closes the dialog that holds it without an answer.
Gtk::Widget* dialogCancelButton(const Texts& l10n, const std::string& name);

// A filled button with the icon and the label in capitals that closes the dialog holding it with
// the answer.
Gtk::Button* dialogAnswerButton(char32_t icon, const std::string& label, const std::string& name,
                                bool answer);

// A tappable card takes the keyboard focus, Enter and Space tap it, and a screen reader hears the
// name.
void makeKeyboardCard(CardButton& card, const std::string& accessibleName,
                      std::function<void()> tap);

// The option that is in force among a list of choices stands out: on the primary colour, with the
// selected mark (named markName) in place of the chevron. markChosen tells assistive technology.
void styleChosen(CardButtonListTileParams& option, const ColorScheme& scheme,
                 const std::string& markName);
void markChosen(CardButton& card);

}  // namespace accounts
}  // namespace mensalo
