/*
 * Reads and writes a customer group; an update merges the identifiers and replaces the other
 * fields.
 */
#include "src/models/client_group.h"

namespace mensalo {

ClientGroup ClientGroup::fromMap(const Json& map) {
  ClientGroup group;
  group.updateFromMap(map);
  return group;
}

void ClientGroup::updateFromMap(const Json& map) {
  // fromMap passes through here too, so a null map gives a group with its defaults.
  if (map.is_null()) return;
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  if (const Json* list = r.tolerantList("idTree")) {
    idTree = textElements(*list);
  } else {
    // Without a list the old value is cleared, not kept.
    idTree.reset();
  }
  grade = r.tolerantNumber("grade");
  name = r.text("name");
  description = r.text("description");
  // An absent flag sets this back to true, even after an earlier false.
  doesUpgrade = r.boolean("doesUpgrade").value_or(true);
}

Json ClientGroup::toMap() const {
  Json map = AbstractModel::toMap();
  if (idTree.has_value() && !idTree->empty()) map["idTree"] = *idTree;
  putIfSet(map, "grade", grade);
  putText(map, "name", name);
  putText(map, "description", description);
  // Written in every case, so that false survives a round trip.
  map["doesUpgrade"] = doesUpgrade;
  return map;
}

}  // namespace mensalo
