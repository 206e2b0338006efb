// Arbitrary maintenance notice files into the notice reader, both as the start-up check reads them
// (valid now, not debug) and as the debug check does. No notice is fine; a crash, hang or leak is
// not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "src/extensions/tz_date_time_extension.h"
#include "src/services/service_modal_service.h"

using mensalo::ServiceModalService;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto now =
      mensalo::TZDateTime::fromMillisecondsSinceEpoch(1772442000000, mensalo::utcZone());
  for (bool debug : {false, true}) {
    if (auto notice = ServiceModalService::parseModalYaml(text, ServiceModalService::kPlatform,
                                                          debug, debug, now)) {
      // An accepted notice is never empty and carries the hash of its text.
      if (notice->html.empty() || notice->hash != ServiceModalService::fnv1aHash(notice->html))
        __builtin_trap();
    }
  }
  return 0;
}
