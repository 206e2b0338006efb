#pragma once

#include <memory>
#include <string>

#include "mensalo/embedding/method_channel.h"

namespace mensalo::embedding {

// The messenger of one view: method handlers per channel, and calls and replies that travel as
// idle sources of the default GLib main context. A call is handed to the handler installed when
// it is delivered, not when it is made; a channel without one answers "not implemented".
class MainLoopMessenger final : public BinaryMessenger {
 public:
  MainLoopMessenger();
  ~MainLoopMessenger() override;
  MainLoopMessenger(const MainLoopMessenger&) = delete;
  MainLoopMessenger& operator=(const MainLoopMessenger&) = delete;

  void setMethodHandler(const std::string& channel, MethodHandler handler) override;
  void invokeMethod(const std::string& channel, const std::string& method, Json arguments,
                    ReplyHandler reply) override;

  struct State;

 private:
  // Shared with queued calls and pending results, which find it gone once the messenger is.
  std::shared_ptr<State> state_;
};

}  // namespace mensalo::embedding
