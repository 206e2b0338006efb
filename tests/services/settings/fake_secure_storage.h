#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/embedding/channel_names.h"
#include "src/channels/platform_channel.h"

namespace mensalo::testing {

// The secure-storage channel as an in-memory map. Replies arrive from the loop, or, while held,
// only when release() lets them go, so tests can order overlapping calls.
class FakeSecureStorage final : public ChannelInvoker {
 public:
  FakeSecureStorage() { ChannelInvoker::setCurrent(this); }
  ~FakeSecureStorage() override { ChannelInvoker::setCurrent(nullptr); }

  std::map<std::string, std::string> values;
  // Calls as "method key", in order of arrival.
  std::vector<std::string> calls;
  bool failReads = false;
  bool failWrites = false;
  bool hold = false;

  void invoke(const std::string& channel, const std::string& method, Json arguments,
              std::function<void(const embedding::MethodResponse&)> reply) override {
    if (channel != embedding::channels::kSecureStorage) {
      post(std::move(reply), embedding::MethodResponse::notImplemented());
      return;
    }
    std::string key = arguments.value("key", "");
    calls.push_back(method + " " + key);
    if (method == "read") {
      if (failReads) return post(std::move(reply), failure());
      auto it = values.find(key);
      post(std::move(reply), embedding::MethodResponse::success(
                                 it == values.end() ? Json(nullptr) : Json(it->second)));
    } else if (method == "write") {
      if (failWrites) return post(std::move(reply), failure());
      // The value lands when the reply does, as a real write completes.
      std::string value = arguments.value("value", "");
      post(
          [this, key, value, reply = std::move(reply)](const embedding::MethodResponse& r) {
            values[key] = value;
            reply(r);
          },
          embedding::MethodResponse::success());
    } else if (method == "delete") {
      if (failWrites) return post(std::move(reply), failure());
      post(
          [this, key, reply = std::move(reply)](const embedding::MethodResponse& r) {
            values.erase(key);
            reply(r);
          },
          embedding::MethodResponse::success());
    } else {
      post(std::move(reply), embedding::MethodResponse::notImplemented());
    }
  }

  // Lets the oldest held reply go; false when none is held.
  bool release() {
    if (held_.empty()) return false;
    auto next = std::move(held_.front());
    held_.pop_front();
    next();
    return true;
  }

  std::size_t count(const std::string& call) const {
    std::size_t n = 0;
    for (const auto& c : calls)
      n += c == call;
    return n;
  }

 private:
  static embedding::MethodResponse failure() {
    return embedding::MethodResponse::error("keyring", "The secret service is not available");
  }

  void post(std::function<void(const embedding::MethodResponse&)> reply,
            embedding::MethodResponse response) {
    auto deliver = [reply = std::move(reply), response = std::move(response)]() {
      reply(response);
    };
    if (hold) {
      held_.push_back(std::move(deliver));
    } else {
      Scheduler::current().post(std::move(deliver));
    }
  }

  std::deque<std::function<void()>> held_;
};

}  // namespace mensalo::testing
