/*
 * Converts a registration between its typed fields and a JSON map. fromMap starts with an empty
 * object and leaves the work to updateFromMap, which lets the base class read its part first and
 * then assigns each field this class declares. toMap goes the other way under the same keys, so a
 * new field needs a line in both methods to survive a round trip. The two date helpers serve the
 * date fields on either side.
 */
#include "src/models/registration.h"

#include "src/extensions/iso8601.h"

namespace mensalo {
namespace {

// No text gives no date, and a parse result without a value is passed on as it is, so nothing here
// raises an error of its own over a date.
std::optional<TZDateTime> lenientDate(const MapReader& r, std::string_view key) {
  if (auto text = r.tolerantText(key)) return tryParseIso8601(*text);
  return std::nullopt;
}

// Writes the date as text, the form lenientDate reads, and adds no key at all for an absent date.
void putDate(Json& map, std::string_view key, const std::optional<TZDateTime>& date) {
  if (date.has_value()) map[std::string(key)] = toIso8601String(*date);
}

}  // namespace

Registration Registration::fromMap(const Json& map) {
  Registration registration;
  registration.updateFromMap(map);
  return registration;
}

// Replaces rather than merges: each field takes whatever the reader returns for its key. The
// fields are assigned one by one, so an error thrown midway leaves the earlier ones already
// changed.
void Registration::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  schoolId = r.text("schoolId");
  acceptContract = r.boolean("acceptContract");
  acceptMandate = r.boolean("acceptMandate");
  password = r.text("password");
  clientSalutation = r.text("clientSalutation");
  clientName = r.text("clientName");
  clientSurname = r.text("clientSurname");
  if (const Json* group = r.map("clientGroup")) {
    clientGroup = ClientGroup::fromMap(*group);
  } else {
    // Without this, a group from an earlier read would survive a map that has none.
    clientGroup.reset();
  }
  clientGroupInfo = r.text("clientGroupInfo");
  clientEmail = r.text("clientEmail");
  startFoodDistribution = lenientDate(r, "startFoodDistribution");
  clientPhone = r.text("clientPhone");
  clientMobile = r.text("clientMobile");
  cashControlLimit = r.tolerantNumber("cashControlLimit");
  invoiceSalutation = r.text("invoiceSalutation");
  invoiceName = r.text("invoiceName");
  invoiceSurname = r.text("invoiceSurname");
  invoiceStreet = r.text("invoiceStreet");
  invoiceNumber = r.text("invoiceNumber");
  invoiceZip = r.text("invoiceZip");
  invoicePlace = r.text("invoicePlace");
  if (const Json* account = r.map("bankAccount")) {
    bankAccount = BankAccount::fromMap(*account);
  } else {
    bankAccount.reset();
  }
  invoiceEmailAddress = r.text("invoiceEmailAddress");
  invoiceOnline = r.boolean("invoiceOnline");
  clientDateOfBirth = lenientDate(r, "clientDateOfBirth");
  chipId = r.text("chipId");
}

// Starts from the base class's map, so its entries are kept and the fields below are added to
// them.
Json Registration::toMap() const {
  Json map = AbstractModel::toMap();
  putText(map, "schoolId", schoolId);
  putIfSet(map, "acceptContract", acceptContract);
  putIfSet(map, "acceptMandate", acceptMandate);
  putText(map, "password", password);
  putText(map, "clientSalutation", clientSalutation);
  putText(map, "clientName", clientName);
  putText(map, "clientSurname", clientSurname);
  if (clientGroup.has_value()) map["clientGroup"] = clientGroup->toMap();
  putText(map, "clientGroupInfo", clientGroupInfo);
  putText(map, "clientEmail", clientEmail);
  putDate(map, "startFoodDistribution", startFoodDistribution);
  putText(map, "clientPhone", clientPhone);
  putText(map, "clientMobile", clientMobile);
  putIfSet(map, "cashControlLimit", cashControlLimit);
  putText(map, "invoiceSalutation", invoiceSalutation);
  putText(map, "invoiceName", invoiceName);
  putText(map, "invoiceSurname", invoiceSurname);
  putText(map, "invoiceStreet", invoiceStreet);
  putText(map, "invoiceNumber", invoiceNumber);
  putText(map, "invoiceZip", invoiceZip);
  putText(map, "invoicePlace", invoicePlace);
  // Like the client group, an absent account leaves its key out, which updateFromMap turns back
  // into an absent account.
  if (bankAccount.has_value()) map["bankAccount"] = bankAccount->toMap();
  putText(map, "invoiceEmailAddress", invoiceEmailAddress);
  putIfSet(map, "invoiceOnline", invoiceOnline);
  putDate(map, "clientDateOfBirth", clientDateOfBirth);
  putText(map, "chipId", chipId);
  return map;
}

}  // namespace mensalo
