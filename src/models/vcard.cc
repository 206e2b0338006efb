/*
 * Converts a contact card and its parts to and from JSON. VCard::fromMap passes each of its keys
 * to readParts, which calls fromJson of the matching part type for each list element; VCard::toMap
 * mirrors this with putParts and toJson. Elements that are no maps are turned into parts without
 * values, so one of them doesn't stop the card from being read. Telephone types and genders also
 * pass through setters that drop values outside a fixed set, whether they come from JSON or from a
 * constructor. Absent values and empty lists are mostly left out of the output.
 */
#include "src/models/vcard.h"

#include <algorithm>
#include <array>

#include "src/extensions/iso8601.h"
#include "src/models/abstract_model.h"

namespace mensalo {
namespace {

// The reader of an element; an element that is no map reads as an empty map.
const Json& asMap(const Json& json) {
  // Static because a reference to it is returned; a local object would be gone by the time the
  // reader uses it.
  static const Json empty = Json::object();
  return json.is_object() ? json : empty;
}

// A type list: its text elements when the value is a list, else absent.
std::optional<std::vector<std::string>> typeList(const MapReader& r) {
  // A list without text elements still counts as present, so it can give an empty list rather than
  // none.
  if (const Json* list = r.tolerantList("type")) return textElements(*list);
  return std::nullopt;
}

// Absent and empty are both left out, so an empty list comes back as absent after a round trip.
void putTypeList(Json& map, const std::optional<std::vector<std::string>>& type) {
  if (type.has_value() && !type->empty()) map["type"] = *type;
}

// Each element gives one part, so number and order are kept: [{"name": "Jo"}, 7] read as nicknames
// gives two parts, the second without a name. Part needs a static fromJson.
template <typename Part>
std::vector<Part> readParts(const MapReader& r, std::string_view key) {
  const Json* list = r.list(key);
  std::vector<Part> parts;
  // A list the reader doesn't find is the same as an empty one to callers.
  if (list == nullptr) return parts;
  parts.reserve(list->size());
  for (const Json& element : *list)
    parts.push_back(Part::fromJson(element));
  return parts;
}

// The counterpart of readParts, needing toJson on the part. An empty list adds no key, which
// readParts reads back as an empty list.
template <typename Part>
void putParts(Json& map, std::string_view key, const std::vector<Part>& parts) {
  if (parts.empty()) return;
  Json list = Json::array();
  for (const Part& part : parts)
    list.push_back(part.toJson());
  map[std::string(key)] = std::move(list);
}

}  // namespace

VCardOrganization VCardOrganization::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardOrganization part;
  part.companyName = r.text("companyName");
  part.department = r.text("department");
  return part;
}

Json VCardOrganization::toJson() const {
  Json map = Json::object();
  putText(map, "companyName", companyName);
  putText(map, "department", department);
  return map;
}

// The reader is given the result of asMap, so a text or number in place of a name yields a part
// with its fields absent. The other parts work the same way.
VCardName VCardName::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardName part;
  part.givenName = r.text("givenName");
  part.surname = r.text("surname");
  part.additionalName = r.text("additionalName");
  part.salutation = r.text("salutation");
  part.letterSalutation = r.text("letterSalutation");
  part.title = r.text("title");
  part.titleAffix = r.text("titleAffix");
  return part;
}

Json VCardName::toJson() const {
  Json map = Json::object();
  putText(map, "givenName", givenName);
  putText(map, "surname", surname);
  putText(map, "additionalName", additionalName);
  putText(map, "salutation", salutation);
  putText(map, "letterSalutation", letterSalutation);
  putText(map, "title", title);
  putText(map, "titleAffix", titleAffix);
  return map;
}

VCardAddress VCardAddress::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardAddress part;
  // Address types are kept as they come; only telephone types are checked against a fixed set.
  part.type = typeList(r);
  part.pobox = r.text("pobox");
  part.extended = r.text("extended");
  part.street = r.text("street");
  part.number = r.text("number");
  part.place = r.text("place");
  part.region = r.text("region");
  part.zip = r.text("zip");
  part.country = r.text("country");
  return part;
}

