/*
 * Declares the customer record: the shared identifiers plus optional fields and nested records of
 * its own. updateFromMap and toMap hide the base versions and are not virtual, so a call through
 * an AbstractModel reference handles the identifiers only.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "src/models/abstract_model.h"
#include "src/models/bank_account.h"
#include "src/models/client_group.h"
#include "src/models/registration.h"
#include "src/models/vcard.h"

namespace mensalo {

// The customer record of a signed-in profile.
class Client : public AbstractModel {
 public:
  std::optional<ClientGroup> clientGroup;
  std::optional<std::string> costCenterName;
  std::optional<std::string> costCenterId;
  std::optional<std::string> note;
  std::optional<double> cashControlLimit;
  std::optional<std::int64_t> cashControlUserGroup;
  // When set, it outranks the limit and the user group in isCashControlLimitUnavailable.
  std::optional<std::string> cashControlLimitStatus;
  // Falls back to the value on the nested user record when the client map has none.
  std::optional<bool> locked;
  std::optional<bool> isSpecialFoodClient;
  std::optional<bool> enableOrderConfirmationMailForOrders;
  std::optional<bool> enableOrderConfirmationMailForCancellations;
  std::optional<bool> enableOrderConfirmationMailForChanges;
  std::optional<VCard> vCard;
  std::optional<Registration> registration;
  std::optional<BankAccount> bankAccount;
  std::optional<VCard> invoiceAddress;

  static Client fromMap(const Json& map);
  void updateFromMap(const Json& map);
  Json toMap() const;

  bool isCashControlLimitUnavailable() const;
};

}  // namespace mensalo
