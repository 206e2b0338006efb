/*
 * Shows the invoices of one calendar year and lets the user change that year. The year itself is
 * kept in the invoice service as a start and an end, and the screen sets both before it asks for a
 * refresh. Lists come back through a subscription, while the awaited refresh only tells when a
 * load ended and whether it failed. Both paths change the same few fields and then call rebuild,
 * which draws the whole column again from them. Each load carries a number, so that a load
 * overtaken by a newer one changes nothing when it ends.
 */
#include "src/screens/invoices/invoice_screen.h"

#include <date/tz.h>
#include <gtkmm/label.h>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/date_format.h"
#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/iso8601.h"
#include "src/extensions/number_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/invoices/invoice_year_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/error_text.h"
#include "src/services/invoice_service.h"
#include "src/services/public_data_service.h"
#include "src/services/util_service.h"
#include "src/widgets/card_button.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kGap = 15;

// The day is read in Berlin time, whatever zone the computer is set to. The instant 2023-12-31
// 23:00 UTC therefore shows as 1 January 2024.
std::string dateText(std::int64_t ms, const std::string& language) {
  return formatDateSkeleton(ms, berlinZone(), "yMMMd", language);
}

// The result can be null, so callers test it before they read a text from it.
std::shared_ptr<const AppLocalizations> catalogueOf(Gtk::Widget& widget) {
  return AppLocalizations::of(widget);
}

// Whether a load that brought no list failed: its call failed, or there was no connection to make
// it. A reply that carries no documents is a year without any.
bool loadFailed(const InvoiceService& service, const std::exception_ptr& failure) {
  return failure || !service.lastUser || !service.lastUser->session;
}

// What a failed load says: the backend's own message, else that it could not be reached.
std::string loadFailureText(Gtk::Widget& widget, const std::exception_ptr& failure) {
  auto l10n = catalogueOf(widget);
  return ErrorText::orFallback(failure,
                               l10n ? l10n->screen_login_dialog_error_server_issues_text()
                                    : std::string("Der Service ist aktuell nicht erreichbar."))
      .value_or("");
}

}  // namespace

InvoiceScreen::InvoiceScreen() : Screen("screen_invoice") {}

InvoiceScreen::~InvoiceScreen() {
  // The slot holds a bare pointer to this screen, so a theme change after destruction must not
  // reach it.
  themeWatch_.disconnect();
}

TZDateTime InvoiceScreen::yearStart(int year) {
  const auto day = date::local_days(date::year{year} / 1 / 1);
  // Midnight in Berlin lies before midnight UTC: 2024 starts at 2023-12-31 23:00 UTC. Without the
  // choose argument, to_sys throws for a local time that is ambiguous or does not exist; with it,
  // an instant always results.
  const auto start = berlinZone()->to_sys(day, date::choose::earliest);
  return TZDateTime{std::chrono::time_point_cast<TZDateTime::Duration>(start), berlinZone()};
}

TZDateTime InvoiceScreen::yearEnd(int year) {
  // The end is the last millisecond before the next year starts, for 2024 that is 31 December
  // 2024, 23:59:59.999. So neighbouring years do not overlap, and the end still falls on 31
  // December when only its date is read.
  TZDateTime next = yearStart(year + 1);
  next.instant -= std::chrono::milliseconds(1);
  return next;
}

int InvoiceScreen::yearOf(const TZDateTime& dateTime) {
  return static_cast<int>(dateTime.inZone(berlinZone()).calendarDate().year());
}

void InvoiceScreen::ensureYearRange(InvoiceService& service) {
  // The end decides the year. A range from 1 July 2023 to 30 June 2024 becomes 1 January to 31
  // December 2024.
  const int year = yearOf(service.end());
  const TZDateTime first = yearStart(year);
  const TZDateTime last = yearEnd(year);
  auto day = [](const TZDateTime& t) { return t.inZone(berlinZone()).calendarDate(); };
  // Days are compared, not instants, so a range that differs only in the time of day is left as it
  // is.
  if (day(service.start()) == day(first) && day(service.end()) == day(last)) return;
  service.setStart(first);
  service.setEnd(last);
}

std::string InvoiceScreen::routeOf(const Invoice& invoice) {
  const std::string id =
      InvoiceService::normalizeInvoiceId(invoice.id ? invoice.id : invoice.invoiceNumber);
  return "/login/invoicing/" + PublicDataService::percentEncode(id);
}

std::optional<TZDateTime> InvoiceScreen::accountingDateOf(const Invoice& invoice) {
  if (!invoice.accountingDate) return std::nullopt;
  auto parsed = tryParseIso8601(*invoice.accountingDate, berlinZone());
  if (!parsed) return std::nullopt;
  // The text may name an offset of its own, so the parsed value is moved to Berlin before a caller
  // reads its day.
  return parsed->inZone(berlinZone());
}

