/*
 * Keeps feedback threads per customer in memory and lets a customer list, open, continue and mark
 * them as read. Handlers reach the threads through Feedback::of, which builds a customer's list
 * from the seeds once; from then on the Json threads are changed in place. A sent message is
 * acknowledged, pushed to its sender and followed by a timer that appends a prepared answer and
 * pushes the thread again. The unread flag is stored in the thread but derived from its messages,
 * so code that adds or marks service messages has to call refreshFlags afterwards.
 */
#include "feedback_procedures.h"

#include <map>
#include <memory>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "simulator.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;
using Call = wamp::LocalRouter::CallContext;

constexpr std::int64_t kMinuteMs = 60 * 1000;
// Compared with std::string::size, so it counts bytes: 4000 ASCII letters pass, while "ü" takes
// two bytes in UTF-8.
constexpr std::size_t kMaxMessageLength = 4000;

void invalid(const Reply& reply, const std::string& message) {
  reply->error("wamp.error.invalid_argument", Json::array(), Json{{"userMessage", message}});
}

void notFound(const Reply& reply) {
  reply->error(ServiceSimulator::topic("error.feedback.not.found"), Json::array(),
               Json{{"userMessage", "Dieses Feedback wurde nicht gefunden."}});
}

struct Feedback {
  std::weak_ptr<wamp::LocalRouter> router;
  Json topics = Json::array();
  Json seeds = Json::object();
  std::string serviceName;
  std::string serviceId;
  std::vector<std::string> answers;
  std::int64_t replyDelayMs = 2500;
  std::int64_t nextId = 5000;
  // Each customer's threads, newest first, made from the seeds at the customer's first call.
  std::map<std::string, std::vector<Json>> threads;
  std::vector<std::unique_ptr<Timer>> replies;

  std::vector<Json>& of(const std::string& customer) {
    auto it = threads.find(customer);
    if (it != threads.end()) return it->second;
    // The entry is created even for a customer without seeds, so later calls return early with the
    // same list. References to it stay valid because std::map doesn't move its values.
    std::vector<Json>& list = threads[customer];
    const std::int64_t now = Scheduler::current().now();
    for (const Json& seed : seeds.value(customer, Json::array())) {
      Json thread = seed;
      thread.erase("createdMinutesAgo");
      // Seed ages are turned into times once, at first use: 90 minutes ago becomes now minus
      // 5,400,000 ms.
      thread["createdAt"] = now - seed.value("createdMinutesAgo", 0LL) * kMinuteMs;
      thread["sender"] = customer;
      thread["senderId"] = "client-" + customer;
      thread["receiver"] = serviceName;
      thread["receiverId"] = serviceId;
      Json messages = Json::array();
      for (const Json& m : seed.value("messages", Json::array())) {
        bool fromService = m.value("from", "") == "service";
        std::int64_t sendAt = now - m.value("minutesAgo", 0LL) * kMinuteMs;
        Json message = {{"sender", fromService ? serviceName : customer},
                        {"senderId", fromService ? serviceId : "client-" + customer},
                        {"sendAt", sendAt},
                        {"message", m.value("message", "")}};
        // The customer's own messages count as read after a minute; a service message without
        // `read` gets no readAt and so makes the thread unread.
        if (!fromService || m.value("read", false)) message["readAt"] = sendAt + kMinuteMs;
        messages.push_back(message);
      }
      thread["messages"] = messages;
      // Takes the last message in the seed's order, so the seeds have to list messages oldest
      // first.
      thread["updatedAt"] = messages.empty() ? thread["createdAt"].get<std::int64_t>()
                                             : messages.back()["sendAt"].get<std::int64_t>();
      refreshFlags(thread, customer);
      list.push_back(thread);
    }
    return list;
  }

  // A missing, non-numeric or zero readAt counts as unread; the customer's own messages are left
  // out.
  static std::int64_t unread(const Json& thread, const std::string& customer) {
    std::int64_t n = 0;
    for (const Json& m : thread["messages"]) {
      bool read = m.contains("readAt") && m["readAt"].is_number() && m["readAt"] > 0;
      if (m.value("sender", "") != customer && !read) ++n;
    }
    return n;
  }

