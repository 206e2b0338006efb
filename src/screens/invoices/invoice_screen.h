#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/models/invoice.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
}

namespace mensalo {

class AuthenticationService;
class InvoiceService;

// The signed-in customer's invoices, credit notes and payment reminders of one calendar year,
// with a year picker. A tap opens the document in the viewer.
class InvoiceScreen : public Screen {
 public:
  InvoiceScreen();
  ~InvoiceScreen() override;

  // First and last instant (Berlin) of a calendar year.
  static TZDateTime yearStart(int year);
  static TZDateTime yearEnd(int year);
  // The Berlin year of a date-time.
  static int yearOf(const TZDateTime& dateTime);
  // Sets the service's range to the calendar year of its end, unless it is that year already.
  static void ensureYearRange(InvoiceService& service);
  // The route of an invoice: its normalised id (else its number), encoded as a path segment.
  static std::string routeOf(const Invoice& invoice);
  // The accounting date as a Berlin date-time; none when missing or unreadable.
  static std::optional<TZDateTime> accountingDateOf(const Invoice& invoice);

  bool isLoading() const { return isLoading_; }
  const std::vector<Invoice>& shownInvoices() const { return shownInvoices_; }
  // The text shown after a failed change of year, empty when none.
  const std::string& loadError() const { return loadError_; }

  // Shows the calendar year; the list shown stays until the year's own list, or the failure to
  // load it, replaces it.
  void showYear(int year);
  // Opens the year dialog.
  Future<void> selectYear();

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  Future<void> loadInvoices(std::uint64_t load);
  Future<void> loadChangedYear(std::uint64_t load);
  void rebuild();
  Gtk::Widget* buildInvoiceYearPicker();
  Gtk::Widget* buildInvoiceTile(const Invoice& invoice);
  void openInvoice(const Invoice& invoice);

  InvoiceService* invoiceService_ = nullptr;
  AuthenticationService* authenticationService_ = nullptr;
  bool isLoading_ = false;
  std::vector<Invoice> shownInvoices_;
  std::string loadError_;
  // Counts the loads the screen started; only the latest one ends the waiting.
  std::uint64_t loads_ = 0;
  // Counts the lists received, so that a year's load knows whether one came.
  std::uint64_t listsReceived_ = 0;
  Subscription invoiceSubscription_;
  Gtk::Box* list_ = nullptr;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
