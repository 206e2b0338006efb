/*
 * Fills the registration options from a JSON map, replacing the flags and both lists on each read
 * so that nothing from an earlier map stays.
 */
#include "src/models/registration_information.h"

namespace mensalo {

RegistrationInformation RegistrationInformation::fromMap(const Json& map) {
  RegistrationInformation information;
  information.updateFromMap(map);
  return information;
}

void RegistrationInformation::updateFromMap(const Json& map) {
  MapReader r(map);
  requestChipId = r.boolean("requestChipId").value_or(false);
  requestChipIdText = r.text("requestChipIdText");
  companyName = r.text("companyName");
  sepaCreditorId = r.text("sepaCreditorId");
  if (const Json* limits = r.tolerantList("cashControlLimits")) {
    cashControlLimits = mapElements<CashControlLimit>(*limits, CashControlLimit::fromMap);
  } else {
    cashControlLimits.clear();
  }
  registrationNoBankDataNeeded = r.boolean("registrationNoBankDataNeeded").value_or(false);
  if (r.tolerantList("files") != nullptr) {
    // Asked for only after the check above has found a list, as the result is dereferenced without
    // a test.
    files = *r.texts("files");
  } else {
    files.clear();
  }
  // Nothing is stored from these three keys, so their reads can matter only through an error the
  // reader raises.
  r.wholeNumber("changeContractDate");
  r.text("targetSepaCreditorId");
  r.text("targetCompanyName");
}

}  // namespace mensalo
