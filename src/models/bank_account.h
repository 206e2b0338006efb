/*
 * Holds bank details as optional texts with an optional owner card, for use inside larger records
 * that call its two conversions.
 */
#pragma once

#include <optional>
#include <string>

#include "src/models/map_reader.h"
#include "src/models/vcard.h"

namespace mensalo {

struct BankAccount {
  std::optional<VCard> owner;
  std::optional<std::string> bankName;
  std::optional<std::string> iban;
  std::optional<std::string> bic;
  std::optional<std::string> bankCode;
  std::optional<std::string> accountNumber;

  static BankAccount fromMap(const Json& map);
  Json toMap() const;
};

}  // namespace mensalo
