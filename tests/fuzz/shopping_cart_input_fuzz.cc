// Arbitrary text typed into the amount field, read as the field reads it (trimmed, then parsed).
// An amount is a whole number within the typed range that reads back from its own text; anything
// but ASCII digits reads as none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/extensions/text.h"
#include "src/widgets/shopping_cart_input.h"

using mensalo::ShoppingCartInput;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = mensalo::trimmed(std::string(reinterpret_cast<const char*>(data), size));
  auto amount = ShoppingCartInput::parseTyped(text);
  bool digits = !text.empty();
  for (char c : text)
    digits = digits && c >= '0' && c <= '9';
  if (!digits) {
    if (amount) __builtin_trap();
    return 0;
  }
  // The value of the digits, saturated well above the typed range.
  std::uint64_t expected = 0;
  for (char c : text) {
    expected = expected * 10 + static_cast<std::uint64_t>(c - '0');
    if (expected > 10'000'000'000ULL) break;
  }
  if (expected > static_cast<std::uint64_t>(ShoppingCartInput::kMaxTypedAmount)) {
    if (amount) __builtin_trap();
    return 0;
  }
  if (!amount || *amount != static_cast<double>(expected)) __builtin_trap();
  const std::string shown = ShoppingCartInput::format(*amount);
  if (ShoppingCartInput::parseTyped(shown) != amount) __builtin_trap();
  return 0;
}
