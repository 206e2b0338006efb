/*
 * Checks WAMP-CRA signing against fixed vectors, from key derivation through signChallenge to
 * computeSignature, which reads salt, iterations and key length from the challenge's extra. The
 * last test goes through the authentication object and its handler.
 */
#include <gtest/gtest.h>

#include "mensalo/wamp/wampcra.h"

namespace mensalo::wamp {
namespace {

TEST(WampCra, KnownVectors) {
  std::string key = deriveKey("secret", "salt123", 1000, 32);
  EXPECT_EQ(key, "MDS8Yxpu4J/vkHJ8dNEgqECYsI0uRDh2oZ5eN0vYPvo=");
  EXPECT_EQ(
      signChallenge(key, R"({"authid":"peter","authrole":"user","authmethod":"wampcra",)"
                         R"("authprovider":"static","nonce":"LHRTC9zeOIrt_9U3",)"
                         R"("timestamp":"2026-03-29T00:00:00.000Z","session":3251278072152162})"),
      "UIURMAf1qQny68YAtUf2kYxdl0LYD9b2dwqgDCBFPR0=");

  // The password is derived into a stored key, and that key is derived once more before signing.
  // computeSignature does the second derivation itself, so below it is given stored and not
  // derived.
  std::string stored = deriveKey("Geheim123!", "s4lt-XYZ", 1000, 32);
  EXPECT_EQ(stored, "sd8+u7nxyVdmkxYg4XaBixp8H/n+E9D/k94k7o1r5es=");
  std::string derived = deriveKey(stored, "s4lt-XYZ", 1000, 32);
  EXPECT_EQ(derived, "eUaR8HHMEa9FXs/um0Cil8jqniXh973l7DOvS6Nm5CM=");
  std::string challenge =
      R"({"authid":"4711","authrole":"user","authmethod":"wampcra","nonce":"abc",)"
      R"("timestamp":"2025-01-01T00:00:00Z","session":1})";
  EXPECT_EQ(signChallenge(derived, challenge), "0sEjUwLDZqOAblH70x3BmkV7wz8KKTseacdK/XhOjO0=");
  // The same through the challenge's extra, as the client answers it.
  Json extra{{"challenge", challenge}, {"salt", "s4lt-XYZ"}, {"keylen", 32}, {"iterations", 1000}};
  EXPECT_EQ(computeSignature(stored, extra), "0sEjUwLDZqOAblH70x3BmkV7wz8KKTseacdK/XhOjO0=");
}

TEST(WampCra, ExtraDefaultsAndUnsaltedChallenge) {
  const std::string challenge = "{\"nonce\":\"n\"}";
  std::string expected = signChallenge(deriveKey("pw", "s", 1000, 32), challenge);
  // Missing, zero, negative and wrongly typed values fall back to 1000 iterations and 32 bytes.
  for (Json extra :
       {Json{{"challenge", challenge}, {"salt", "s"}},
        Json{{"challenge", challenge}, {"salt", "s"}, {"iterations", 0}, {"keylen", -3}},
        Json{{"challenge", challenge}, {"salt", "s"}, {"iterations", "many"}}}) {
    EXPECT_EQ(computeSignature("pw", extra), expected) << extra.dump();
  }
  // Without a salt nothing is derived: the secret signs as it is.
  EXPECT_EQ(computeSignature("pw", Json{{"challenge", challenge}}), signChallenge("pw", challenge));
}

TEST(WampCra, ChallengeHandlerMayReplaceTheSecretFirst) {
  WampCraAuthentication auth("typed");
  // The handler runs before the signature is made, so the secret it sets is the one used; the salt
  // is then applied to that secret again.
  auth.setChallengeHandler([&](const Json& extra) {
    auth.setSecret(deriveKey("typed", extra["salt"].get<std::string>(), 1000, 32));
  });
  Json extra{{"challenge", "c"}, {"salt", "s4lt-XYZ"}};
  std::string signature = auth.answer(extra);
  EXPECT_EQ(auth.secret(), deriveKey("typed", "s4lt-XYZ", 1000, 32));
  EXPECT_EQ(signature, computeSignature(auth.secret(), extra));
}

}  // namespace
}  // namespace mensalo::wamp
