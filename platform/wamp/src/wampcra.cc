#include "mensalo/wamp/wampcra.h"

#include <gcrypt.h>
#include <glib.h>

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

// libgcrypt wants its version checked once before first use; the keyring library in the same
// process initialises it the same way, so whoever comes first does it and the other sees it done.
// It is the process's crypto library already (the keyring's), so a sign-in loads no second one.
void ensureCryptoReady() {
  static const bool ready = [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_check_version(nullptr);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  (void)ready;
}

}  // namespace

std::string deriveKey(const std::string& secret, const std::string& salt, int iterations,
                      int keyLength) {
  ensureCryptoReady();
  Bytes out(static_cast<std::size_t>(keyLength));
  if (gcry_kdf_derive(secret.data(), secret.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt.data(),
                      salt.size(), static_cast<unsigned long>(iterations), out.size(),
                      out.data()) != 0) {
    throw std::runtime_error("key derivation failed");
  }
  return base64Encode(out);
}

std::string signChallenge(const std::string& key, const std::string& challenge) {
  GHmac* hmac =
      g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()), key.size());
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(challenge.data()),
                static_cast<gssize>(challenge.size()));
  Bytes digest(32);
  gsize length = digest.size();
  g_hmac_get_digest(hmac, digest.data(), &length);
  g_hmac_unref(hmac);
  digest.resize(length);
  return base64Encode(digest);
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
