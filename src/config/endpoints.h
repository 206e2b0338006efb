#pragma once

namespace mensalo::endpoints {

// The one realm of every tenant and environment; also every tenant's procedure prefix.
inline constexpr const char* kRealm = "mensalo";
// The maker's endpoint hosts (orv and vik) and the sister company's (plattora).
inline constexpr const char* kMakerProductionHost = "api.mensalo.example";
inline constexpr const char* kMakerTestHost = "api-test.mensalo.example";
inline constexpr const char* kSisterProductionHost = "api.plattora.example";
inline constexpr const char* kSisterTestHost = "api-test.plattora.example";

}  // namespace mensalo::endpoints
