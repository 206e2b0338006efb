#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/models/invoice.h"

namespace mensalo {

// The invoices of the signed-in customer; loading them is added with the invoice screens.
class InvoiceService {
 public:
  static InvoiceService& instance();

  // The invoices of the last loaded user.
  std::vector<Invoice> cachedInvoices;

  // The first cached invoice whose identifier (after its last "/") equals the given one, also
  // given with or without its path; none for none, empty text or no match. Never fails.
  std::optional<Invoice> getCachedInvoice(const std::optional<std::string>& id) const;

 protected:
  InvoiceService() = default;
};

}  // namespace mensalo
