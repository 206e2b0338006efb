/*
 * Declares the record of the serving company. Its cards and bank account are held by value, so
 * callers need no presence test for them, only for the optional texts inside and beside them.
 */
#pragma once

#include <optional>
#include <string>

#include "src/models/abstract_model.h"
#include "src/models/bank_account.h"
#include "src/models/vcard.h"

namespace mensalo {

// The catering company that serves a signed-in profile.
class CompanyData : public AbstractModel {
 public:
  // An update without this key resets the card instead of keeping it; the next two members behave
  // the same.
  VCard vCard;
  VCard invoiceAddress;
  BankAccount bankAccount;
  std::optional<std::string> ustId;
  std::optional<std::string> placeOfJurisdiction;
  std::optional<std::string> companyRegistrationNumber;
  std::optional<std::string> sepaCreditorId;
  std::optional<std::string> domain;
  std::optional<std::string> domainView;
  std::optional<std::string> linkWebsiteApp;
  std::optional<std::string> appName;
  std::optional<std::string> companyName;
  std::optional<std::string> emailAddressStock;
  // Empty when the map has no such text, as with the two members below.
  std::string privacyAppHtml;
  std::string privacyWebHtml;
  std::string imprintHtml;

  static CompanyData fromMap(const Json& map);
  void updateFromMap(const Json& map);
  Json toMap() const;
};

}  // namespace mensalo
