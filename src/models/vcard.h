#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/extensions/tz_date_time_extension.h"
#include "src/models/map_reader.h"

namespace mensalo {

// The parts of a contact card. fromJson takes any element; one that is no map gives a part with
// every field absent.

struct VCardOrganization {
  std::optional<std::string> companyName;
  std::optional<std::string> department;
  static VCardOrganization fromJson(const Json& json);
  Json toJson() const;
};

struct VCardName {
  std::optional<std::string> givenName;
  std::optional<std::string> surname;
  std::optional<std::string> additionalName;
  std::optional<std::string> salutation;
  std::optional<std::string> letterSalutation;
  std::optional<std::string> title;
  std::optional<std::string> titleAffix;
  static VCardName fromJson(const Json& json);
  Json toJson() const;
};

struct VCardAddress {
  std::optional<std::vector<std::string>> type;
  std::optional<std::string> pobox;
  std::optional<std::string> extended;
  std::optional<std::string> street;
  std::optional<std::string> number;
  std::optional<std::string> place;
  std::optional<std::string> region;
  std::optional<std::string> zip;
  std::optional<std::string> country;
  static VCardAddress fromJson(const Json& json);
  Json toJson() const;
};

class VCardTelephone {
 public:
  // "voice", "text", "cell", "fax", "video", "pager", "textphone".
  static bool isAllowedType(const std::string& type);

  VCardTelephone() = default;
  // Keeps only the allowed type texts, in their order.
  VCardTelephone(std::optional<std::vector<std::string>> type, std::optional<std::string> number);

  const std::optional<std::vector<std::string>>& type() const { return type_; }
  void setType(std::optional<std::vector<std::string>> type);
  std::optional<std::string> number;

  static VCardTelephone fromJson(const Json& json);
  Json toJson() const;

 private:
  std::optional<std::vector<std::string>> type_;
};

struct VCardEmail {
  std::optional<std::vector<std::string>> type;
  std::optional<std::string> email;
  static VCardEmail fromJson(const Json& json);
  Json toJson() const;
};

struct VCardUrl {
  std::optional<std::vector<std::string>> type;
  std::optional<std::string> url;
  static VCardUrl fromJson(const Json& json);
  Json toJson() const;
};

struct VCardNickname {
  std::optional<std::vector<std::string>> type;
  std::optional<std::string> name;
  static VCardNickname fromJson(const Json& json);
  Json toJson() const;
};

struct VCardFormalName {
  std::optional<std::string> name;
  static VCardFormalName fromJson(const Json& json);
  Json toJson() const;
};

struct VCardDateOfBirth {
  // A UTC date-time when the text had a zone designator or offset, else the desktop's local time.
  std::optional<TZDateTime> date;
  static VCardDateOfBirth fromJson(const Json& json);
  Json toJson() const;
};

class VCardGender {
 public:
  // "M", "F", "O", "N", "U".
  static bool isAllowedGender(const std::string& gender);

  VCardGender() = default;
  // A gender outside the five letters becomes none.
  VCardGender(std::optional<std::string> gender, std::optional<std::string> comment);

  const std::optional<std::string>& gender() const { return gender_; }
  void setGender(std::optional<std::string> gender);
  std::optional<std::string> comment;

  static VCardGender fromJson(const Json& json);
  Json toJson() const;

 private:
  std::optional<std::string> gender_;
};

struct VCardTimeZone {
  std::optional<std::int64_t> UTCOffset;
  static VCardTimeZone fromJson(const Json& json);
  Json toJson() const;
};

struct VCardGeoLocation {
  std::optional<double> latitude;
  std::optional<double> longitude;
  static VCardGeoLocation fromJson(const Json& json);
  Json toJson() const;
};

// A contact card: twelve lists of parts, each empty on a new card.
struct VCard {
  std::vector<VCardOrganization> organizations;
  std::vector<VCardName> names;
  std::vector<VCardAddress> addresses;
  std::vector<VCardTelephone> telephones;
  std::vector<VCardEmail> emails;
  std::vector<VCardUrl> urls;
  std::vector<VCardNickname> nicknames;
  std::vector<VCardFormalName> formalNames;
  std::vector<VCardDateOfBirth> dateOfBirths;
  std::vector<VCardGender> genders;
  std::vector<VCardTimeZone> timeZones;
  std::vector<VCardGeoLocation> geoLocations;

  static VCard fromMap(const Json& map);
  Json toMap() const;
};

}  // namespace mensalo