Json VCardAddress::toJson() const {
  Json map = Json::object();
  putTypeList(map, type);
  putText(map, "pobox", pobox);
  putText(map, "extended", extended);
  putText(map, "street", street);
  putText(map, "number", number);
  putText(map, "place", place);
  putText(map, "region", region);
  putText(map, "zip", zip);
  putText(map, "country", country);
  return map;
}

// The comparison is case-sensitive: "cell" is allowed, "Cell" is not.
bool VCardTelephone::isAllowedType(const std::string& type) {
  static const std::array<const char*, 7> kTypes = {"voice", "text",  "cell",     "fax",
                                                    "video", "pager", "textphone"};
  // type == t compares contents, as the left side is a std::string; two plain char pointers would
  // compare addresses.
  return std::any_of(kTypes.begin(), kTypes.end(), [&](const char* t) { return type == t; });
}

// The type goes through setType instead of the initializer list, so the filter is applied here
// too.
VCardTelephone::VCardTelephone(std::optional<std::vector<std::string>> type,
                               std::optional<std::string> number)
    : number(std::move(number)) {
  setType(std::move(type));
}

// For example, ["cell", "home", "fax"] becomes ["cell", "fax"]. If no text is allowed, the list
// stays present but empty, and toJson then leaves it out; an absent list stays absent.
void VCardTelephone::setType(std::optional<std::vector<std::string>> type) {
  if (type.has_value())
    std::erase_if(*type, [](const std::string& t) { return !isAllowedType(t); });
  type_ = std::move(type);
}

VCardTelephone VCardTelephone::fromJson(const Json& json) {
  MapReader r(asMap(json));
  auto type = typeList(r);
  // Building through the constructor is what filters types from JSON; the private type_ has no
  // other way in than setType.
  return VCardTelephone(std::move(type), r.text("number"));
}

Json VCardTelephone::toJson() const {
  Json map = Json::object();
  putTypeList(map, type_);
  putText(map, "number", number);
  return map;
}

VCardEmail VCardEmail::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardEmail part;
  // Kept unfiltered, as for addresses, web addresses and nicknames.
  part.type = typeList(r);
  part.email = r.text("email");
  return part;
}

Json VCardEmail::toJson() const {
  Json map = Json::object();
  putTypeList(map, type);
  putText(map, "email", email);
  return map;
}

VCardUrl VCardUrl::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardUrl part;
  part.type = typeList(r);
  part.url = r.text("url");
  return part;
}

Json VCardUrl::toJson() const {
  Json map = Json::object();
  putTypeList(map, type);
  putText(map, "url", url);
  return map;
}

VCardNickname VCardNickname::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardNickname part;
  part.type = typeList(r);
  part.name = r.text("name");
  return part;
}

Json VCardNickname::toJson() const {
  Json map = Json::object();
  putTypeList(map, type);
  putText(map, "name", name);
  return map;
}

// Differs from a nickname in having no type list, so a "type" key in the element is ignored.
VCardFormalName VCardFormalName::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardFormalName part;
  part.name = r.text("name");
  return part;
}

Json VCardFormalName::toJson() const {
  Json map = Json::object();
  putText(map, "name", name);
  return map;
}

VCardDateOfBirth VCardDateOfBirth::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardDateOfBirth part;
  // A text that gives no date leaves the field absent, and the part itself still stays in the
  // card's list.
  if (auto text = r.tolerantText("date")) part.date = tryParseIso8601(*text);
  return part;
}

Json VCardDateOfBirth::toJson() const {
  Json map = Json::object();
  // Written as ISO 8601 text, the format fromJson parses.
  if (date.has_value()) map["date"] = toIso8601String(*date);
  return map;
}

