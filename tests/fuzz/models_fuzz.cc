// Arbitrary JSON maps into the record readers: a TypeError or FormatException is fine, a crash,
// hang or leak is not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "mensalo/wamp/serializer.h"

#include "src/models/cart.h"
#include "src/models/client.h"
#include "src/models/food_day.h"
#include "src/models/format_exception.h"
#include "src/models/invoice.h"
#include "src/models/news.h"
#include "src/models/settings.h"

using mensalo::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Parsed as the serializer parses a peer's message, bounded in depth.
  Json map =
      mensalo::wamp::parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (map.is_discarded() || !map.is_object()) return 0;
  try {
    mensalo::FoodDay::fromMap(map);
  } catch (const mensalo::TypeError&) {
  } catch (const mensalo::FormatException&) {
  }
  try {
    mensalo::Cart::fromMap(map);
  } catch (const mensalo::TypeError&) {
  }
  try {
    mensalo::Client::fromMap(map);
  } catch (const mensalo::TypeError&) {
  }
  try {
    auto settings = mensalo::Settings::fromMap(map);
    settings->toMap().dump();
  } catch (const mensalo::TypeError&) {
  }
  try {
    mensalo::News::fromMap(map);
  } catch (const mensalo::TypeError&) {
  } catch (const mensalo::FormatException&) {
  }
  try {
    mensalo::Invoice::fromMap(map);
  } catch (const mensalo::TypeError&) {
  } catch (const mensalo::FormatException&) {
  }
  return 0;
}
