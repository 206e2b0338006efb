#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/models/abstract_model.h"

namespace mensalo {

// An invoice, a credit note or a payment reminder.
class Invoice : public AbstractModel {
 public:
  // A document without a type is a credit note.
  std::string type = "credit";
  std::optional<std::string> invoiceNumber;
  // A date; the invoice screens read it as the start of that day in Berlin.
  std::optional<std::string> accountingDate;
  std::optional<std::int64_t> accountingFrom;
  std::optional<std::int64_t> accountingTo;
  std::optional<double> grossPrice;

  static Invoice fromMap(const Json& map);
  void updateFromMap(const Json& map);
};

}  // namespace mensalo
