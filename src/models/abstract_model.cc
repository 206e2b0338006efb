/*
 * Reads and writes the shared identifiers; derived records call these methods first and then
 * handle their own keys.
 */
#include "src/models/abstract_model.h"

namespace mensalo {
namespace {

// An absent value leaves the field alone, so an update can replace an identifier but not unset it.
void merge(std::optional<std::string>& field, const MapReader& reader, std::string_view key) {
  if (auto text = reader.text(key)) field = std::move(*text);
}

}  // namespace

void AbstractModel::updateFromMap(const Json& map) {
  MapReader reader(map);
  merge(id, reader, "id");
  merge(key, reader, "key");
  merge(revision, reader, "revision");
  merge(from, reader, "from");
  merge(to, reader, "to");
}

Json AbstractModel::toMap() const {
  Json map = Json::object();
  putText(map, "id", id);
  putText(map, "key", key);
  putText(map, "revision", revision);
  putText(map, "from", from);
  putText(map, "to", to);
  return map;
}

}  // namespace mensalo
