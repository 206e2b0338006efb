/*
 * Maps the customer record to and from JSON. Reading merges the identifiers through AbstractModel
 * and then replaces the client's own fields, so a key missing from an update clears its field.
 * Writing starts from the identifiers as well and leaves out what is unset. The last method works
 * out from the limit fields whether the limit is unavailable.
 */
#include "src/models/client.h"

namespace mensalo {
namespace {

// Builds a sub-record from the map under key. Without one it gives nullopt, which clears the field
// it is assigned to. T needs a static fromMap that takes a Json.
template <typename T>
std::optional<T> nested(const MapReader& r, std::string_view key) {
  if (const Json* map = r.map(key)) return T::fromMap(*map);
  return std::nullopt;
}

}  // namespace

Client Client::fromMap(const Json& map) {
  Client client;
  client.updateFromMap(map);
  return client;
}

void Client::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  clientGroup = nested<ClientGroup>(r, "clientGroup");
  costCenterName = r.text("costCenterName");
  costCenterId = r.text("costCenterId");
  note = r.text("note");
  cashControlLimit = r.number("cashControlLimit");
  cashControlUserGroup = r.truncatedNumber("cashControlUserGroup");
  cashControlLimitStatus = r.text("cashControlLimitStatus");
  locked = r.boolean("locked");
  // A false on the client itself counts as an answer; the user record is asked only when there was
  // no value at all.
  if (!locked.has_value()) {
    // Older replies carry the lock on the nested user record.
    if (const Json* user = r.map("user")) locked = MapReader(*user).boolean("locked");
  }
  isSpecialFoodClient = r.boolean("isSpecialFoodClient");
  enableOrderConfirmationMailForOrders = r.boolean("enableOrderConfirmationMailForOrders");
  enableOrderConfirmationMailForCancellations =
      r.boolean("enableOrderConfirmationMailForCancellations");
  enableOrderConfirmationMailForChanges = r.boolean("enableOrderConfirmationMailForChanges");
  vCard = nested<VCard>(r, "vCard");
  registration = nested<Registration>(r, "registration");
  bankAccount = nested<BankAccount>(r, "bankAccount");
  invoiceAddress = nested<VCard>(r, "invoiceAddress");
}

Json Client::toMap() const {
  // This call creates the map that the rest is added to, so it has to come first.
  Json map = AbstractModel::toMap();
  if (clientGroup.has_value()) map["clientGroup"] = clientGroup->toMap();
  putText(map, "costCenterName", costCenterName);
  putText(map, "costCenterId", costCenterId);
  putText(map, "note", note);
  // Numbers and flags are written whenever they are set, 0 and false included.
  putIfSet(map, "cashControlLimit", cashControlLimit);
  putIfSet(map, "cashControlUserGroup", cashControlUserGroup);
  // Written even when empty, unlike the texts above, because isCashControlLimitUnavailable counts
  // an empty status as set.
  putIfSet(map, "cashControlLimitStatus", cashControlLimitStatus);
  putIfSet(map, "isSpecialFoodClient", isSpecialFoodClient);
  putIfSet(map, "enableOrderConfirmationMailForOrders", enableOrderConfirmationMailForOrders);
  putIfSet(map, "enableOrderConfirmationMailForCancellations",
           enableOrderConfirmationMailForCancellations);
  putIfSet(map, "enableOrderConfirmationMailForChanges", enableOrderConfirmationMailForChanges);
  putIfSet(map, "locked", locked);
  if (vCard.has_value()) map["vCard"] = vCard->toMap();
  if (registration.has_value()) map["registration"] = registration->toMap();
  if (bankAccount.has_value()) map["bankAccount"] = bankAccount->toMap();
  if (invoiceAddress.has_value()) map["invoiceAddress"] = invoiceAddress->toMap();
  return map;
}

// A status decides alone: anything but "resolved" gives true, whatever the numbers are. Without
// one, user group 3 and no limit gives true, while group 3 with a limit of 5, or no group, gives
// false.
bool Client::isCashControlLimitUnavailable() const {
  if (cashControlLimitStatus.has_value()) return *cashControlLimitStatus != "resolved";
  return cashControlUserGroup.has_value() && !cashControlLimit.has_value();
}

}  // namespace mensalo
