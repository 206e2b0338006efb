#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/wamp/json.h"
#include "mensalo/wamp/serializer.h"

namespace mensalo::wamp {

// What a transport tells its user. Every callback runs from the main loop, never inside open(),
// send() or close().
struct TransportEvents {
  std::function<void()> onOpen;
  // The connection could not be opened; the text says why.
  std::function<void(const std::string& reason)> onOpenFailed;
  std::function<void(const Json& message)> onMessage;
  // The open connection closed; the close code when the peer or this side gave one. When this
  // side ended it because the peer broke the protocol (a message too large, one the serializer
  // refused, one that answers no request), fault says how; otherwise it is empty.
  std::function<void(std::optional<int> code, const std::string& fault)> onClosed;
};

// One connection carrying WAMP messages, each a JSON array in one text message.
class Transport {
 public:
  virtual ~Transport() = default;

  // Starts opening. pingIntervalMs > 0 asks for keep-alive pings; an unanswered ping loses the
  // connection (closed with 1001).
  virtual void open(TransportEvents events, int pingIntervalMs) = 0;
  virtual void send(const Json& message) = 0;
  // Closes an open connection (or stops an opening); onClosed follows for an open one.
  virtual void close(int code, const std::string& reason) = 0;
  // Ends an open connection whose peer broke the protocol: tells the peer with the ABORT
  // "wamp.error.protocol_violation", closes with 1002 and logs it; onClosed follows with the
  // close code and the fault. Texts the serializer refuses end the connection so by themselves.
  virtual void refuse(const std::string& fault) = 0;
  virtual bool isOpen() const = 0;

  const JsonSerializer& serializer() const { return *serializer_; }

 protected:
  explicit Transport(std::shared_ptr<const JsonSerializer> serializer)
      : serializer_(serializer ? std::move(serializer) : std::make_shared<JsonSerializer>()) {}

 private:
  std::shared_ptr<const JsonSerializer> serializer_;
};

}  // namespace mensalo::wamp
