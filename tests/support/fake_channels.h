#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "src/channels/platform_channel.h"

namespace mensalo::test {

// A ChannelInvoker for tests: handlers per channel and method answer calls through
// Scheduler::current().post (so on the virtual clock when one is installed); calls without a
// handler answer "not implemented". Installs itself as the current invoker while it lives.
class FakeChannels final : public ChannelInvoker {
 public:
  using Response = embedding::MethodResponse;
  // Answers at once (the reply is still delivered later).
  using Handler = std::function<Response(const Json& arguments)>;
  // Keeps the reply to answer whenever the test wants (or never).
  using DeferredHandler =
      std::function<void(const Json& arguments, std::function<void(const Response&)> reply)>;

  struct Call {
    std::string channel;
    std::string method;
    Json arguments;
  };

  FakeChannels();
  ~FakeChannels() override;
  FakeChannels(const FakeChannels&) = delete;
  FakeChannels& operator=(const FakeChannels&) = delete;

  void on(const std::string& channel, const std::string& method, Handler handler);
  void onDeferred(const std::string& channel, const std::string& method, DeferredHandler handler);
  void onSuccess(const std::string& channel, const std::string& method, Json value = nullptr);
  void onError(const std::string& channel, const std::string& method, const std::string& code,
               const std::string& message, Json details = nullptr);
  void remove(const std::string& channel, const std::string& method);

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> callsTo(const std::string& channel, const std::string& method) const;

  void invoke(const std::string& channel, const std::string& method, Json arguments,
              std::function<void(const embedding::MethodResponse&)> reply) override;

 private:
  std::map<std::pair<std::string, std::string>, DeferredHandler> handlers_;
  std::vector<Call> calls_;
  ChannelInvoker* previous_ = nullptr;
};

}  // namespace mensalo::test