  static void refreshFlags(Json& thread, const std::string& customer) {
    thread["hasUnreadReceiverMessages"] = unread(thread, customer) > 0;
  }

  // The pointer leads into the customer's vector, and adding a thread there makes it invalid, so
  // use it within one handler and keep the id for later. An id that is not a string, such as null,
  // gives nullptr.
  Json* find(const std::string& customer, const Json& id) {
    if (!id.is_string()) return nullptr;
    for (Json& thread : of(customer))
      if (thread.value("id", "") == id.get<std::string>()) return &thread;
    return nullptr;
  }

  // Keeps send times strictly rising when messages fall in the same millisecond: with the clock at
  // 1000 and the last message at 1000 the result is 1001.
  static std::int64_t nextSendAt(const Json& thread) {
    std::int64_t at = Scheduler::current().now();
    for (const Json& m : thread["messages"])
      at = std::max<std::int64_t>(at, m.value("sendAt", std::int64_t{0}) + 1);
    return at;
  }

  void push(const std::string& customer, const Json& thread) {
    if (auto r = router.lock()) {
      r->publishTo(customer, ServiceSimulator::topic("added.feedback.message"),
                   Json::array({thread}));
    }
  }

  void answerLater(const std::string& customer, const std::string& threadId) {
    auto timer = std::make_unique<Timer>();
    // The timer object stays where it is when its unique_ptr moves into the vector, so `raw` still
    // names it, both for starting it and for finding it again.
    Timer* raw = timer.get();
    replies.push_back(std::move(timer));
    raw->start(replyDelayMs, [this, customer, threadId, raw]() {
      // Looked up again by id, since threads added during the delay may have moved the vector's
      // elements.
      Json* thread = find(customer, threadId);
      if (thread != nullptr && !answers.empty()) {
        // With nextId at 5000 and three answers the remainder is 2, the third answer; the next new
        // thread then gets feedback/5001.
        std::size_t pick = static_cast<std::size_t>(nextId++) % answers.size();
        (*thread)["messages"].push_back({{"sender", serviceName},
                                         {"senderId", serviceId},
                                         {"sendAt", nextSendAt(*thread)},
                                         {"message", answers[pick]}});
        (*thread)["updatedAt"] = Scheduler::current().now();
        // The answer has no readAt, so this sets the flag, and it has to run before the push sends
        // the thread.
        refreshFlags(*thread, customer);
        push(customer, *thread);
      }
      // Destroys the timer whose callback is running, so it has to stay the last statement.
      std::erase_if(replies, [raw](const auto& t) { return t.get() == raw; });
    });
  }
};

}  // namespace

