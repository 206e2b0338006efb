/*
 * Implements a WAMP router for one realm that handles sign-in, calls and publish/subscribe in
 * memory. A transport obtains an id from attach(), feeds decoded messages to receive() and calls
 * detach() when its side ends; the router answers through the peer's deliver() and drop().
 * Connections start by expecting HELLO, move to challenged, and become established once the
 * WAMP-CRA signature matches; only then are calls and subscriptions dispatched. Connections live
 * in a map keyed by id, and messages are sent by id, so one that has gone in the meantime is
 * skipped. Entries are erased before drop() is called, which lets a peer call back into the
 * router.
 */
#include "mensalo/wamp/local_router.h"

#include <sys/random.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <stdexcept>

#include "mensalo/async/scheduler.h"
#include "mensalo/wamp/binary_payload.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/wampcra.h"

namespace mensalo::wamp {

namespace {

// Bytes from the kernel's random source; a nonce that could be guessed is no nonce, so a source
// that fails ends the call rather than handing out a fixed pattern.
void fillRandom(void* out, std::size_t size) {
  auto* bytes = static_cast<unsigned char*>(out);
  // getrandom may fill only part of the buffer, so the loop continues from where it stopped; a
  // call interrupted by a signal is simply repeated.
  while (size > 0) {
    ssize_t got = getrandom(bytes, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no random bytes");
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
}

// Compares in time independent of where the texts differ.
bool sameInConstantTime(const std::string& a, const std::string& b) {
  // Only a difference in length ends the comparison early; for equal lengths the loop folds each
  // character pair into one byte, which stays 0 only if no pair differs.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string randomNonce() {
  // Twelve bytes make exactly 16 base64 characters, so the nonce has no padding; '+' and '/' are
  // then swapped for their URL alphabet counterparts.
  Bytes raw(12);
  fillRandom(raw.data(), raw.size());
  std::string text = base64Encode(raw);
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

std::uint64_t randomSessionId() {
  std::uint64_t n = 0;
  fillRandom(&n, sizeof n);
  // Keeps the low 53 bits, at most 9007199254740991, so that a peer that reads JSON numbers as
  // doubles gets the id exactly. Zero becomes 1 because goodbyeAll() and sessionCount() take a
  // zero id to mean no session.
  n &= (std::uint64_t{1} << 53) - 1;
  return n == 0 ? 1 : n;
}

std::string isoTimestamp(std::int64_t ms) {
  // Splits milliseconds into whole seconds and a remainder: 1500 gives second 1 and 500, printed
  // as 1970-01-01T00:00:01.500Z. gmtime_r yields UTC, which the Z promises.
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char out[48];
  std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
  return out;
}

// Arguments, keyword arguments and payload of a decoded message from index start.
void readArguments(const Json& m, std::size_t start, Json& args, Json& kwargs,
                   std::optional<Bytes>& payload) {
  // A binary value at start takes the place of both arguments and keyword arguments, so those keep
  // what the caller put in them. An element of an unexpected type is passed over in the same way.
  if (m.size() > start && m[start].is_binary()) {
    payload = bytesOf(m[start]);
    return;
  }
  if (m.size() > start && m[start].is_array()) args = m[start];
  if (m.size() > start + 1 && m[start + 1].is_object()) kwargs = m[start + 1];
}

void appendArguments(Json& m, Json args, Json kwargs) {
  if (args.is_binary()) {
    m.push_back(std::move(args));
    return;
  }
  // Keyword arguments are found by position, so an empty array must stand in when there are no
  // positional ones: {"a":1} alone is appended as [], {"a":1}. Empty keyword arguments are left
  // out, and so is an argument value that is not an array.
  bool hasKwargs = kwargs.is_object() && !kwargs.empty();
  bool hasArgs = args.is_array();
  if (hasKwargs) {
    m.push_back(hasArgs ? std::move(args) : Json::array());
    m.push_back(std::move(kwargs));
  } else if (hasArgs) {
    m.push_back(std::move(args));
  }
}

}  // namespace

void LocalRouter::Reply::send(Json message, bool final) {
  // A call gets one final answer. Whatever a handler sends after it is ignored, including an error
  // made from an exception thrown later. The router is held weakly, so a handler may keep its
  // Reply beyond the router's life.
  if (done_) return;
  if (final) done_ = true;
  auto router = router_.lock();
  if (!router) return;
  router->send(connection_, message);
}

void LocalRouter::Reply::progress(Json args, Json kwargs) {
  // Marked as progress and sent as not final, so further progress and one closing result or error
  // may follow.
  Json m = Json::array({kResult, request_, Json{{"progress", true}}});
  appendArguments(m, std::move(args), std::move(kwargs));
  send(std::move(m), false);
}

void LocalRouter::Reply::result(Json args, Json kwargs) {
  Json m = Json::array({kResult, request_, Json::object()});
  appendArguments(m, std::move(args), std::move(kwargs));
  send(std::move(m), true);
}

void LocalRouter::Reply::resultPayload(const Bytes& payload) {
  send(Json::array({kResult, request_, Json::object(), binaryValue(payload)}), true);
}

void LocalRouter::Reply::error(const std::string& uri, Json args, Json kwargs) {
  // ERROR names the type of the failed request as well as its id, which lets the client look among
  // its pending calls.
  Json m = Json::array({kError, kCall, request_, Json::object(), uri});
  appendArguments(m, std::move(args), std::move(kwargs));
  send(std::move(m), true);
}

void LocalRouter::Reply::errorPayload(const std::string& uri, const Bytes& payload) {
  send(Json::array({kError, kCall, request_, Json::object(), uri, binaryValue(payload)}), true);
}

LocalRouter::LocalRouter(std::string realm) : realm_(std::move(realm)) {}

LocalRouter::~LocalRouter() {
  // The map is emptied first, so a peer that calls detach() from within drop() does not change the
  // container being walked. Exceptions are caught because one leaving a destructor would end the
  // program.
  auto all = std::move(connections_);
  connections_.clear();
  for (auto& [id, c] : all) {
    try {
      c.peer->drop(1001);
    } catch (...) {
      // A peer that cannot close is left to its socket.
    }
  }
}

void LocalRouter::addPrincipal(Principal principal) {
  std::string id = principal.authid;
  // A second principal with the same authid replaces the first. onHello() looks here before it
  // asks the resolver.
  principals_[id] = std::move(principal);
}

void LocalRouter::registerProcedure(const std::string& uri, Procedure handler) {
  procedures_[uri] = std::move(handler);
}

std::uint64_t LocalRouter::attach(std::shared_ptr<RouterPeer> peer) {
  std::uint64_t id = nextConnection_++;
  Connection& c = connections_[id];
  c.peer = std::move(peer);
  // One timer covers the whole opening: HELLO does not restart it, and only a valid AUTHENTICATE
  // cancels it. The callback holds the router weakly and the connection by id, since both may be
  // gone when it fires.
  if (openingTimeLimitMs_) {
    std::weak_ptr<LocalRouter> weak = weak_from_this();
    c.openingTimer.start(*openingTimeLimitMs_, [weak, id]() {
      if (auto router = weak.lock()) router->openingTimedOut(id);
    });
  }
  return id;
}

void LocalRouter::openingTimedOut(std::uint64_t id) {
  auto it = connections_.find(id);
  if (it == connections_.end() || it->second.state == Connection::State::established) return;
  const bool saidHello = it->second.state == Connection::State::challenged;
  report("closed connection " + std::to_string(id) + ": " +
         (saidHello ? "no AUTHENTICATE" : "no HELLO") + " within " +
         std::to_string(*openingTimeLimitMs_) + " ms");
  if (saidHello) {
    abort(id, "wamp.error.timeout", "The sign-in was not completed in time.", 1008);
    return;
  }
  // Nothing was said, so there is no session to abort: the socket just closes.
  auto peer = it->second.peer;
  connections_.erase(it);
  peer->drop(1008);
}

void LocalRouter::detach(std::uint64_t connection) {
  // Neither sends a message nor drops the peer, and an unknown id is harmless, so either end may
  // be the first to finish a connection.
  connections_.erase(connection);
}

void LocalRouter::send(std::uint64_t connection, const Json& message) {
  auto it = connections_.find(connection);
  if (it == connections_.end()) return;
  // The local copy keeps the peer alive during the call, as deliver() may detach this very
  // connection; the peer made by callAnonymous() does so on its final answer.
  auto peer = it->second.peer;
  peer->deliver(message);
}

// Sends the ABORT, forgets the connection and then closes it, in that order. A caller's Connection
// reference is dead afterwards, so callers return at once.
void LocalRouter::abort(std::uint64_t id, const std::string& reason, const std::string& message,
                        int closeCode) {
  auto it = connections_.find(id);
  if (it == connections_.end()) return;
  auto peer = it->second.peer;
  peer->deliver(Json::array({kAbort, Json{{"message", message}}, reason}));
  connections_.erase(it);
  peer->drop(closeCode);
}

void LocalRouter::refuse(std::uint64_t id, const std::string& message) {
  if (connections_.count(id) == 0) return;
  report("refused connection " + std::to_string(id) + ": " + message);
  abort(id, kProtocolViolation, message, kCloseProtocolError);
}

void LocalRouter::receive(std::uint64_t id, const Json& m) {
  auto it = connections_.find(id);
  if (it == connections_.end() || !m.is_array() || m.empty()) return;
  Connection& c = it->second;
  int type = m[0].get<int>();
  // During the opening each state accepts one message: HELLO first, then AUTHENTICATE after the
  // challenge. An ABORT from the client is met with a plain close, and anything else is aborted as
  // a protocol violation.
  if (c.state != Connection::State::established) {
    if (type == kHello && c.state == Connection::State::hello) {
      onHello(id, c, m);
    } else if (type == kAuthenticate && c.state == Connection::State::challenged) {
      onAuthenticate(id, c, m);
    } else if (type != kAbort) {
      abort(id, "wamp.error.protocol_violation", "unexpected message during the opening");
    } else {
      auto peer = c.peer;
      connections_.erase(it);
      peer->drop(1000);
    }
    return;
  }
  switch (type) {
    case kCall:
      onCall(id, c, m);
      break;
    case kSubscribe:
      onSubscribe(id, c, m);
      break;
    case kUnsubscribe:
      onUnsubscribe(id, c, m);
      break;
    case kGoodbye: {
      // With this switch set the client's GOODBYE gets no reply and the connection stays open, as
      // with a router that has stopped answering.
      if (ignoreGoodbye_) break;
      auto peer = c.peer;
      // If goodbyeAll() spoke first, this GOODBYE is already the client's reply and must not be
      // answered again.
      if (!c.goodbyeSent)
        peer->deliver(Json::array({kGoodbye, Json::object(), kCloseGoodbyeAndOut}));
      connections_.erase(it);
      peer->drop(1000);
      break;
    }
    default:
      break;
  }
}

void LocalRouter::onHello(std::uint64_t id, Connection& c, const Json& m) {
  // This switch ends the connection before realm or principal are looked at, as a router that is
  // shutting down would.
  if (goodbyeOnHello_) {
    auto peer = c.peer;
    peer->deliver(Json::array({kGoodbye, Json::object(), "wamp.close.system_shutdown"}));
    connections_.erase(id);
    peer->drop(1000);
    return;
  }
  if (m[1] != realm_) {
    abort(id, "wamp.error.no_such_realm", "no such realm");
    return;
  }
  const Json& details = m[2];
  auto methods = details.find("authmethods");
  bool craOffered = false;
  if (methods != details.end() && methods->is_array()) {
    // The client may offer several methods in any order; it is enough that one of them is wampcra.
    for (const auto& method : *methods)
      craOffered = craOffered || method == "wampcra";
  }
  auto authid = details.find("authid");
  if (!craOffered || authid == details.end() || !authid->is_string()) {
    abort(id, "wamp.error.not_authorized", "WAMP-CRA with an authid is required");
    return;
  }
  auto principal = principals_.find(authid->get<std::string>());
  if (principal != principals_.end()) {
    c.principal = principal->second;
  } else if (resolver_) {
    c.principal = resolver_(authid->get<std::string>());
  }
  // Reached when the authid is not registered and there is either no resolver or one that returned
  // nothing.
  if (!c.principal) {
    abort(id, "wamp.error.no_such_principal", "no such principal");
    return;
  }
  c.authid = c.principal->authid;
  c.authrole = c.principal->role;
  // Chosen before the sign-in is complete because the challenge contains it; WELCOME later
  // announces the same id. Until the state is established, sessionCount() does not count it.
  c.sessionId = randomSessionId();
  Json challenge = Json::object();
  challenge["authid"] = c.authid;
  challenge["authrole"] = c.authrole;
  challenge["authmethod"] = "wampcra";
  challenge["authprovider"] = "static";
  challenge["nonce"] = randomNonce();
  challenge["timestamp"] = isoTimestamp(Scheduler::current().now());
  challenge["session"] = c.sessionId;
  Json extra = Json::object();
  // The challenge travels as a string, not as an object, because the signature is made over its
  // exact text; writing the same fields again in another form could change the bytes.
  extra["challenge"] = challenge.dump();
  // With a salt the client must derive the signing key from its secret, for which it needs all
  // three values. Without one they are left out.
  if (!c.principal->salt.empty()) {
    extra["salt"] = c.principal->salt;
    extra["keylen"] = c.principal->keyLength;
    extra["iterations"] = c.principal->iterations;
  }
  // Kept for onAuthenticate(), and stored along with the new state before sending, so that a peer
  // answering from within deliver() already finds the connection challenged.
  c.challengeExtra = extra;
  c.state = Connection::State::challenged;
  send(id, Json::array({kChallenge, "wampcra", extra}));
}

void LocalRouter::onAuthenticate(std::uint64_t id, Connection& c, const Json& m) {
  // Computed from the stored extra, so it covers the same nonce, timestamp and salt the client was
  // given. A mismatch aborts the connection, so another try needs a new connection with a new
  // challenge.
  std::string expected = computeSignature(c.principal->secret, c.challengeExtra);
  const std::string& given = m[1].get_ref<const std::string&>();
  if (!sameInConstantTime(given, expected)) {
    abort(id, "wamp.error.not_authorized", "WAMP-CRA signature is invalid");
    return;
  }
  // The state changes and the time limit is lifted before WELCOME goes out, so a request sent in
  // direct response is dispatched as established.
  c.state = Connection::State::established;
  c.openingTimer.cancel();
  Json details = Json::object();
  details["realm"] = realm_;
  details["authid"] = c.authid;
  details["authrole"] = c.authrole;
  details["authmethod"] = "wampcra";
  details["authprovider"] = "static";
  details["roles"] = Json{{"broker", Json{{"features", Json::object()}}},
                          {"dealer", Json{{"features", Json{{"progressive_call_results", true}}}}}};
  send(id, Json::array({kWelcome, c.sessionId, details}));
}

void LocalRouter::onCall(std::uint64_t id, Connection& c, const Json& m) {
  auto request = m[1].get<std::uint64_t>();
  // The reply carries the router weakly and the connection and request by number, so a handler can
  // keep it and answer after onCall() has returned, even if the connection has gone.
  auto reply = std::shared_ptr<Reply>(new Reply(weak_from_this(), id, request));
  CallContext context;
  context.sessionId = c.sessionId;
  context.authid = c.authid;
  context.authrole = c.authrole;
  context.procedure = m[3].get<std::string>();
  readArguments(m, 4, context.args, context.kwargs, context.payload);
  auto handler = procedures_.find(context.procedure);
  if (handler == procedures_.end()) {
    reply->error("wamp.error.no_such_procedure");
    return;
  }
  // Called through a copy, since the handler may register its own URI again and so replace the
  // stored function while it runs.
  auto fn = handler->second;
  // An exception becomes an ERROR for the caller unless a final answer was already sent.
  // Json::type_error derives from std::exception, so its handler must stand before the general one
  // to yield invalid_argument instead of runtime_error.
  try {
    fn(context, reply);
  } catch (const InvalidArgument& e) {
    reply->error("wamp.error.invalid_argument", Json::array(), Json{{"userMessage", e.what()}});
  } catch (const Json::type_error&) {
    reply->error("wamp.error.invalid_argument", Json::array(),
                 Json{{"userMessage", argumentTypeMessage_}});
  } catch (const std::exception& e) {
    reply->error("wamp.error.runtime_error", Json::array({e.what()}));
  } catch (...) {
    reply->error("wamp.error.runtime_error");
  }
}

void LocalRouter::callAnonymous(const std::string& procedure, Json args, Json kwargs,
                                std::function<void(const Json&)> answer) {
  // A peer of its own that only hears the reply; it is detached once the final answer is out.
  struct AnswerPeer : RouterPeer {
    std::function<void(const Json&)> answer;
    void deliver(const Json& message) override { answer(message); }
    void drop(std::optional<int>) override {}
  };
  auto peer = std::make_shared<AnswerPeer>();
  std::weak_ptr<LocalRouter> weak = weak_from_this();
  // The answer function needs the connection id, so the peer is attached first and given its
  // function afterwards; nothing is delivered in between.
  std::uint64_t connection = attach(peer);
  peer->answer = [weak, connection, answer = std::move(answer)](const Json& message) {
    // Only a RESULT whose details say progress is true counts as partial, and it is discarded. A
    // plain RESULT or an ERROR is final.
    bool final = !(message[0] == kResult && message[2].value("progress", false));
    if (!final) return;
    // Detached before answer runs, so the callback already finds this temporary connection gone.
    // The peer itself survives through the copy held by send().
    if (auto router = weak.lock()) router->detach(connection);
    answer(message);
  };
  Connection& c = connections_[connection];
  // Skips the sign-in, and makes an opening timer started by attach() do nothing when it fires. No
  // session id is set here; sessionCount() and goodbyeAll() ask for a nonzero one besides this
  // state.
  c.state = Connection::State::established;
  Json m = Json::array({kCall, 1, Json::object(), procedure, std::move(args), std::move(kwargs)});
  onCall(connection, c, m);
}

// A topic gets its id on first subscription and keeps it, so its subscribers share one id and it
// survives revokeTopic(). Publications draw on the same counter: if a topic gets 5 and an event 6,
// the next new topic gets 7.
std::uint64_t LocalRouter::subscriptionIdFor(const std::string& topic) {
  auto it = topicIds_.find(topic);
  if (it != topicIds_.end()) return it->second;
  std::uint64_t id = nextId_++;
  topicIds_[topic] = id;
  return id;
}

void LocalRouter::onSubscribe(std::uint64_t id, Connection& c, const Json& m) {
  if (holdSubscriptions_) {
    // Keeps the connection by id, as it may be gone by the time releaseHeldSubscriptions()
    // answers.
    heldSubscribes_.push_back({id, m[1], m[3].get<std::string>()});
    return;
  }
  std::uint64_t sub = subscriptionIdFor(m[3].get<std::string>());
  // Recorded before SUBSCRIBED is sent, so an event published while the confirmation is being
  // delivered already includes this connection.
  c.subscriptions.insert(sub);
  send(id, Json::array({kSubscribed, m[1], sub}));
  if (afterSubscribed_) {
    // Runs once the confirmation is out, so an event published from the hook follows directly
    // behind SUBSCRIBED. The copy lets the hook replace or clear itself.
    auto fn = afterSubscribed_;
    fn(m[3].get<std::string>());
  }
}

void LocalRouter::releaseHeldSubscriptions() {
  // Taking the list first means a SUBSCRIBE arriving during the loop goes into a fresh one. The
  // hold itself is not lifted here, so later requests are still kept while it is set.
  auto held = std::move(heldSubscribes_);
  heldSubscribes_.clear();
  for (const auto& h : held) {
    auto it = connections_.find(h.connection);
    if (it == connections_.end()) continue;
    std::uint64_t sub = subscriptionIdFor(h.topic);
    it->second.subscriptions.insert(sub);
    send(h.connection, Json::array({kSubscribed, h.request, sub}));
  }
}

void LocalRouter::onUnsubscribe(std::uint64_t id, Connection& c, const Json& m) {
  auto sub = m[2].get<std::uint64_t>();
  // The number of erased entries doubles as the check: zero means this connection did not hold the
  // subscription, whether or not the id exists for others.
  if (c.subscriptions.erase(sub) == 0) {
    send(id, Json::array(
                 {kError, kUnsubscribe, m[1], Json::object(), "wamp.error.no_such_subscription"}));
    return;
  }
  // Selects the longer form of the confirmation, with -1 as a third element.
  if (unsubscribedMinusOne_) {
    send(id, Json::array({kUnsubscribed, m[1], -1}));
  } else {
    send(id, Json::array({kUnsubscribed, m[1]}));
  }
}

std::size_t LocalRouter::publish(const std::string& topic, Json args, Json kwargs) {
  return publishWhere(topic, args, kwargs, [](const Connection&) { return true; });
}

std::size_t LocalRouter::publishTo(const std::string& authid, const std::string& topic, Json args,
                                   Json kwargs) {
  return publishWhere(topic, args, kwargs,
                      [&authid](const Connection& c) { return c.authid == authid; });
}

std::size_t LocalRouter::publishWhere(const std::string& topic, const Json& args,
                                      const Json& kwargs,
                                      const std::function<bool(const Connection&)>& eligible) {
  auto it = topicIds_.find(topic);
  // A topic nobody has subscribed to has no id, so nothing is sent and no publication id is used
  // up.
  if (it == topicIds_.end()) return 0;
  std::uint64_t sub = it->second;
  std::uint64_t publication = nextId_++;
  // Targets are gathered before anything is sent, because a delivery may detach connections and so
  // change the map. The result counts those chosen; one that goes away during the loop is still
  // included.
  std::vector<std::uint64_t> targets;
  for (const auto& [id, c] : connections_) {
    if (c.subscriptions.count(sub) > 0 && eligible(c)) targets.push_back(id);
  }
  for (auto id : targets) {
    Json m = Json::array({kEvent, sub, publication, Json::object()});
    appendArguments(m, args, kwargs);
    send(id, m);
  }
  return targets.size();
}

void LocalRouter::revokeTopic(const std::string& topic, const std::string& reason) {
  auto it = topicIds_.find(topic);
  if (it == topicIds_.end()) return;
  std::uint64_t sub = it->second;
  std::vector<std::uint64_t> targets;
  for (auto& [id, c] : connections_) {
    // The subscription is removed from its holders before the first notice goes out, so an event
    // published during the notices reaches none of them.
    if (c.subscriptions.erase(sub) > 0) targets.push_back(id);
  }
  for (auto id : targets) {
    // Request id 0 matches no client request, since clients count from 1; it marks a revocation,
    // and the details name the subscription.
    send(id, Json::array({kUnsubscribed, 0, Json{{"subscription", sub}, {"reason", reason}}}));
  }
}

void LocalRouter::goodbyeAll(const std::string& reason) {
  std::vector<std::uint64_t> targets;
  for (auto& [id, c] : connections_) {
    if (c.state == Connection::State::established && c.sessionId != 0 && !c.goodbyeSent) {
      // Set before sending, so a client that replies at once is not sent a second GOODBYE by
      // receive(). The connection stays until that reply or another end.
      c.goodbyeSent = true;
      targets.push_back(id);
    }
  }
  for (auto id : targets)
    send(id, Json::array({kGoodbye, Json::object(), reason}));
}

void LocalRouter::dropConnections(std::optional<int> code) {
  // Unlike goodbyeAll(), this says nothing to the client and includes connections still opening.
  // Emptying the map first keeps a detach() made during drop() away from the loop.
  auto all = std::move(connections_);
  connections_.clear();
  for (auto& [id, c] : all)
    c.peer->drop(code);
}

std::size_t LocalRouter::sessionCount() const {
  std::size_t n = 0;
  for (const auto& [id, c] : connections_) {
    // Leaves out connections still signing in and those without a session id.
    if (c.state == Connection::State::established && c.sessionId != 0) ++n;
  }
  return n;
}

std::size_t LocalRouter::subscriberCount(const std::string& topic) const {
  // Looks the topic up without assigning an id, so asking about an unknown one returns 0 and
  // changes nothing.
  auto it = topicIds_.find(topic);
  if (it == topicIds_.end()) return 0;
  std::size_t n = 0;
  for (const auto& [id, c] : connections_)
    n += c.subscriptions.count(it->second);
  return n;
}

}  // namespace mensalo::wamp