void InvoiceScreen::onAttached(ServiceProvider& provider) {
  invoiceService_ = &provider.service<InvoiceService>();
  authenticationService_ = &provider.service<AuthenticationService>();
  auto l10n = catalogueOf(*this);
  // The column must exist before anything can call rebuild, which does nothing while it is null.
  list_ = information::column(kGap);
  list_->set_name("invoice_list");
  ContentScreenParams params;
  params.title = l10n ? l10n->navigation_drawer_label_invoicing() : std::string("Rechnungen");
  params.headerImage = "assets/images/header/invoices.jpg";
  params.scrollable = true;
  params.children = {list_};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content, true, true);
  content->show_all();

  std::weak_ptr<bool> alive = aliveToken();
  // Subscribing comes before the load starts, so a list delivered early in the refresh is not
  // missed. The weak token is tested before any member is touched, as the callback could outlive
  // the screen.
  invoiceSubscription_ =
      invoiceService_->invoices().listen([this, alive](const std::vector<Invoice>& list) {
        if (alive.expired()) return;
        // The count goes up even for an empty list. That is how a waiting load tells "a list came
        // and was empty" from "no list came".
        ++listsReceived_;
        shownInvoices_ = list;
        isLoading_ = false;
        loadError_.clear();
        rebuild();
      });
  // Tiles take their colours from the theme when they are built, so a new theme needs a new set of
  // tiles.
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  // The refresh call is given no dates, so the service's range has to be right before the load
  // begins.
  ensureYearRange(*invoiceService_);
  unawaited(loadInvoices(++loads_));
}

// First load of the screen. It remembers how many lists had come before the refresh and compares
// afterwards: with 0 before and 1 after, a list arrived and no error text is set, even if the call
// then failed.
Future<void> InvoiceScreen::loadInvoices(std::uint64_t load) {
  std::weak_ptr<bool> alive = aliveToken();
  const std::uint64_t listsBefore = listsReceived_;
  isLoading_ = true;
  rebuild();
  std::exception_ptr failure;
  try {
    co_await invoiceService_->refresh(true);
  } catch (...) {
    // The exception is kept rather than handled here, because it matters only if the screen still
    // exists and this load is still the latest.
    failure = std::current_exception();
  }
  // The token has to be tested first, since reading loads_ already needs a living screen.
  if (alive.expired() || load != loads_) co_return;
  isLoading_ = false;
  // A load that failed, or found no connection, with nothing to show says so: "no documents in
  // this period" would be untrue. A stored list that arrived stays.
  if (listsReceived_ == listsBefore && shownInvoices_.empty() &&
      loadFailed(*invoiceService_, failure))
    loadError_ = loadFailureText(*this, failure);
  if (mounted()) rebuild();
}

// Unlike the first load, this one leaves isLoading_ and the tiles alone at the start, so the
// column does not empty while the user waits.
Future<void> InvoiceScreen::loadChangedYear(std::uint64_t load) {
  std::weak_ptr<bool> alive = aliveToken();
  const std::uint64_t listsBefore = listsReceived_;
  std::exception_ptr failure;
  try {
    co_await invoiceService_->refresh(true);
  } catch (...) {
    failure = std::current_exception();
  }
  // A list of the new year reaches the screen before the refresh ends.
  if (alive.expired() || load != loads_ || (!failure && listsReceived_ != listsBefore)) co_return;
  // Failed, or no connection: the error under the new year. A reply without documents: none.
  // Never the old year's documents.
  loadError_ = loadFailed(*invoiceService_, failure) ? loadFailureText(*this, failure) : "";
  shownInvoices_.clear();
  isLoading_ = false;
  if (mounted()) rebuild();
}

// May be called only after the screen is attached, because the service pointer is set there. The
// new load number makes any load still running stale.
void InvoiceScreen::showYear(int year) {
  invoiceService_->setStart(yearStart(year));
  invoiceService_->setEnd(yearEnd(year));
  // What is shown stays until the new year's list (or its failure) arrives.
  unawaited(loadChangedYear(++loads_));
  // The picker reads its dates from the service, so this redraw shows the new year at once above
  // the documents still on display.
  if (mounted()) rebuild();
}

Future<void> InvoiceScreen::selectYear() {
  std::weak_ptr<bool> alive = aliveToken();
  const int current = static_cast<int>(
      TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), localZone())
          .calendarDate()
          .year());
  std::optional<int> year = co_await UtilService::showDialogDefault<int>(
      *this, std::make_unique<InvoiceYearDialog>(current, yearOf(invoiceService_->end()),
                                                 catalogueOf(*this)));
  // An empty result means that the dialog closed without a year; the range then stays untouched
  // and nothing is loaded.
  if (alive.expired() || !year) co_return;
  showYear(*year);
}

