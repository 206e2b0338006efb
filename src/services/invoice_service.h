#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/models/invoice.h"
#include "src/models/json.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AuthenticationService;
class FileDownloadService;
class User;

// The signed-in customer's invoices, credit notes and payment reminders of one date range, the
// loaded lists per user and range, and their PDF documents per user. Follows the signed-in
// user: another user drops the previous one's data and loads the last 365 days.
class InvoiceService {
 public:
  static InvoiceService& instance();
  // Tests make their own; the program uses instance().
  explicit InvoiceService(AuthenticationService& authenticationService);
  InvoiceService(AuthenticationService& authenticationService,
                 FileDownloadService& fileDownloadService);
  ~InvoiceService();
  InvoiceService(const InvoiceService&) = delete;
  InvoiceService& operator=(const InvoiceService&) = delete;

  static std::string procedureGetCallerInvoices();
  static std::string procedureGetCallerInvoiceAsFile();

  // Each event is the complete list of the current user and range.
  Stream<std::vector<Invoice>> invoices() { return invoicesController_.stream(); }

  // First and last instant of the range. Setting either drops the list of the range left;
  // nothing is loaded until refresh.
  const TZDateTime& start() const { return range().start; }
  const TZDateTime& end() const { return range().end; }
  void setStart(TZDateTime start);
  void setEnd(TZDateTime end);

  // Loads the current range (or, with useCache, re-emits its stored list after the next drawn
  // frame, and completes once it is handed on). A reply that arrives after the user or the range
  // changed is dropped. A failed call fails the future; nothing is stored then.
  Future<void> refresh(bool useCache = false);
  // Runs work after the window's next drawn frame; the root sets it for the program's window.
  // Unset, the work runs on the next turn of the loop.
  std::function<void(std::function<void()>)> afterNextFrame;

  // The cached invoice of the current list with this identifier (compared after the last "/").
  std::optional<Invoice> getCachedInvoice(const std::optional<std::string>& id) const;
  static std::string normalizeInvoiceId(const std::optional<std::string>& id);

  // The document's PDF, from the cache when it holds it. Fails as the download does.
  Future<std::vector<std::uint8_t>> fetchInvoiceBytes(std::shared_ptr<User> user, Invoice invoice);

  // "Rechnung", "Gutschrift" or "Zahlungserinnerung" in the context's language.
  static std::string invoiceTypeName(Gtk::Widget* context, const Invoice& invoice);
  // Type name, "-", number, ".pdf" (the type name alone without a number).
  static std::string invoiceFileName(Gtk::Widget* context, const Invoice& invoice);
  // Asks where to save the document and writes it there; confirms the saved name at the
  // context. The path, or none when the user cancelled; fails with FileDownloadException.
  Future<std::optional<std::string>> saveInvoiceBytes(Gtk::Widget* context,
                                                      std::vector<std::uint8_t> bytes,
                                                      Invoice invoice);
  static std::string downloadFailedMessage(Gtk::Widget* context, std::exception_ptr error);

  // The list key: user name, "_", start, "_", end (zoned ISO texts).
  std::string cacheKey() const;
  static std::string fileCacheKey(const std::shared_ptr<User>& user, const Invoice& invoice);

  std::map<std::string, std::vector<Invoice>> invoiceCache;
  std::map<std::string, std::vector<std::uint8_t>> fileCache;
  std::shared_ptr<User> lastUser;

 private:
  void onAuthenticatedUser(const std::shared_ptr<User>& user);
  static std::string keyFor(const std::shared_ptr<User>& user, const TZDateTime& start,
                            const TZDateTime& end);

  AuthenticationService& authenticationService_;
  FileDownloadService& fileDownloadService_;
  Broadcast<std::vector<Invoice>> invoicesController_;
  // The year up to now, from the first use rather than the construction, which comes before the
  // first frame, while the time-zone data it needs are read after it.
  struct Range {
    TZDateTime start;
    TZDateTime end;
  };
  Range& range() const;
  mutable std::optional<Range> range_;
  Subscription authenticatedUserListener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