// Only these capital letters pass; "m" or "male" does not.
bool VCardGender::isAllowedGender(const std::string& gender) {
  return gender == "M" || gender == "F" || gender == "O" || gender == "N" || gender == "U";
}

// The comment is kept whatever happens to the gender, which setGender may drop.
VCardGender::VCardGender(std::optional<std::string> gender, std::optional<std::string> comment)
    : comment(std::move(comment)) {
  setGender(std::move(gender));
}

// A value that is not allowed clears the gender instead of keeping the previous one: after "F",
// setting "x" leaves none.
void VCardGender::setGender(std::optional<std::string> gender) {
  if (gender.has_value() && !isAllowedGender(*gender)) gender.reset();
  gender_ = std::move(gender);
}

VCardGender VCardGender::fromJson(const Json& json) {
  MapReader r(asMap(json));
  // Read with the tolerant reader, then checked by the constructor, so an unknown letter costs the
  // gender but not the part.
  auto gender = r.tolerantText("gender");
  return VCardGender(std::move(gender), r.text("comment"));
}

Json VCardGender::toJson() const {
  Json map = Json::object();
  putIfSet(map, "gender", gender_);
  putText(map, "comment", comment);
  return map;
}

VCardTimeZone VCardTimeZone::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardTimeZone part;
  // A whole number stored as it is read, with no conversion in either direction.
  part.UTCOffset = r.wholeNumber("UTCOffset");
  return part;
}

Json VCardTimeZone::toJson() const {
  Json map = Json::object();
  putIfSet(map, "UTCOffset", UTCOffset);
  return map;
}

// The two coordinates are read independently, so a part may have one without the other.
VCardGeoLocation VCardGeoLocation::fromJson(const Json& json) {
  MapReader r(asMap(json));
  VCardGeoLocation part;
  part.latitude = r.tolerantNumber("latitude");
  part.longitude = r.tolerantNumber("longitude");
  return part;
}

Json VCardGeoLocation::toJson() const {
  Json map = Json::object();
  putIfSet(map, "latitude", latitude);
  putIfSet(map, "longitude", longitude);
  return map;
}

// The map itself doesn't pass through asMap as the elements do, so callers supply an object;
// School, for one, passes an empty one when there is no card. An error from a part ends the whole
// read, and no partial card is returned.
VCard VCard::fromMap(const Json& map) {
  MapReader r(map);
  VCard card;
  card.organizations = readParts<VCardOrganization>(r, "organizations");
  card.names = readParts<VCardName>(r, "names");
  card.addresses = readParts<VCardAddress>(r, "addresses");
  card.telephones = readParts<VCardTelephone>(r, "telephones");
  card.emails = readParts<VCardEmail>(r, "emails");
  card.urls = readParts<VCardUrl>(r, "urls");
  card.nicknames = readParts<VCardNickname>(r, "nicknames");
  card.formalNames = readParts<VCardFormalName>(r, "formalNames");
  card.dateOfBirths = readParts<VCardDateOfBirth>(r, "dateOfBirths");
  card.genders = readParts<VCardGender>(r, "genders");
  card.timeZones = readParts<VCardTimeZone>(r, "timeZones");
  card.geoLocations = readParts<VCardGeoLocation>(r, "geoLocations");
  return card;
}

// Uses the same twelve keys as fromMap, so a new kind of part must be added to both. A new card
// gives an empty object.
Json VCard::toMap() const {
  Json map = Json::object();
  putParts(map, "organizations", organizations);
  putParts(map, "names", names);
  putParts(map, "addresses", addresses);
  putParts(map, "telephones", telephones);
  putParts(map, "emails", emails);
  putParts(map, "urls", urls);
  putParts(map, "nicknames", nicknames);
  putParts(map, "formalNames", formalNames);
  putParts(map, "dateOfBirths", dateOfBirths);
  putParts(map, "genders", genders);
  putParts(map, "timeZones", timeZones);
  putParts(map, "geoLocations", geoLocations);
  return map;
}

}  // namespace mensalo