void InvoiceScreen::rebuild() {
  if (list_ == nullptr) return;
  // get_children returns a vector of its own, so removing children inside the loop does not
  // disturb it.
  for (Gtk::Widget* child : list_->get_children()) {
    list_->remove(*child);
    delete child;
  }
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = catalogueOf(*this);
  list_->pack_start(*buildInvoiceYearPicker(), false, false);
  // The error text is set only when the document list is empty or being emptied, and a new list
  // clears it, so an error never stands above documents.
  if (!loadError_.empty()) {
    CardButtonListTileParams p;
    p.listTileKey = "invoice_load_error";
    p.leading = information::avatar(icons::kError, theme.colorScheme.errorContainer,
                                    theme.colorScheme.onErrorContainer);
    p.titleText = loadError_;
    CardButton* tile = CardButton::listTile(std::move(p));
    tile->set_name("invoice_load_error");
    list_->pack_start(*tile, false, false);
  } else if (shownInvoices_.empty()) {
    CardButtonListTileParams p;
    p.listTileKey = "invoice_no_documents";
    p.icon = icons::kReceiptLong;
    p.titleText = l10n ? l10n->screen_invoice_sub_title_no_documents() : "Keine Dokumente";
    p.subtitleText = l10n ? l10n->screen_invoice_text_no_documents() : "";
    CardButton* tile = CardButton::listTile(std::move(p));
    tile->set_name("invoice_no_documents");
    list_->pack_start(*tile, false, false);
  }
  for (const Invoice& invoice : shownInvoices_)
    list_->pack_start(*buildInvoiceTile(invoice), false, false);
  if (isLoading_) {
    list_->pack_start(*information::placeholderTile(
                          theme, icons::kReceiptLong, 1, std::nullopt, "invoice_loading",
                          l10n ? l10n->navigation_drawer_label_invoicing() : ""),
                      false, false);
  }
  list_->show_all();
}

Gtk::Widget* InvoiceScreen::buildInvoiceYearPicker() {
  auto l10n = catalogueOf(*this);
  const std::string language = displayLanguageOf(*this);
  CardButtonListTileParams p;
  p.listTileKey = "invoice_year_tile";
  p.icon = icons::kCalendarToday;
  p.titleText = l10n ? l10n->screen_invoice_date_range_select_hint() : "Rechnungszeitraum";
  p.subtitleText = dateText(invoiceService_->start().millisecondsSinceEpoch(), language) + " - " +
                   dateText(invoiceService_->end().millisecondsSinceEpoch(), language);
  std::weak_ptr<bool> alive = aliveToken();
  p.onTap = [this, alive]() {
    if (!alive.expired()) unawaited(selectYear());
  };
  CardButton* tile = CardButton::listTile(std::move(p));
  tile->set_name("invoice_year_tile");
  return tile;
}

Gtk::Widget* InvoiceScreen::buildInvoiceTile(const Invoice& invoice) {
  const std::string language = displayLanguageOf(*this);
  std::string title = InvoiceService::invoiceTypeName(this, invoice);
  // A document without a readable date still shows its type, period and amount.
  if (auto date = accountingDateOf(invoice)) {
    title += " " + dateText(date->millisecondsSinceEpoch(), language);
  }
  // The amount reads as the printed invoice writes it, the German way, whatever the language.
  const std::string subtitle = dateText(invoice.accountingFrom.value_or(0), language) + " - " +
                               dateText(invoice.accountingTo.value_or(0), language) + " (" +
                               formatEuro(invoice.grossPrice.value_or(0), 2, "de") + ")";
  CardButtonListTileParams p;
  p.listTileKey = invoice.id.value_or("");
  p.icon = icons::kReceiptLong;
  p.titleText = title;
  p.subtitleText = subtitle;
  std::weak_ptr<bool> alive = aliveToken();
  // The invoice is captured by value. The parameter refers into shownInvoices_, whose elements are
  // replaced by the next list.
  p.onTap = [this, alive, invoice]() {
    if (!alive.expired()) openInvoice(invoice);
  };
  CardButton* tile = CardButton::listTile(std::move(p));
  tile->set_name("invoice_tile_" + InvoiceService::normalizeInvoiceId(invoice.id));
  return tile;
}

void InvoiceScreen::openInvoice(const Invoice& invoice) {
  // Without a signed-in user the tap does nothing.
  if (!authenticationService_->currentUser) return;
  // The invoice travels along with the route, so the target can be handed the document's data and
  // not only the id in the path.
  if (Router* router = Router::of(*this)) router->push(routeOf(invoice), std::any(invoice));
}

}  // namespace mensalo
