#pragma once

#include <functional>
#include <string>

#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// Base64 of PBKDF2-HMAC-SHA256 over the UTF-8 bytes of secret with the bytes of salt.
std::string deriveKey(const std::string& secret, const std::string& salt, int iterations,
                      int keyLength);
// Base64 of HMAC-SHA256 of challenge under key.
std::string signChallenge(const std::string& key, const std::string& challenge);
// The signature answering a CHALLENGE's extra under secret: salted (with the extra's salt,
// iterations and key length, 1000 and 32 when absent or below 1) or, without salt, with the
// secret itself as the key.
std::string computeSignature(const std::string& secret, const Json& extra);

// The one authentication method of a client: WAMP-CRA with a secret that the challenge handler
// may replace before the answer is computed.
class WampCraAuthentication {
 public:
  explicit WampCraAuthentication(std::string secret) : secret_(std::move(secret)) {}

  const std::string& secret() const { return secret_; }
  void setSecret(std::string secret) { secret_ = std::move(secret); }

  // Runs for every CHALLENGE, given its extra, before the signature is computed.
  void setChallengeHandler(std::function<void(const Json& extra)> handler) {
    handler_ = std::move(handler);
  }

  // Runs the handler, then signs with the (possibly new) secret.
  std::string answer(const Json& extra);

 private:
  std::string secret_;
  std::function<void(const Json&)> handler_;
};

}  // namespace mensalo::wamp
