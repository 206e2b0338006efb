/*
 * Maps the company record to and from JSON. An update merges the identifiers through AbstractModel
 * and replaces everything else, rebuilding the nested cards and the bank account each time.
 * Writing puts in the nested records without a test and the texts only when they have content.
 */
#include "src/models/company_data.h"

namespace mensalo {

CompanyData CompanyData::fromMap(const Json& map) {
  CompanyData data;
  data.updateFromMap(map);
  return data;
}

void CompanyData::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  // Stands in for a sub-record the map lacks: the card or account is then rebuilt from a map
  // without keys, so details from an earlier update do not linger.
  const Json empty = Json::object();
  const Json* card = r.map("vCard");
  vCard = VCard::fromMap(card != nullptr ? *card : empty);
  const Json* address = r.map("invoiceAddress");
  invoiceAddress = VCard::fromMap(address != nullptr ? *address : empty);
  const Json* account = r.map("bankAccount");
  bankAccount = BankAccount::fromMap(account != nullptr ? *account : empty);
  ustId = r.text("ustId");
  placeOfJurisdiction = r.text("placeOfJurisdiction");
  companyRegistrationNumber = r.text("companyRegistrationNumber");
  sepaCreditorId = r.text("sepaCreditorId");
  domain = r.text("domain");
  domainView = r.text("domainView");
  linkWebsiteApp = r.text("linkWebsiteApp");
  appName = r.text("appName");
  companyName = r.text("companyName");
  emailAddressStock = r.text("emailAddressStock");
  // The HTML texts are plain strings, so an absent one becomes empty instead of unset.
  privacyAppHtml = r.text("privacyAppHtml").value_or("");
  privacyWebHtml = r.text("privacyWebHtml").value_or("");
  imprintHtml = r.text("imprintHtml").value_or("");
}

Json CompanyData::toMap() const {
  Json map = AbstractModel::toMap();
  // The nested records are members by value and cannot be absent, so their keys are in every map
  // this method returns.
  map["vCard"] = vCard.toMap();
  map["invoiceAddress"] = invoiceAddress.toMap();
  map["bankAccount"] = bankAccount.toMap();
  // Unset and empty are treated alike here: an empty ustId gets no key and is unset once the map
  // is read back.
  putText(map, "ustId", ustId);
  putText(map, "placeOfJurisdiction", placeOfJurisdiction);
  putText(map, "companyRegistrationNumber", companyRegistrationNumber);
  putText(map, "sepaCreditorId", sepaCreditorId);
  putText(map, "domain", domain);
  putText(map, "domainView", domainView);
  putText(map, "linkWebsiteApp", linkWebsiteApp);
  putText(map, "appName", appName);
  putText(map, "companyName", companyName);
  putText(map, "emailAddressStock", emailAddressStock);
  putText(map, "privacyAppHtml", privacyAppHtml);
  putText(map, "privacyWebHtml", privacyWebHtml);
  putText(map, "imprintHtml", imprintHtml);
  return map;
}

}  // namespace mensalo
