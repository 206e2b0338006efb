/*
 * Declares a flat record in which each field may be absent, so a partly filled form can be held,
 * read and written. The nested group and account are models of their own and handle their own
 * JSON. The methods keep no state beyond the fields.
 */
#pragma once

#include <optional>
#include <string>

#include "src/extensions/tz_date_time_extension.h"
#include "src/models/abstract_model.h"
#include "src/models/bank_account.h"
#include "src/models/client_group.h"

namespace mensalo {

// The registration form of a new customer, as sent and as returned inside a customer record.
class Registration : public AbstractModel {
 public:
  std::optional<std::string> schoolId;
  std::optional<bool> acceptContract;
  std::optional<bool> acceptMandate;
  std::optional<std::string> password;
  std::optional<std::string> clientSalutation;
  std::optional<std::string> clientName;
  std::optional<std::string> clientSurname;
  // Held by value; updateFromMap builds a new one each time instead of updating the one in place.
  std::optional<ClientGroup> clientGroup;
  std::optional<std::string> clientGroupInfo;
  std::optional<std::string> clientEmail;
  std::optional<TZDateTime> startFoodDistribution;
  std::optional<std::string> clientPhone;
  std::optional<std::string> clientMobile;
  std::optional<double> cashControlLimit;
  std::optional<std::string> invoiceSalutation;
  std::optional<std::string> invoiceName;
  std::optional<std::string> invoiceSurname;
  std::optional<std::string> invoiceStreet;
  std::optional<std::string> invoiceNumber;
  std::optional<std::string> invoiceZip;
  std::optional<std::string> invoicePlace;
  std::optional<BankAccount> bankAccount;
  std::optional<std::string> invoiceEmailAddress;
  std::optional<bool> invoiceOnline;
  std::optional<TZDateTime> clientDateOfBirth;
  std::optional<std::string> chipId;

  static Registration fromMap(const Json& map);
  // Also replaces fields the map doesn't mention: the group and the account, for instance, are
  // reset when their keys are missing.
  void updateFromMap(const Json& map);
  Json toMap() const;
};

}  // namespace mensalo
