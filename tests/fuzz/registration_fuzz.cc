// Arbitrary public registration replies into their readers: the options of a school, its schools
// and groups, a registration record, what a QR code resolves to and the refusal of a sent
// registration. The raw bytes also go in as a scanned code's text. A TypeError or
// FormatException is fine; a crash, hang, leak or a plainly wrong reading is not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mensalo/wamp/serializer.h"
#include "src/models/client_group.h"
#include "src/models/format_exception.h"
#include "src/models/registration.h"
#include "src/models/registration_information.h"
#include "src/models/school.h"
#include "src/models/type_error.h"
#include "src/services/registration_service.h"

using mensalo::Json;
using mensalo::RegistrationService;

namespace {

template <typename Read>
void tolerant(Read read) {
  try {
    read();
  } catch (const mensalo::TypeError&) {
  } catch (const mensalo::FormatException&) {
  }
}

// The loose scalars of a QR code's answer, each value of the map read both ways.
void readScalars(const Json& map) {
  for (const auto& [key, value] : map.items()) {
    if (auto number = RegistrationService::parseDouble(value); number && !std::isfinite(*number))
      __builtin_trap();
    RegistrationService::parseBool(value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The scanned text: the part after the last marker, or the whole text.
  if (auto id = RegistrationService::qrCodeId(text); !id || id->size() > text.size())
    __builtin_trap();

  Json reply = mensalo::wamp::parseBoundedJson(text);
  if (reply.is_discarded()) return 0;
  // A refused registration: its payload, code and message, whatever shape the reply has.
  auto payload = RegistrationService::extractErrorPayload(reply);
  RegistrationService::extractErrorCode(payload);
  if (auto message = RegistrationService::extractUserMessage(payload); message && message->empty())
    __builtin_trap();
  if (!reply.is_object()) return 0;

  // The reply's data, or the map itself when it has none.
  const Json* map = &reply;
  if (auto it = reply.find("data"); it != reply.end() && it->is_object()) map = &*it;
  readScalars(*map);
  tolerant([&] {
    const Json* options = map;
    if (auto it = map->find("additionalRegistrationData"); it != map->end() && it->is_object())
      options = &*it;
    auto information = mensalo::RegistrationInformation::fromMap(*options);
    information.updateFromMap(*options);
  });
  for (const char* key : {"school", "clientGroup"}) {
    if (auto it = map->find(key); it != map->end() && it->is_object()) {
      tolerant([&] { mensalo::School::fromMap(*it); });
      tolerant([&] { mensalo::ClientGroup::fromMap(*it).toMap(); });
    }
  }
  tolerant([&] {
    auto school = mensalo::School::fromMap(*map);
    school.updateFromMap(*map);
  });
  tolerant([&] {
    auto group = mensalo::ClientGroup::fromMap(*map);
    group.updateFromMap(*map);
    group.toMap().dump(-1, ' ', false, Json::error_handler_t::replace);
  });
  tolerant([&] {
    auto registration = mensalo::Registration::fromMap(*map);
    // What is sent must read back as what was read.
    Json sent = registration.toMap();
    sent.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (mensalo::Registration::fromMap(sent).toMap() != sent) __builtin_trap();
    registration.updateFromMap(*map);
  });
  return 0;
}
