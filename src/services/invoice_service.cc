/*
 * Loads the signed-in user's invoices for a date range, publishes them as a stream and fetches and
 * saves single invoice documents. Lists are cached under a key made of the user name and both ends
 * of the range, documents under the user name and invoice id. A change of user resets the range
 * and starts a load; setStart and setEnd only drop the current list, and refresh must be called
 * afterwards. Replies are compared with the current key or user before they are stored, because
 * either can change during a wait.
 */
#include "src/services/invoice_service.h"

#include "mensalo/async/scheduler.h"
#include "mensalo/wamp/session.h"
#include "src/extensions/iso8601.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/type_error.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/file_download_service.h"
#include "src/services/tenant_procedure.h"
#include "src/services/util_service.h"
#include "src/services/widget_watch.h"

namespace mensalo {

namespace {

// The LL suffix makes the product 64 bits wide; 31,536,000,000 does not fit in 32 bits. It is
// always 365 days, so a range ending on 1 March 2024 starts on 2 March 2023.
constexpr std::int64_t kYearMs = 365LL * 24 * 60 * 60 * 1000;

std::string usernameOf(const std::shared_ptr<User>& user) {
  return user && user->username ? *user->username : std::string();
}

// May be null, which callers check before using a text.
std::shared_ptr<const AppLocalizations> catalogueOf(Gtk::Widget* context) {
  return context != nullptr ? AppLocalizations::of(*context) : AppLocalizations::current();
}

TZDateTime nowInBerlin() {
  return TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), berlinZone());
}

TZDateTime yearBefore(const TZDateTime& end) {
  return TZDateTime{end.instant - std::chrono::milliseconds(kYearMs), end.zone};
}

}  // namespace

InvoiceService& InvoiceService::instance() {
  static auto* service = new InvoiceService(AuthenticationService::instance());
  return *service;
}

InvoiceService::InvoiceService(AuthenticationService& authenticationService)
    : InvoiceService(authenticationService, FileDownloadService::instance()) {}

InvoiceService::InvoiceService(AuthenticationService& authenticationService,
                               FileDownloadService& fileDownloadService)
    : lastUser(authenticationService.currentUser),
      authenticationService_(authenticationService),
      fileDownloadService_(fileDownloadService) {
  // The weak pointer expires with the service, so callbacks and resumed waits can test it before
  // touching members.
  std::weak_ptr<bool> alive = alive_;
  authenticatedUserListener_ = authenticationService_.onAuthenticatedUser().listen(
      [this, alive](const std::shared_ptr<User>& user) {
        if (!alive.expired()) onAuthenticatedUser(user);
      });
}

InvoiceService::~InvoiceService() = default;

std::string InvoiceService::procedureGetCallerInvoices() {
  return tenantProcedure("get.caller.invoices");
}

std::string InvoiceService::procedureGetCallerInvoiceAsFile() {
  return tenantProcedure("get.caller.invoice.as.file");
}

// The default range is fixed on first use and then kept. Its times are part of cacheKey, so
// computing them anew at each call would give a new key each time and make refresh discard its own
// replies.
InvoiceService::Range& InvoiceService::range() const {
  if (!range_) {
    const TZDateTime now = nowInBerlin();
    range_ = Range{yearBefore(now), now};
  }
  return *range_;
}

void InvoiceService::onAuthenticatedUser(const std::shared_ptr<User>& user) {
  // Has to run before lastUser and the range change, because cacheKey reads both and would
  // otherwise name the new user's entry.
  invoiceCache.erase(cacheKey());
  fileCache.clear();
  lastUser = user;
  const TZDateTime now = nowInBerlin();
  range_ = Range{yearBefore(now), now};
  refresh().then([](const Future<void>&) {});  // a failed background load changes nothing
}

void InvoiceService::setStart(TZDateTime start) {
  // Drops the list of the range being left, which is why the erase precedes the assignment.
  // Returning to that range loads it again.
  invoiceCache.erase(cacheKey());
  range().start = start;
}

void InvoiceService::setEnd(TZDateTime end) {
  invoiceCache.erase(cacheKey());
  range().end = end;
}

std::string InvoiceService::keyFor(const std::shared_ptr<User>& user, const TZDateTime& start,
                                   const TZDateTime& end) {
  return usernameOf(user) + "_" + toIso8601StringWithOffset(start) + "_" +
         toIso8601StringWithOffset(end);
}

std::string InvoiceService::cacheKey() const {
  return keyFor(lastUser, range().start, range().end);
}

std::string InvoiceService::fileCacheKey(const std::shared_ptr<User>& user,
                                         const Invoice& invoice) {
  return usernameOf(user) + "_" + normalizeInvoiceId(invoice.id);
}

// Keeps what follows the last slash: "a/b/17" gives "17", so the long and short forms of an id
// match. With nothing after the slash, as in "a/", the id stays whole.
std::string InvoiceService::normalizeInvoiceId(const std::optional<std::string>& id) {
  if (!id) return {};
  auto slash = id->rfind('/');
  if (slash == std::string::npos || slash + 1 == id->size()) return *id;
  return id->substr(slash + 1);
}

