/*
 * Converts a bank account between its JSON map and its fields; reading builds a new account rather
 * than merging into one, and writing leaves out texts that are unset or empty.
 */
#include "src/models/bank_account.h"

#include "src/models/abstract_model.h"

namespace mensalo {

BankAccount BankAccount::fromMap(const Json& map) {
  MapReader r(map);
  BankAccount account;
  if (const Json* owner = r.map("owner")) account.owner = VCard::fromMap(*owner);
  account.bankName = r.text("bankName");
  account.iban = r.text("iban");
  account.bic = r.text("bic");
  account.bankCode = r.text("bankCode");
  account.accountNumber = r.text("accountNumber");
  return account;
}

Json BankAccount::toMap() const {
  Json map = Json::object();
  // An owner that is set is written even if its own map has no entries.
  if (owner.has_value()) map["owner"] = owner->toMap();
  putText(map, "bankName", bankName);
  putText(map, "iban", iban);
  putText(map, "bic", bic);
  putText(map, "bankCode", bankCode);
  putText(map, "accountNumber", accountNumber);
  return map;
}

}  // namespace mensalo
