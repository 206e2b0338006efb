/*
 * Answers channel calls in place of the platform. Every way of registering a handler ends in one
 * map of deferred handlers, so invoke has a single path: record the call, look up the handler, and
 * post the reply to the current scheduler. A caller therefore sees no reply until that scheduler
 * runs.
 */
#include "tests/support/fake_channels.h"

#include <memory>

#include "mensalo/async/scheduler.h"

namespace mensalo::test {

FakeChannels::FakeChannels() : previous_(ChannelInvoker::current()) {
  ChannelInvoker::setCurrent(this);
}

FakeChannels::~FakeChannels() {
  // Leaves the current invoker alone when another one has been installed since; nested fakes
  // should go in reverse order of creation.
  if (ChannelInvoker::current() == this) ChannelInvoker::setCurrent(previous_);
}

// Wraps the handler as a deferred one that replies before it returns; the delay comes from invoke.
void FakeChannels::on(const std::string& channel, const std::string& method, Handler handler) {
  onDeferred(channel, method,
             [handler = std::move(handler)](const Json& arguments,
                                            std::function<void(const Response&)> reply) {
               reply(handler(arguments));
             });
}

void FakeChannels::onDeferred(const std::string& channel, const std::string& method,
                              DeferredHandler handler) {
  // Registering the same channel and method again replaces the earlier handler.
  handlers_[{channel, method}] = std::move(handler);
}

void FakeChannels::onSuccess(const std::string& channel, const std::string& method, Json value) {
  on(channel, method, [value](const Json&) { return Response::success(value); });
}

void FakeChannels::onError(const std::string& channel, const std::string& method,
                           const std::string& code, const std::string& message, Json details) {
  on(channel, method,
     [code, message, details](const Json&) { return Response::error(code, message, details); });
}

void FakeChannels::remove(const std::string& channel, const std::string& method) {
  handlers_.erase({channel, method});
}

std::vector<FakeChannels::Call> FakeChannels::callsTo(const std::string& channel,
                                                      const std::string& method) const {
  std::vector<Call> out;
  for (const auto& c : calls_) {
    if (c.channel == channel && c.method == method) out.push_back(c);
  }
  return out;
}

void FakeChannels::invoke(const std::string& channel, const std::string& method, Json arguments,
                          std::function<void(const embedding::MethodResponse&)> reply) {
  // Recorded before the lookup, so calls nobody handles are listed too.
  calls_.push_back({channel, method, arguments});
  // Like the real messenger: the answer comes later, and only the first one counts.
  auto answered = std::make_shared<bool>(false);
  // The flag is shared because std::function copies this lambda, and every copy has to see that an
  // answer was given.
  auto deliver = [answered, reply = std::move(reply)](const Response& response) {
    if (*answered) return;
    *answered = true;
    Scheduler::current().post([reply, response]() { reply(response); });
  };
  auto it = handlers_.find({channel, method});
  if (it == handlers_.end()) {
    deliver(Response::notImplemented());
    return;
  }
  // Works on a copy, so a handler may replace or remove its own registration while it runs.
  auto handler = it->second;
  handler(arguments, deliver);
}

}  // namespace mensalo::test
