/*
 * Shows the contract-change notice as styled HTML in a dialog with a button for its link. The
 * notice comes from the authentication service or, when that has none, from a default built with
 * the tenant's link. Links in the text and the button take the same path: openLink() trims the
 * address through linkTarget() and passes it to the URL service.
 */
#include "src/screens/account/change_contract_dialog.h"

#include "mensalo/ui/html_view.h"
#include "src/config/tenant_config.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/change_contract.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/services/authentication_service.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"
#include "src/themes/app_html_theme_data.h"
#include "src/themes/html_style.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

// Starts the opening without waiting for it, so the dialog stays usable meanwhile.
void openLink(const std::string& href) {
  // The addresses come from the backend: only what the URL policy lets through leaves the
  // program.
  if (auto target = ChangeContractDialog::linkTarget(href)) unawaited(UrlService::open(*target));
}

}  // namespace

// An address of blanks alone trims to an empty string and gives none, so that clicking it does
// nothing.
std::optional<std::string> ChangeContractDialog::linkTarget(const std::string& href) {
  std::string target = trimmed(href);
  if (target.empty()) return std::nullopt;
  return target;
}

Future<void> ChangeContractDialog::show(Gtk::Widget& context) {
  AuthenticationService* service = &ServiceProvider::serviceOf<AuthenticationService>(context);
  // A copy, held by this coroutine until the dialog is closed, so a change of the service's notice
  // meanwhile does not affect the one on screen.
  const ChangeContract notice =
      service->changeContract.value_or(ChangeContract(TenantConfig::changeContractLink()));
  auto l10n = AppLocalizations::of(context);

  auto* html = Gtk::make_managed<ui::HtmlView>();
  html->set_name("change_contract_dialog_html");
  // The style is taken from the theme in force when the dialog opens.
  html->setStylesheet(
      htmlStylesToCss(buildAppCompactHtmlStyles(WidgetTheme::current(), kParagraphBottomMargin)));
  html->setHtml(notice.changeDialogContentApp);
  html->setLinkHandler([](const std::string& href) { openLink(href); });

  DefaultDialogParams params;
  params.title = accounts::text(l10n, &AppLocalizations::screen_change_contract_dialog_title,
                                "Wichtige Information");
  params.children = {html};
  params.showSubmit = true;
  // The label comes with the notice, as the link does, and not from the localizations.
  params.submitLabel = notice.changeDialogContentAppLinkName;
  params.submitIcon = icons::kOpenInNew;
  // The dialog stays open: the customer may come back to the notice.
  params.onSubmit = [link = notice.changeDialogContentAppLink](Gtk::Widget&, bool) {
    openLink(link);
  };
  params.actions = {accounts::dialogCancelButton(l10n, "change_contract_dialog_close")};
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name(kName);
  co_await UtilService::openDialog(context, std::move(dialog), true, std::string(kGuardKey));
}

}  // namespace mensalo