Future<void> InvoiceService::refresh(bool useCache) {
  std::weak_ptr<bool> alive = alive_;
  // The reply belongs to the user and range asked for, whatever changes while it travels.
  const std::string key = cacheKey();
  if (useCache) {
    auto cached = invoiceCache.find(key);
    if (cached != invoiceCache.end()) {
      // The stored list arrives as a loaded one would, after the screen has drawn a frame.
      Promise<void> emitted;
      // The closure owns a copy of the list, so the cache entry may be erased before the frame
      // comes. The promise is fulfilled even when the service is gone, otherwise the waiting
      // refresh would never finish.
      std::function<void()> emit = [this, alive, list = cached->second, emitted]() mutable {
        if (!alive.expired()) invoicesController_.add(std::move(list));
        emitted.setValue();
      };
      if (afterNextFrame) {
        afterNextFrame(std::move(emit));
      } else {
        Scheduler::current().post(std::move(emit));
      }
      co_await emitted.future();
      co_return;
    }
  }
  std::shared_ptr<wamp::Session> session = lastUser ? lastUser->session : nullptr;
  std::optional<wamp::CallResult> result;
  if (session) {
    Json kwargs = {{"from", toIso8601StringWithOffset(range().start)},
                   {"to", toIso8601StringWithOffset(range().end)}};
    result = co_await session->call(procedureGetCallerInvoices(), nullptr, kwargs);
    if (alive.expired()) co_return;
  }
  if (key != cacheKey()) co_return;  // another year or another profile by now
  // Created before the reply is examined: without a session or a list in the reply, an earlier
  // list stays and nothing is emitted.
  auto& stored = invoiceCache[key];  // an empty list when none was there
  if (!result || !result->args.is_array()) co_return;
  // Built separately so that a malformed entry throws before the cached list is touched. No wait
  // lies between taking the reference and assigning through it.
  std::vector<Invoice> list;
  list.reserve(result->args.size());
  for (const Json& map : result->args) {
    if (!map.is_object()) throw TypeError("An invoice must be a map");
    list.push_back(Invoice::fromMap(map));
  }
  stored = list;
  invoicesController_.add(std::move(list));
}

std::optional<Invoice> InvoiceService::getCachedInvoice(
    const std::optional<std::string>& id) const {
  if (!id || id->empty()) return std::nullopt;
  // Both sides are normalised, so "a/17" finds an invoice stored as "17". Only the list of the
  // current user and range is searched.
  const std::string wanted = normalizeInvoiceId(id);
  auto list = invoiceCache.find(cacheKey());
  if (list == invoiceCache.end()) return std::nullopt;
  for (const auto& invoice : list->second) {
    if (normalizeInvoiceId(invoice.id.value_or("")) == wanted) return invoice;
  }
  return std::nullopt;
}

Future<wamp::Bytes> InvoiceService::fetchInvoiceBytes(std::shared_ptr<User> user, Invoice invoice) {
  if (!invoice.id) throw std::runtime_error("Invoice download failed: missing invoice id");
  std::weak_ptr<bool> alive = alive_;
  const std::string key = fileCacheKey(user, invoice);
  auto cached = fileCache.find(key);
  if (cached != fileCache.end() && !cached->second.empty()) co_return cached->second;
  if (!user) throw std::runtime_error("Download failed: no session");
  Json kwargs = {{"id", *invoice.id}};
  wamp::Bytes bytes = co_await fileDownloadService_.fetchBinaryPayload(
      *user, procedureGetCallerInvoiceAsFile(), kwargs);
  // A document of a profile that has been left is not kept.
  if (!alive.expired() && usernameOf(lastUser) == usernameOf(user)) fileCache[key] = bytes;
  co_return bytes;
}

std::string InvoiceService::invoiceTypeName(Gtk::Widget* context, const Invoice& invoice) {
  auto l10n = catalogueOf(context);
  if (!l10n) return {};
  if (invoice.type == "credit") return l10n->service_invoice_document_type_name_credit_note();
  if (invoice.type == "reminder") return l10n->service_invoice_document_type_name_reminder();
  // Covers every other type, including an absent one.
  return l10n->screen_dashboard_card_button_title_invoice();
}

std::string InvoiceService::invoiceFileName(Gtk::Widget* context, const Invoice& invoice) {
  // A bare invoice from a direct link has no number yet: its name is the type alone.
  std::string number = invoice.invoiceNumber.value_or("");
  return invoiceTypeName(context, invoice) + (number.empty() ? "" : "-" + number) + ".pdf";
}

Future<std::optional<std::string>> InvoiceService::saveInvoiceBytes(Gtk::Widget* context,
                                                                    wamp::Bytes bytes,
                                                                    Invoice invoice) {
  // The widget may be destroyed while the dialog is open, so it is looked up again through the
  // watch afterwards. The path is returned even when there is nothing left to show the message on.
  auto watch = watchOf(context);
  auto l10n = catalogueOf(context);
  const std::string title = l10n ? l10n->screen_invoice_action_save() : std::string();
  const std::string fileName = invoiceFileName(context, invoice);
  // saveBytes takes references; the bytes and the name live in this coroutine until it returns.
  std::optional<std::string> path = co_await fileDownloadService_.saveBytes(bytes, fileName, title);
  Gtk::Widget* shownOn = watched(watch);
  if (path && shownOn != nullptr) {
    std::string shown = FileDownloadService::userVisiblePath(*path);
    if (shown.empty()) shown = fileName;
    auto texts = AppLocalizations::of(*shownOn);
    unawaited(UtilService::showInfo(
        *shownOn, texts ? texts->service_invoice_dialog_file_save_complete(shown) : std::string()));
  }
  co_return path;
}

std::string InvoiceService::downloadFailedMessage(Gtk::Widget* context, std::exception_ptr error) {
  // Holds the catalogue while the call below uses the raw pointer.
  auto l10n = catalogueOf(context);
  return FileDownloadService::downloadFailedMessage(l10n.get(), error,
                                                    FileDownloadDocumentType::invoice);
}

}  // namespace mensalo
