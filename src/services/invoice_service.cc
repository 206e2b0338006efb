#include "src/services/invoice_service.h"

namespace mensalo {

namespace {

std::string lastSegment(const std::string& id) {
  auto slash = id.rfind('/');
  return slash == std::string::npos ? id : id.substr(slash + 1);
}

}  // namespace

InvoiceService& InvoiceService::instance() {
  static auto* service = new InvoiceService();
  return *service;
}

std::optional<Invoice> InvoiceService::getCachedInvoice(
    const std::optional<std::string>& id) const {
  if (!id || id->empty()) return std::nullopt;
  std::string wanted = lastSegment(*id);
  for (const auto& invoice : cachedInvoices) {
    if (invoice.id && lastSegment(*invoice.id) == wanted) return invoice;
  }
  return std::nullopt;
}

}  // namespace mensalo
