#include "mensalo/wamp/wampcra.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

#include "mensalo/wamp/binary_payload.h"

namespace mensalo::wamp {

namespace {

int positiveOr(const Json& extra, const char* key, int fallback) {
  auto it = extra.find(key);
  if (it == extra.end() || !it->is_number()) return fallback;
  double v = it->get<double>();
  if (v < 1 || v > 10000000) return fallback;
  return static_cast<int>(v);
}

}  // namespace

std::string deriveKey(const std::string& secret, const std::string& salt, int iterations,
                      int keyLength) {
  Bytes out(static_cast<std::size_t>(keyLength));
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), keyLength,
                        out.data()) != 1) {
    throw std::runtime_error("key derivation failed");
  }
  return base64Encode(out);
}

std::string signChallenge(const std::string& key, const std::string& challenge) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(challenge.data()), challenge.size(), digest,
           &length) == nullptr) {
    throw std::runtime_error("signing failed");
  }
  return base64Encode(Bytes(digest, digest + length));
}

std::string computeSignature(const std::string& secret, const Json& extra) {
  std::string challenge;
  if (auto it = extra.find("challenge"); it != extra.end() && it->is_string()) challenge = *it;
  auto salt = extra.find("salt");
  if (salt == extra.end() || !salt->is_string()) return signChallenge(secret, challenge);
  std::string key =
      deriveKey(secret, salt->get<std::string>(), positiveOr(extra, "iterations", 1000),
                positiveOr(extra, "keylen", 32));
  return signChallenge(key, challenge);
}

std::string WampCraAuthentication::answer(const Json& extra) {
  if (handler_) handler_(extra);
  return computeSignature(secret_, extra);
}

}  // namespace mensalo::wamp
