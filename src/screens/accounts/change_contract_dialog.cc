/*
 * Shows the signed-in customer's contract-change notice as a dialog. The notice comes from the
 * authentication service; its HTML becomes the dialog's only child and its link the only action
 * button. Links clicked inside the HTML and the button both end in openContractLink, so they pass
 * the same URL check.
 */
#include "src/screens/accounts/change_contract_dialog.h"

#include <gtkmm/button.h>

#include "mensalo/ui/html_view.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/services/authentication_service.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"
#include "src/themes/app_html_theme_data.h"
#include "src/themes/html_style.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr char32_t kOpenLinkIcon = icons::kOpenInNew;

// Both callers are plain signal callbacks that cannot wait, so the future is dropped and its
// outcome is not reported here.
void openContractLink(const std::string& link) {
  // The link comes from the backend: the URL service lets only web, mail and telephone links
  // leave the program.
  unawaited(UrlService::open(link));
}

}  // namespace

Future<void> ChangeContractDialog::show(Gtk::Widget& context) {
  AuthenticationService* service = nullptr;
  if (auto* provider = ServiceProvider::maybeOf(context)) service = provider->authenticationService;
  if (service == nullptr) service = &AuthenticationService::instance();
  // A copy, held for as long as the dialog is awaited; without a stored notice a default one is
  // used and the dialog still opens.
  const ChangeContract notice = service->changeContract.value_or(ChangeContract{});
  auto l10n = AppLocalizations::of(context);

  auto* html = Gtk::make_managed<ui::HtmlView>();
  html->set_name("change_contract_dialog_html");
  html->setStylesheet(htmlStylesToCss(buildAppHtmlStyles(WidgetTheme::current())));
  html->setHtml(notice.changeDialogContentApp);
  html->setLinkHandler([](const std::string& href) { openContractLink(href); });

  auto* button = makeFilledIconButton(kOpenLinkIcon, notice.changeDialogContentAppLinkName);
  button->set_name("change_contract_dialog_link");
  // The click handler captures its own copy, so it does not depend on this coroutine's locals.
  const std::string link = notice.changeDialogContentAppLink;
  if (auto* asButton = dynamic_cast<Gtk::Button*>(button)) {
    asButton->signal_clicked().connect([link]() { openContractLink(link); });
  }

  DefaultDialogParams params;
  params.title = l10n ? l10n->screen_change_contract_dialog_title() : std::string();
  params.children = {html};
  params.actions = {button};
  auto dialog = std::make_unique<DefaultDialog>(std::move(params));
  dialog->set_name("change_contract_dialog");
  // The dialog is moved away here, so everything on it must be set before this line.
  co_await UtilService::openDialog(context, std::move(dialog), true, std::string(kGuardKey));
}

}  // namespace mensalo
