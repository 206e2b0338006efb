/*
 * Builds the cart reminder with its explanation, switch and tip, and answers the switch's value
 * when confirmed. The public constructor creates the three widgets first and hands them to the
 * private one, because the base dialog takes its children as constructor parameters while this
 * class still needs pointers to them afterwards. Each turn of the switch is written into the
 * settings record at once, apart from the answer given on submit. A theme listener bound to the
 * dialog's lifetime keeps the two texts in the current colours.
 */
#include "src/screens/cart/cart_hint_dialog.h"

#include <glibmm/markup.h>
#include <gtkmm/label.h>

#include <sigc++/adaptors/track_obj.h>

#include <any>

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/switch_row.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Calls the given getter when translations are available, otherwise returns the German fallback,
// so callers need no null check of their own.
std::string text(const std::shared_ptr<const AppLocalizations>& l10n,
                 std::string (AppLocalizations::*get)() const, const char* fallback) {
  return l10n ? (l10n.get()->*get)() : std::string(fallback);
}

Gtk::Label* paragraph(const std::string& name) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // About the dialog's line length, so that the body is measured at the width it gets.
  label->set_max_width_chars(60);
  return label;
}

}  // namespace

// Carries the widgets from one constructor to the other. It owns nothing and lives only until the
// delegated constructor returns, so whatever is needed later must be copied out of it.
struct CartHintDialog::Parts {
  Gtk::Label* explanation = nullptr;
  SwitchRow* toggle = nullptr;
  Gtk::Label* tip = nullptr;
};

// The lambda runs before any part of the dialog exists, so it may use only the parameters;
// translations are therefore looked up from the calling widget.
CartHintDialog::CartHintDialog(Gtk::Widget& context, std::shared_ptr<Settings> settings)
    : CartHintDialog(context, settings, [&] {
        using AL = AppLocalizations;
        auto l10n = AppLocalizations::of(context);
        Parts parts;
        parts.explanation = paragraph("cart_hint_dialog_explanation");
        parts.explanation->set_text(text(l10n, &AL::screen_cart_dialog_explanation,
                                         "Vergessen Sie nicht, den Warenkorb abzusenden! Essen im "
                                         "Warenkorb werden nicht als Bestellung gewertet."));
        // Starts in the record's current state, or switched on when there is no record.
        parts.toggle = Gtk::make_managed<SwitchRow>(
            text(l10n, &AL::screen_cart_dialog_title_switch, "Warenkorbhinweis"),
            text(l10n, &AL::screen_cart_dialog_sub_title_switch, "Diesen Hinweis immer anzeigen"),
            settings ? settings->cartHint : true);
        parts.toggle->set_name("cart_hint_dialog_switch_row");
        parts.toggle->toggle().set_name("cart_hint_dialog_switch");
        parts.tip = paragraph("cart_hint_dialog_tip");
        // The translated texts are escaped because an ampersand or angle bracket in them would
        // make the markup invalid; only the prefix is set in bold.
        parts.tip->set_markup(
            "<b>" +
            Glib::Markup::escape_text(text(l10n, &AL::screen_cart_dialog_tip_prefix, "Tipp:")) +
            "</b> " +
            Glib::Markup::escape_text(text(l10n, &AL::screen_cart_dialog_tip_text,
                                           "Unter Einstellungen können Sie den Warenkorb auch "
                                           "deaktivieren.")));
        return parts;
      }()) {}

CartHintDialog::CartHintDialog(Gtk::Widget& context, std::shared_ptr<Settings> settings,
                               const Parts& parts)
    : DefaultDialog([&] {
        auto l10n = AppLocalizations::of(context);
        DefaultDialogParams params;
        params.title = text(l10n, &AppLocalizations::screen_cart_dialog_title, "Hinweis");
        params.children = {parts.explanation, parts.toggle, parts.tip};
        params.showSubmit = true;
        // Ukrainian has no short confirmation of its own here; the dialogs' close text serves.
        bool ukrainian = l10n && l10n->localeCode == "uk";
        params.submitLabel = ukrainian
                                 ? l10n->screen_calendar_dialog_nutrition_information_button_close()
                                 : text(l10n, &AppLocalizations::util_alert_dialog_action_ok, "ok");
        params.submitIcon = icons::kCheck;
        // Confirming answers the switch's value at that moment.
        params.onSubmit = [toggle = parts.toggle](Gtk::Widget& dialog, bool) {
          UtilService::closeDialog(dialog, std::any(toggle->active()));
        };
        params.maxWidth = 520;
        return params;
      }()),
      settings_(std::move(settings)),
      switch_(parts.toggle) {
  set_name(kName);
  // The callback holds its own share of the record, so the record lives as long as the callback
  // does. The write happens on each change and not on submit, so a dismissed dialog leaves the
  // last position in the record. Without a record the switch only affects the answer.
  switch_->onChanged([settings = settings_](bool on) {
    if (settings) settings->cartHint = on;
  });
  auto restyleTexts = [explanation = parts.explanation, tip = parts.tip] {
    const Theme& theme = WidgetTheme::current();
    TextStyle body = theme.textTheme.bodyMedium;
    // The text style may name no font family; the theme's own then applies.
    if (!body.fontFamily) body.fontFamily = theme.fontFamily;
    body.color = theme.colorScheme.onSurface;
    setWidgetCss(*explanation, textStyleCss(body));
    setWidgetCss(*tip, textStyleCss(body));
  };
  // Ends with the dialog: the texts it restyles go with it.
  WidgetTheme::signalChanged().connect(sigc::track_obj(restyleTexts, *this));
  // The signal reports only later changes, so the first styling is done by hand.
  restyleTexts();
  show_all();
}

// The answer type must match what onSubmit puts into std::any. Closing without submitting yields
// an empty optional, which is not the same as false.
Future<std::optional<bool>> CartHintDialog::show(Gtk::Widget& context,
                                                 std::shared_ptr<Settings> settings) {
  return UtilService::showDialogDefault<bool>(
      context, std::make_unique<CartHintDialog>(context, std::move(settings)));
}

}  // namespace mensalo
