/*
 * Carries each method call in two steps through the main loop. invokeMethod queues the call; on
 * delivery the channel's handler is looked up and run with a QueuedResult, whose first answer
 * queues the reply as a second task. The caller's reply handler therefore never runs inside
 * invokeMethod. The handler table and the answered flag have no lock, so handlers are installed
 * and answers given on the main loop's thread.
 */
#include "mensalo/embedding/main_loop_messenger.h"

#include <glib.h>

#include <exception>
#include <functional>
#include <map>
#include <utility>

namespace mensalo::embedding {

struct MainLoopMessenger::State {
  std::map<std::string, std::shared_ptr<MethodHandler>> handlers;
};

namespace {

void runOnMainLoop(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  // Sources of equal priority run in the order they were added, so calls keep their order; this
  // priority also puts them ahead of GTK's redraws.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* f = static_cast<std::function<void()>*>(data);
        // No exception may unwind into GLib; a throwing reply handler loses only its own reply.
        try {
          (*f)();
        } catch (const std::exception& e) {
          g_warning("method channel callback failed: %s", e.what());
        } catch (...) {
          g_warning("method channel callback failed");
        }
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Delivers the first answer a handler gives, on the main loop; later answers are ignored.
class QueuedResult final : public MethodResult {
 public:
  explicit QueuedResult(ReplyHandler reply) : reply_(std::move(reply)) {}

  void success(Json value = nullptr) override { answer(MethodResponse::success(std::move(value))); }
  void error(const std::string& code, const std::string& message, Json details = nullptr) override {
    answer(MethodResponse::error(code, message, std::move(details)));
  }
  void notImplemented() override { answer(MethodResponse::notImplemented()); }

  bool answered() const { return answered_; }

 private:
  void answer(MethodResponse response) {
    if (answered_) return;
    // Set before queuing, because the reply handler is moved away below and a second answer would
    // find it empty.
    answered_ = true;
    runOnMainLoop([reply = std::move(reply_), response = std::move(response)]() {
      // A caller that wants no answer may pass an empty reply handler.
      if (reply) reply(response);
    });
  }

  ReplyHandler reply_;
  bool answered_ = false;
};

}  // namespace

MainLoopMessenger::MainLoopMessenger() : state_(std::make_shared<State>()) {}

MainLoopMessenger::~MainLoopMessenger() = default;

void MainLoopMessenger::setMethodHandler(const std::string& channel, MethodHandler handler) {
  if (handler) {
    state_->handlers[channel] = std::make_shared<MethodHandler>(std::move(handler));
  } else {
    state_->handlers.erase(channel);
  }
}

void MainLoopMessenger::invokeMethod(const std::string& channel, const std::string& method,
                                     Json arguments, ReplyHandler reply) {
  // A weak pointer lets the messenger die while calls wait; they then find no handler and are
  // answered "not implemented".
  std::weak_ptr<State> weak = state_;
  runOnMainLoop([weak, channel, method, arguments = std::move(arguments),
                 reply = std::move(reply)]() mutable {
    auto result = std::make_shared<QueuedResult>(std::move(reply));
    // Locked for the whole delivery, so the table survives a handler that destroys the messenger.
    auto state = weak.lock();
    std::shared_ptr<MethodHandler> handler;
    if (state) {
      auto it = state->handlers.find(channel);
      if (it != state->handlers.end()) handler = it->second;
    }
    if (!handler) {
      result->notImplemented();
      return;
    }
    // Held by shared pointer so that a handler may replace itself while it runs.
    try {
      (*handler)(method, arguments, result);
    } catch (const std::exception& e) {
      // An answer given before the exception stands; otherwise the exception text becomes the
      // reply, so the caller is not left waiting.
      if (!result->answered()) result->error("error", e.what());
    } catch (...) {
      if (!result->answered()) result->error("error", "unknown failure");
    }
  });
}

}  // namespace mensalo::embedding