void registerFeedbackProcedures(ServiceSimulator& simulator) {
  Json data = readJson(simulator.dataDir() + "/feedback.json");
  auto feedback = std::make_shared<Feedback>();
  feedback->router = simulator.router();
  feedback->topics = data.value("topics", Json::array());
  feedback->seeds = data.value("threads", Json::object());
  feedback->serviceName = data.value("serviceName", "Service-Center");
  feedback->serviceId = data.value("serviceId", "service-center");
  feedback->replyDelayMs = data.value("replyDelayMs", 2500);
  for (const Json& a : data.value("answers", Json::array()))
    feedback->answers.push_back(a);
  auto& router = *simulator.router();
  auto name = [](const char* procedure) { return ServiceSimulator::topic(procedure); };

  router.registerProcedure(name("get.caller.feedback"), [feedback](const Call& call, Reply reply) {
    Json list = Json::array();
    for (const Json& thread : feedback->of(call.authid))
      list.push_back(thread);
    reply->result(list);
  });

  router.registerProcedure(
      name("get.caller.feedback.topics"),
      [feedback](const Call&, Reply reply) { reply->result(feedback->topics); });

  router.registerProcedure(name("get.caller.feedback.unread.message.count"),
                           [feedback](const Call& call, Reply reply) {
                             std::int64_t n = 0;
                             for (const Json& thread : feedback->of(call.authid))
                               n += Feedback::unread(thread, call.authid);
                             reply->result(Json::array({n}));
                           });

  router.registerProcedure(name("add.caller.feedback"), [feedback](const Call& call, Reply reply) {
    auto model = call.kwargs.find("model");
    if (model == call.kwargs.end() || !model->is_object()) {
      return invalid(reply, "Das Feedback fehlt.");
    }
    std::int64_t rating = model->value("rating", 1LL);
    if (rating < 1 || rating > 6) return invalid(reply, "Bitte vergeben Sie 1 bis 6 Sterne.");
    const std::int64_t now = Scheduler::current().now();
    std::string id = "feedback/" + std::to_string(feedback->nextId++);
    Json thread = {{"id", id},
                   {"key", model->value("key", id)},
                   {"createdAt", now},
                   {"updatedAt", now},
                   {"sender", call.authid},
                   {"senderId", "client-" + call.authid},
                   {"receiver", feedback->serviceName},
                   {"receiverId", feedback->serviceId},
                   {"rating", rating},
                   {"topics", model->value("topics", Json::array())},
                   {"topicIds", model->value("topicIds", Json::array())},
                   {"messages", Json::array()},
                   {"hasUnreadReceiverMessages", false}};
    auto& list = feedback->of(call.authid);
    // Goes to the front to keep the list newest first.
    list.insert(list.begin(), thread);
    reply->result(Json::array({thread}));
  });

  router.registerProcedure(
      name("add.caller.feedback.message"), [feedback](const Call& call, Reply reply) {
        auto text = call.kwargs.find("message");
        if (text == call.kwargs.end() || !text->is_string() || text->get<std::string>().empty()) {
          return invalid(reply, "Bitte geben Sie eine Nachricht ein.");
        }
        if (text->get<std::string>().size() > kMaxMessageLength) {
          return invalid(reply, "Die Nachricht ist zu lang.");
        }
        // A missing id becomes null, which find answers with nullptr.
        Json* thread = feedback->find(call.authid, call.kwargs.value("id", Json()));
        if (thread == nullptr) return notFound(reply);
        // Nothing here sets `done`; it comes with a seed.
        if (thread->value("done", false)) {
          return invalid(reply, "Dieses Feedback ist abgeschlossen.");
        }
        (*thread)["messages"].push_back({{"sender", call.authid},
                                         {"senderId", "client-" + call.authid},
                                         {"sendAt", Feedback::nextSendAt(*thread)},
                                         {"readAt", Scheduler::current().now()},
                                         {"message", *text}});
        (*thread)["updatedAt"] = Scheduler::current().now();
        // The reply precedes the push, and the answer is scheduled last. The flag needs no refresh
        // because the customer's own message doesn't count as unread.
        reply->result();
        feedback->push(call.authid, *thread);
        feedback->answerLater(call.authid, (*thread)["id"]);
      });

  router.registerProcedure(
      name("set.caller.feedback.as.read"), [feedback](const Call& call, Reply reply) {
        Json* thread = feedback->find(call.authid, call.kwargs.value("id", Json()));
        if (thread == nullptr) return notFound(reply);
        const std::int64_t now = Scheduler::current().now();
        for (Json& m : (*thread)["messages"]) {
          bool read = m.contains("readAt") && m["readAt"].is_number() && m["readAt"] > 0;
          // Messages read earlier keep their first time, and the customer's own are left as they
          // are.
          if (m.value("sender", "") != call.authid && !read) m["readAt"] = now;
        }
        (*thread)["lastReadAt"] = now;
        // Clears the flag, as no unread service message is left; nothing is published.
        Feedback::refreshFlags(*thread, call.authid);
        reply->result();
      });
}

}  // namespace mensalo::simulator
