/*
 * Supplies the labels, dialog buttons and card helpers of the account screens. The labels and the
 * mark created here are managed, so the container that takes them owns them. A chosen option needs
 * two steps in order: styleChosen() changes the parameters before the card is built from them, and
 * markChosen() then sets the state on the finished card.
 */
#include "src/screens/account/account_widgets.h"

#include <atk/atk.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <any>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/themes/color_scheme.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/widget_theme.h"

namespace mensalo::accounts {

std::string text(const Texts& l10n, std::string (AppLocalizations::*get)() const,
                 const char* fallback) {
  // The fallback must not be null, as a std::string is built from it.
  return l10n ? (l10n.get()->*get)() : std::string(fallback);
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) {
    atk_object_set_name(accessible, name.c_str());
  }
}

Gtk::Label* paragraph(const std::string& text, const std::string& name, const char* textStyle) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // A word longer than the line is broken inside, so it cannot force the label wider.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  // About a dialog's line length, so that a body is measured at the width it gets.
  label->set_max_width_chars(60);
  label->get_style_context()->add_class(textStyle);
  return label;
}

Gtk::Widget* dialogCancelButton(const Texts& l10n, const std::string& name) {
  Gtk::Widget* button = makeFilledIconButton(
      icons::kClose,
      text(l10n, &AppLocalizations::screen_cart_order_dialog_cancel_button, "Abbrechen"));
  button->set_name(name);
  if (auto* asButton = dynamic_cast<Gtk::Button*>(button)) {
    // The button is captured by pointer, which holds because the handler is dropped together with
    // the button that owns the signal.
    asButton->signal_clicked().connect([asButton]() { UtilService::closeDialog(*asButton); });
  }
  return button;
}

Gtk::Button* dialogAnswerButton(char32_t icon, const std::string& label, const std::string& name,
                                bool answer) {
  auto* button = static_cast<Gtk::Button*>(makeFilledIconButton(icon, label));
  button->set_name(name);
  // The answer travels as a std::any holding a bool, so the code that reads it must cast to
  // exactly bool.
  button->signal_clicked().connect(
      [button, answer]() { UtilService::closeDialog(*button, std::any(answer)); });
  return button;
}

void makeKeyboardCard(CardButton& card, const std::string& accessibleName,
                      std::function<void()> tap) {
  setAccessibleName(card, accessibleName);
  // Without a tap the card gets its name but no focus or key handling from here; AccountActionCard
  // relies on this while its change runs.
  if (!tap) return;
  card.set_can_focus(true);
  card.add_events(Gdk::KEY_PRESS_MASK);
  // Runs after the card's own key handling, which may already tap it.
  card.signal_key_press_event().connect(
      [tap = std::move(tap)](GdkEventKey* event) {
        // False passes other keys on, so that Tab and the window's shortcuts keep working; true
        // ends the handling of a key that tapped.
        if (!focus::pressesButton(event)) return false;
        tap();
        return true;
      },
      true);
}

void styleChosen(CardButtonListTileParams& option, const ColorScheme& scheme,
                 const std::string& markName) {
  option.color = scheme.primary;
  // The text is taken from titleText, so the caller must set that first; without one the label is
  // empty. A label of its own is needed to give the title the onPrimary colour against the primary
  // background.
  auto* title = Gtk::make_managed<Gtk::Label>(option.titleText.value_or(""));
  title->set_name("card_button_title");
  title->set_xalign(0);
  title->get_style_context()->add_class("text-titleMedium");
  setWidgetCss(*title, "color:" + scheme.onPrimary.toCss() + ";");
  option.title = title;
  auto* mark = Gtk::make_managed<ui::IconGlyph>(icons::kCheckCircle, 24);
  mark->set_name(markName);
  mark->setColor(toRgba(scheme.onPrimary));
  option.trailing = mark;
}

void markChosen(CardButton& card) {
  a11y::setSelected(card, true);
}

}  // namespace mensalo::accounts
