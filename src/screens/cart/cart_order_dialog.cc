/*
 * Asks for the final confirmation before the whole cart is ordered at a charge. All content is put
 * together in a free function, since the base dialog takes it as constructor parameters; the class
 * itself adds only its name. The cancel button and the submit button each close the dialog with a
 * bool, which show() hands on as the answer.
 */
#include "src/screens/cart/cart_order_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <any>

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

using AL = AppLocalizations;

// Falls back to the German text when no translations are found for the context widget.
std::string text(const std::shared_ptr<const AppLocalizations>& l10n,
                 std::string (AppLocalizations::*get)() const, const char* fallback) {
  return l10n ? (l10n.get()->*get)() : std::string(fallback);
}

// Runs before the dialog exists, so translations come from the widget that opens it.
DefaultDialogParams paramsFor(Gtk::Widget& context) {
  auto l10n = AppLocalizations::of(context);
  auto* explanation = Gtk::make_managed<Gtk::Label>(
      text(l10n, &AL::screen_cart_order_dialog_explanation,
           "Möchten Sie alle vorliegenden Bestellungen des Warenkorbs kostenpflichtig bestellen?"));
  explanation->set_name("cart_order_dialog_explanation");
  explanation->set_xalign(0);
  explanation->set_line_wrap(true);
  explanation->set_max_width_chars(60);
  const Theme& theme = WidgetTheme::current();
  TextStyle body = theme.textTheme.bodyMedium;
  if (!body.fontFamily) body.fontFamily = theme.fontFamily;
  body.color = theme.colorScheme.onSurface;
  setWidgetCss(*explanation, textStyleCss(body));

  // The cast is unchecked: it relies on makeFilledIconButton returning a widget that really is a
  // Gtk::Button.
  auto* cancel = static_cast<Gtk::Button*>(makeFilledIconButton(
      icons::kClose, text(l10n, &AL::screen_cart_order_dialog_cancel_button, "Abbrechen")));
  cancel->set_name("cart_order_dialog_cancel");
  cancel->get_style_context()->add_class("outlined");
  // Cancelling answers false explicitly, so a caller can tell it from a dismissal, which gives no
  // value. The button can capture its own pointer because the handler ends with it.
  cancel->signal_clicked().connect(
      [cancel] { UtilService::closeDialog(*cancel, std::any(false)); });

  DefaultDialogParams params;
  params.title = text(l10n, &AL::screen_cart_order_dialog_title, "Warenkorb bestellen");
  params.children = {explanation};
  params.actions = {cancel};
  params.showSubmit = true;
  params.submitLabel =
      text(l10n, &AL::screen_cart_order_dialog_proceed_button, "Kostenpflichtig bestellen");
  // Only this path answers true. The value has to be a bool, the type show() asks for.
  params.onSubmit = [](Gtk::Widget& dialog, bool) {
    UtilService::closeDialog(dialog, std::any(true));
  };
  params.maxWidth = 520;
  return params;
}

}  // namespace

CartOrderDialog::CartOrderDialog(Gtk::Widget& context) : DefaultDialog(paramsFor(context)) {
  set_name(kName);
}

// Callers should order only on a present and true value: an empty optional also means no.
Future<std::optional<bool>> CartOrderDialog::show(Gtk::Widget& context) {
  return UtilService::showDialogDefault<bool>(context, std::make_unique<CartOrderDialog>(context));
}

}  // namespace mensalo
