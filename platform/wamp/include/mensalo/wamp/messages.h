#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mensalo/wamp/json.h"

namespace mensalo::wamp {

// Type codes of the basic and advanced profile messages this library speaks.
enum MessageType : int {
  kHello = 1,
  kWelcome = 2,
  kAbort = 3,
  kChallenge = 4,
  kAuthenticate = 5,
  kGoodbye = 6,
  kError = 8,
  kPublish = 16,
  kPublished = 17,
  kSubscribe = 32,
  kSubscribed = 33,
  kUnsubscribe = 34,
  kUnsubscribed = 35,
  kEvent = 36,
  kCall = 48,
  kResult = 50,
};

inline constexpr const char* kCouldNotConnect = "wamp.error.could_not_connect";
inline constexpr const char* kGoodbyeAndOut = "wamp.error.goodbye_and_out";
inline constexpr const char* kCloseGoodbyeAndOut = "wamp.close.goodbye_and_out";
inline constexpr const char* kProtocolViolation = "wamp.error.protocol_violation";
// WebSocket close codes of a peer that broke the protocol and of a message too large.
inline constexpr int kCloseProtocolError = 1002;
inline constexpr int kCloseTooBig = 1009;
// Largest incoming message either end of a WebSocket takes: holds the largest real message (a
// PDF of several megabytes, in Base64) many times over, yet keeps a peer from making this side
// allocate without end.
inline constexpr std::size_t kMaxIncomingMessageBytes = 64 * 1024 * 1024;

// HELLO of a WAMP-CRA client: the roles with their features in a fixed order, no authextra.
Json helloMessage(const std::string& realm, const std::string& authid);
// CALL: four elements without arguments; with keyword arguments always both lists. A Json
// binary as payload becomes the single element after the procedure.
Json callMessage(std::uint64_t requestId, const std::string& procedure, const Json& args,
                 const Json& kwargs, const Json* payload = nullptr);
// The GOODBYE that this side sends when it closes a session.
Json goodbyeMessage();
// The ABORT that tells a peer it broke the protocol, just before the connection ends.
Json protocolViolationMessage(const std::string& message);

// The log domain of this library's warnings.
inline constexpr const char* kLogDomain = "mensalo-wamp";
// Logs that this side ends a connection because its peer broke the protocol, and how.
void logProtocolViolation(const std::string& fault);

// Index of the first element after a message's fixed part (where arguments or the payload
// start), or -1 for a type that carries none.
int argumentsIndex(int type);

}  // namespace mensalo::wamp
