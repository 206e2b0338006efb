#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mensalo/async/future.h"
#include "src/extensions/tz_date_time_extension.h"

namespace mensalo {

struct TenantConfig;

// One accepted maintenance notice.
struct ServiceModalData {
  // Trimmed and repaired, never empty.
  std::string html;
  // Eight lower-case hex digits of the 32-bit FNV-1a hash of html's UTF-8 bytes.
  std::string hash;
  std::optional<std::string> title;

  friend bool operator==(const ServiceModalData&, const ServiceModalData&) = default;
};

// Fetches the maintenance notice file from the tenant's web site and picks the notice meant for
// this platform now. Keeps no state: every call fetches anew. No operation fails.
class ServiceModalService {
 public:
  static ServiceModalService& instance();

  static constexpr const char* kFileName = "service-modal.yml";
  static constexpr const char* kPlatform = "linux";
  // A silent server must not hold the caller's retries for ever.
  static constexpr int kFetchTimeoutMs = 30000;

  // The first notice not marked debug, for this platform and valid now.
  Future<std::optional<ServiceModalData>> fetchActiveModal(const TenantConfig& config);
  // The first notice marked debug for this platform, its validity window ignored.
  Future<std::optional<ServiceModalData>> fetchDebugModal(const TenantConfig& config);

  static std::optional<ServiceModalData> parseModalYaml(std::string_view text,
                                                        std::string_view platform,
                                                        bool ignoreValidity, bool debugOnly,
                                                        const TZDateTime& now);

  // The notice file's address below the web site; none when it is blank or no valid URL.
  static std::optional<std::string> modalUrl(std::string_view website);
  // Undoes UTF-8 that was once read as Latin-1; any other text comes back unchanged.
  static std::string repairMojibake(const std::string& text);
  static std::string fnv1aHash(std::string_view bytes);

 protected:
  ServiceModalService() = default;

 private:
  Future<std::optional<ServiceModalData>> fetch(std::string website, bool debug);
};

}  // namespace mensalo
