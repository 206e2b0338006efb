#include "src/models/school.h"

#include "src/models/vcard.h"

namespace mensalo {

School School::fromMap(const Json& map) {
  School school;
  school.updateFromMap(map);
  return school;
}

void School::updateFromMap(const Json& map) {
  if (map.is_null()) return;
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  name = r.text("name").value_or("");
  // The card is only checked: a malformed one fails the read.
  const Json* card = r.map("vCard");
  VCard::fromMap(card != nullptr ? *card : Json::object());
}

}  // namespace mensalo
