// Arbitrary HTTP answers of the public bridge into its result map and on into the readers of that
// map (the version check, the mail requests' success). The first byte picks the status, the rest
// is the body. A refused answer is fine; a crash, hang or leak is not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "src/enums/check_version_status.h"
#include "src/services/public_data_service.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr int kStatuses[] = {200, 204, 400, 401, 404, 409, 500, 503};
  mensalo::http::Response response;
  response.kind = mensalo::http::Response::Kind::answered;
  response.status = kStatuses[data[0] % std::size(kStatuses)];
  response.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);

  mensalo::Json result = mensalo::PublicDataService::resultOf(response);
  auto status = mensalo::CheckVersionStatus::fromRequestMap(result);
  status.hasUpdateInformation();
  // What the mail requests read of the same map.
  (void)(result.is_object() &&
         result.value("success", mensalo::Json(false)) == mensalo::Json(true));
  result.dump(-1, ' ', false, mensalo::Json::error_handler_t::replace);
  return 0;
}
