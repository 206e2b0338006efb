#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "mensalo/http/http_get.h"
#include "src/config/environment.h"
#include "src/config/technical_identifiers.h"
#include "src/models/json.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class AppLocalizations;

// The public procedures of the backend over plain HTTP GET: the procedure in the path, the
// keyword arguments as JSON in the query. One instance per endpoint, never released.
class PublicDataService {
 public:
  // Each request is abandoned after this long, as socket error 110.
  static constexpr int kRequestTimeoutMs = 30000;

  // The instance of the environment's endpoint (HTTP URL, realm, client id), created on first use
  // with the given identifiers (default: the build tenant's) and token (default: theirs).
  static std::shared_ptr<PublicDataService> getInstance(
      const Environment& environment, std::optional<TechnicalIdentifiers> technical = std::nullopt,
      std::optional<std::string> token = std::nullopt);
  static std::string endpointKey(const Environment& environment);
  // The instance of the environment in force for a screen: its tenant and the current mode.
  static std::shared_ptr<PublicDataService> getContextInstance(Gtk::Widget& context);

  // The result map of one request; never fails.
  Future<Json> get(const std::string& procedure, const Json& kwargs);
  // The result map of one HTTP answer: success with the JSON "data", or the JSON "body" of a
  // refusal, or the socket's "error-code".
  static Json resultOf(const http::Response& response);
  // The URL of a procedure; a file name adds its content type and, when asked, its stem.
  std::string getLink(const std::string& token, const std::optional<std::string>& fileName,
                      bool addFileName, const std::string& procedure, const Json& kwargs) const;
  const std::string& token() const { return token_; }

  static const char* socketErrorMessageKey(int code);
  // The localised text for an operating-system socket error code; empty without a catalogue.
  static std::string getSocketErrorMessage(const AppLocalizations* l10n, int code);

  // Percent-encodes every UTF-8 byte except letters, digits and - _ . ! ~ * ' ( ).
  static std::string percentEncode(const std::string& text);

 private:
  PublicDataService(const Environment& environment, TechnicalIdentifiers technical,
                    std::string token);

  std::string httpUrl_;
  std::string realm_;
  TechnicalIdentifiers technical_;
  std::string token_;
};

}  // namespace mensalo
