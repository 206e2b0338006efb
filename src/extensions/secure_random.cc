/*
 * Draws random bytes from the kernel and builds uniform whole numbers and UUIDs from them.
 */
#include "src/extensions/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace mensalo {

std::vector<std::uint8_t> secureRandomBytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::size_t filled = 0;
  while (filled < count) {
    // A call may deliver fewer bytes than asked for, so the loop continues behind those already
    // filled.
    ssize_t n = getrandom(bytes.data() + filled, count - filled, 0);
    if (n < 0) {
      // A signal interrupted the call before it delivered bytes; it is simply repeated.
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(n);
  }
  return bytes;
}

std::uint64_t secureRandomUpTo(std::uint64_t max) {
  // Here max + 1 would wrap to 0 and the remainder below would divide by zero.
  if (max == UINT64_MAX) {
    auto b = secureRandomBytes(8);
    std::uint64_t v = 0;
    for (auto byte : b)
      v = (v << 8) | byte;
    return v;
  }
  const std::uint64_t range = max + 1;
  // Draws above the last whole multiple of the range are thrown away, so no value is favoured.
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
  while (true) {
    auto b = secureRandomBytes(8);
    std::uint64_t v = 0;
    for (auto byte : b)
      v = (v << 8) | byte;
    if (v <= limit) return v % range;
  }
}

std::string secureUuidV4() {
  auto b = secureRandomBytes(16);
  // Sets the version digit to 4; the next line makes the variant digit 8, 9, a or b.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[b[i] >> 4]);
    text.push_back(kHex[b[i] & 0x0F]);
  }
  return text;
}

}  // namespace mensalo
