/*
 * Runs one WAMP router in this process and serves it over a WebSocket at /wamp and over GET
 * requests below it, next to a notice file and switches that change the answers. The constructor
 * makes the customers principals and registers the procedures; listen() then creates the HTTP
 * server, and a Listener per address feeds accepted sockets into it. BridgeHandler's static
 * functions get the simulator as user data, so bridge calls and WebSocket sessions share router_
 * and data_. The socket watches hang on GLib's default main context, so nothing is accepted until
 * that loop runs.
 */
#include "simulator.h"

#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

#include "account_procedures.h"
#include "calendar_procedures.h"
#include "dashboard_procedures.h"
#include "feedback_procedures.h"
#include "help_procedures.h"
#include "invoice_procedures.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/serializer.h"
#include "mensalo/wamp/wampcra.h"
#include "mensalo/wamp/websocket_router_link.h"
#include "news_procedures.h"
#include "registration_procedures.h"
#include "src/config/endpoints.h"

namespace mensalo::simulator {

namespace {

using wamp::LocalRouter;
using Reply = std::shared_ptr<LocalRouter::Reply>;

// Whatever follows the first "-" is cut off; without one, find gives npos and substr keeps the
// whole text. "2.10.3-beta" becomes {2, 10, 3}, and an empty version becomes an empty list.
std::vector<int> versionParts(const std::string& version) {
  std::vector<int> parts;
  std::stringstream in(version.substr(0, version.find('-')));
  std::string part;
  while (std::getline(in, part, '.')) {
    try {
      parts.push_back(std::stoi(part));
    } catch (...) {
      // std::stoi throws on a part without leading digits or one too large for int. Counting it as
      // 0 keeps the later parts in their places: "1.x.4" becomes {1, 0, 4}.
      parts.push_back(0);
    }
  }
  return parts;
}

// Vectors compare part by part as numbers, so "1.9" is older than "1.10", which a comparison of
// the texts would get wrong. When one list is the start of the other, the shorter is older: "1.2"
// comes before "1.2.0".
bool olderThan(const std::string& version, const std::string& minimum) {
  return versionParts(version) < versionParts(minimum);
}

// A socket listening on the loopback address of family with the system's usual backlog (GLib's
// own is 10, too few for many clients connecting at once); port 0 picks a free one. Null with the
// reason on error.
GSocket* listenLoopback(GSocketFamily family, int port, std::string* error) {
  GError* e = nullptr;
  GSocket* socket = g_socket_new(family, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &e);
  bool listening = false;
  if (socket != nullptr) {
    g_socket_set_listen_backlog(socket, SOMAXCONN);
    // acceptWaiting() accepts until the queue is empty; on a blocking socket that last accept
    // would halt the whole loop.
    g_socket_set_blocking(socket, FALSE);
    if (family == G_SOCKET_FAMILY_IPV6)
      g_socket_set_option(socket, IPPROTO_IPV6, IPV6_V6ONLY, 1, nullptr);
    GInetAddress* loopback = g_inet_address_new_loopback(family);
    GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
    // TRUE allows the address to be reused, so a restart can take a port that still has old
    // connections winding down. The && stops after a failed bind, so e is set once at most.
    listening = g_socket_bind(socket, address, TRUE, &e) && g_socket_listen(socket, &e);
    g_object_unref(address);
    g_object_unref(loopback);
  }
  // Reached both when the socket could not be made and when bind or listen failed; only in the
  // second case is there a socket to release.
  if (!listening) {
    if (error != nullptr) *error = e != nullptr ? e->message : "cannot listen";
    if (socket != nullptr) g_object_unref(socket);
    socket = nullptr;
  }
  if (e != nullptr) g_error_free(e);
  return socket;
}

// Asks the system for the port actually bound, the only way to learn it after binding port 0.
// Gives 0 if the address cannot be read.
int portOf(GSocket* socket) {
  int port = 0;
  GSocketAddress* local = g_socket_get_local_address(socket, nullptr);
  if (local != nullptr) {
    port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
    g_object_unref(local);
  }
  return port;
}

// A 204 carries no content, so body is ignored for it and callers may pass nullptr.
void respond(SoupServerMessage* msg, int status, const Json& body) {
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  if (status == 204) return;
  // The text lives only until this function returns, hence SOUP_MEMORY_COPY.
  std::string text = body.dump();
  soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY, text.data(),
                                   text.size());
}

}  // namespace

// Accepts the connections of one listening socket and hands them to the HTTP server. libsoup's
// own listener stops for good at the first failed accept, which a shortage of file descriptors
// makes of every accept while it lasts; this one waits and tries again.
struct ServiceSimulator::Listener {
  // Takes over the caller's reference to the socket, which the destructor closes and releases, and
  // starts watching at once.
  Listener(ServiceSimulator& owner, GSocket* socket) : owner(owner), socket(socket) { watch(); }
  ~Listener() {
    // There is no source while a retry is pending. Otherwise it must leave the main context here,
    // or readable() could later run with a pointer to a destroyed Listener.
    if (source != nullptr) {
      g_source_destroy(source);
      g_source_unref(source);
    }
    g_socket_close(socket, nullptr);
    g_object_unref(socket);
  }
  // The source and the retry timer hold this object's address, so it must neither be copied nor
  // moved; listeners_ keeps it behind a unique_ptr.
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  void watch() {
    // The reference returned here stays with this object and attaching adds the context's own, so
    // dropping the source takes an unref on this side as well.
    source = g_socket_create_source(socket, G_IO_IN, nullptr);
    g_source_set_callback(source, G_SOURCE_FUNC(&Listener::readable), this, nullptr);
    g_source_attach(source, nullptr);
  }
  static gboolean readable(GSocket*, GIOCondition, gpointer data) {
    return static_cast<Listener*>(data)->acceptWaiting() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }

  // False when accepting has to wait (the watch then goes, and comes back after the wait).
  bool acceptWaiting() {
    // A bounded batch per wake-up, so that a crowd of clients does not hold up the loop.
    for (int i = 0; i < 64; ++i) {
      GError* error = nullptr;
      GSocket* client = g_socket_accept(socket, nullptr, &error);
      if (client == nullptr) {
        // WOULD_BLOCK only says that the queue is empty, the normal end of a batch. Any other
        // error counts as a refusal by the system and leads to a wait.
        const bool none = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
        std::string reason = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
        if (none) return true;
        waitAndRetry(reason);
        return false;
      }
      // The first success after a refusal resets the wait, so the next shortage starts again at
      // the shortest one and is logged anew.
      if (retryMs > 0) {
        retryMs = 0;
        owner.log_("accepting connections again");
      }
      serve(client);
    }
    // The batch is used up. The watch stays, and if clients are still queued the socket is still
    // readable, so the loop comes back here after giving other sources a turn.
    return true;
  }

  // Drops the watch and sets a timer that brings it back. Only the first refusal in a row is
  // logged, so a long shortage does not flood the log.
  void waitAndRetry(const std::string& reason) {
    // The connection that was refused stays queued and the socket readable: watching it again at
    // once would spin.
    if (retryMs == 0) {
      owner.log_("cannot accept connections (" + reason + "); trying again for as long as it lasts");
    }
    // Doubles up to the limit: 50, 100, 200, 400, 800, then 1000 ms (min of 1600 and 1000) for as
    // long as accepting fails.
    retryMs = retryMs == 0 ? 50 : std::min(retryMs * 2, kMaxAcceptRetryMs);
    g_source_unref(source);  // GLib drops the attached source once the callback has returned
    // Tells the destructor that there is nothing to destroy until watch() sets a new source.
    source = nullptr;
    retry.start(retryMs, [this]() { watch(); });
  }

  // Takes over the reference to client. The connection and the server hold references of their
  // own, so those taken here are all given back at the end.
  void serve(GSocket* client) {
    // Small WAMP frames go out at once: without this, an EVENT written right after a RESULT
    // waits for the client's delayed acknowledgement.
    g_socket_set_option(client, IPPROTO_TCP, TCP_NODELAY, 1, nullptr);
    GSocketConnection* connection = g_socket_connection_factory_create_connection(client);
    GSocketAddress* local = g_socket_get_local_address(client, nullptr);
    GSocketAddress* remote = g_socket_get_remote_address(client, nullptr);
    soup_server_accept_iostream(owner.server_, G_IO_STREAM(connection), local, remote, nullptr);
    if (remote != nullptr) g_object_unref(remote);
    if (local != nullptr) g_object_unref(local);
    g_object_unref(connection);
    g_object_unref(client);
  }

  // Used for the log and the server; the simulator's destructor clears the listeners before it
  // releases the server.
  ServiceSimulator& owner;
  GSocket* socket;
  // Null exactly while a retry is pending.
  GSource* source = nullptr;
  Timer retry;
  // 0 while accepting works, otherwise the length of the current wait.
  std::int64_t retryMs = 0;
};

// Public procedures over HTTP: the path names the procedure, the query carries token, realm and
// keyword arguments. Only procedures named "<prefix>.public.*" are reachable without a session.
struct BridgeHandler {
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer data) {
    // The checks run from the outside in: method, stall, token, realm, prefix, arguments. The
    // first that fails decides the status, so a wrong token gives 401 even when the realm is wrong
    // too.
    auto* self = static_cast<ServiceSimulator*>(data);
    std::string p = path;
    if (p == "/wamp" || p == "/wamp/") {
      // The WebSocket handshake goes on to the WebSocket handler.
      if (soup_message_headers_header_contains(soup_server_message_get_request_headers(msg),
                                               "Upgrade", "websocket")) {
        return;
      }
      respond(msg, 400, Json{{"userMessage", "WebSocket or procedure path expected"}});
      return;
    }
    // The method is a C string; comparing it with a std::string compares the text, not the
    // pointers.
    if (soup_server_message_get_method(msg) != std::string(SOUP_METHOD_GET)) {
      respond(msg, 405, Json{{"userMessage", "GET only"}});
      return;
    }
    // Slashes become dots, so both spellings work: /wamp/a/public/check and /wamp/a.public.check
    // each name a.public.check.
    std::string procedure = p.substr(std::string("/wamp/").size());
    for (char& c : procedure) {
      if (c == '/') c = '.';
    }
    std::string token, realm, kwargsText = "{}";
    if (const char* query = g_uri_get_query(soup_server_message_get_uri(msg))) {
      // The result is null for a query that cannot be parsed. Token and realm then stay empty, as
      // if they had not been sent.
      GHashTable* params = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_NONE, nullptr);
      if (params != nullptr) {
        // Copies the value, since the table and its strings are freed below. A missing key gives
        // an empty text.
        auto value = [&](const char* key) {
          auto* v = static_cast<const char*>(g_hash_table_lookup(params, key));
          return v != nullptr ? std::string(v) : std::string();
        };
        token = value("token");
        realm = value("realm");
        // A missing argumentsKeywords keeps "{}" and means a call without arguments; one that is
        // present but empty replaces it and goes to the parser as it is.
        if (g_hash_table_contains(params, "argumentsKeywords"))
          kwargsText = value("argumentsKeywords");
        g_hash_table_unref(params);
      }
    }
    // Comes before the token check, so a stalled bridge holds a GET whatever its token, realm or
    // procedure. WebSocket handshakes have already gone past.
    if (self->bridgeStalled_) {
      self->hold(msg);
      return;
    }
    if (token != self->bridgeToken_) {
      respond(msg, 401, Json{{"userMessage", "invalid token"}});
      return;
    }
    if (realm != self->router_->realm()) {
      respond(msg, 404, Json{{"userMessage", "no such realm"}});
      return;
    }
    // rfind with position 0 looks only at the start, so this is a "starts with" test. Having
    // ".public." elsewhere in the name is not enough.
    if (procedure.rfind(ServiceSimulator::topic("public."), 0) != 0) {
      respond(msg, 403, Json{{"userMessage", "not a public procedure"}});
      return;
    }
    // A list or a number can be valid JSON too, but keyword arguments have to be a map.
    Json kwargs = wamp::parseBoundedJson(kwargsText);
    if (!kwargs.is_object()) {
      respond(msg, 400, Json{{"userMessage", "argumentsKeywords must be a JSON map"}});
      return;
    }
    // The reply may come after this function has returned. Pausing keeps libsoup from answering
    // early, and the extra reference keeps msg alive until the callback, which has to undo both on
    // each path.
    soup_server_message_pause(msg);
    g_object_ref(msg);
    self->router_->callAnonymous(procedure, Json::array(), kwargs, [msg](const Json& reply) {
      // reply is a raw WAMP message. A RESULT is [type, request, details, arguments, keywords],
      // with the last two optional, hence the size checks before reading 3 and 4.
      if (reply[0] == wamp::kResult) {
        const Json args = reply.size() > 3 && reply[3].is_array() ? reply[3] : Json::array();
        const Json kw = reply.size() > 4 && reply[4].is_object() ? reply[4] : Json::object();
        // HTTP carries one body, so the first positional argument wins, then the keywords. A
        // procedure answering [{"version": "2.1"}] yields the bare map, and one answering nothing
        // yields 204.
        if (!args.empty()) {
          respond(msg, 200, args[0]);
        } else if (!kw.empty()) {
          respond(msg, 200, kw);
        } else {
          respond(msg, 204, nullptr);
        }
      } else {
        // An ERROR is [type, request type, request, details, uri, arguments, keywords], so the URI
        // is at 4 and the keywords at 6. The URI joins the keywords as "error": an unknown
        // customer gives 400 with userMessage and error side by side.
        std::string uri = reply[4].get<std::string>();
        Json body = reply.size() > 6 && reply[6].is_object() ? reply[6] : Json::object();
        body["error"] = uri;
        int status = uri == "wamp.error.no_such_procedure"                     ? 404
                     : uri == ServiceSimulator::topic("error.update.required") ? 426
                                                                               : 400;
        respond(msg, status, body);
      }
      // Lets libsoup send the response set above; the reference taken before the call goes last.
      soup_server_message_unpause(msg);
      g_object_unref(msg);
    });
  }

  static void serviceModal(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                           gpointer data) {
    auto* self = static_cast<ServiceSimulator*>(data);
    // Counted before the stall and the status are looked at, so requests that are held or answered
    // with an error count as well.
    ++self->serviceModalRequests_;
    if (self->serviceModalStalled_) {
      self->hold(msg);
      return;
    }
    soup_server_message_set_status(msg, static_cast<guint>(self->serviceModalStatus_), nullptr);
    if (self->serviceModalStatus_ != 200) return;
    const std::string& text = self->data_.serviceModalYaml;
    soup_server_message_set_response(msg, "application/yaml", SOUP_MEMORY_COPY, text.data(),
                                     text.size());
  }

  // The test switches; loopback only, like the whole server, and only when enabled.
  static void control(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query,
                      gpointer data) {
    auto* self = static_cast<ServiceSimulator*>(data);
    // The handler is installed whether or not the switches are enabled, so the flag is tested for
    // each request and can change while the server runs.
    if (!self->controlEnabled_) {
      respond(msg, 404, Json{{"userMessage", "control switches are off"}});
      return;
    }
    if (soup_server_message_get_method(msg) != std::string(SOUP_METHOD_POST)) {
      respond(msg, 405, Json{{"userMessage", "POST only"}});
      return;
    }
    // Tells a missing parameter (nullopt) from one given with an empty value.
    auto param = [&](const char* key) -> std::optional<std::string> {
      if (query == nullptr) return std::nullopt;
      auto* v = static_cast<const char*>(g_hash_table_lookup(query, key));
      return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
    };
    // False only for a word other than true or false, and target is then untouched. A missing
    // parameter is fine and leaves the switch as it was.
    auto flag = [&](const char* key, bool& target) {
      if (auto v = param(key)) {
        if (*v != "true" && *v != "false") return false;
        target = *v == "true";
      }
      return true;
    };
    SoupMessageBody* requestBody = soup_server_message_get_request_body(msg);
    GBytes* bytes = soup_message_body_flatten(requestBody);
    gsize size = 0;
    const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // Built with the explicit size, so zero bytes in the body survive. An empty body may come with
    // a null pointer, which must not reach std::string.
    std::string body(raw != nullptr ? raw : "", size);
    g_bytes_unref(bytes);

    const std::string p = path;
    if (p == "/control/service-modal") {
      if (auto status = param("status")) {
        // Stays 0 when the text is no number, so the range check below turns that away too.
        int value = 0;
        try {
          value = std::stoi(*status);
        } catch (...) {
        }
        if (value < 100 || value > 599) {
          respond(msg, 400, Json{{"userMessage", "status must be an HTTP status"}});
          return;
        }
        self->serviceModalStatus_ = value;
      }
      if (!flag("stalled", self->serviceModalStalled_)) {
        respond(msg, 400, Json{{"userMessage", "stalled must be true or false"}});
        return;
      }
      if (!body.empty()) self->data_.serviceModalYaml = body;
      respond(msg, 204, nullptr);
    } else if (p == "/control/version-check") {
      Json value = wamp::parseBoundedJson(body);
      if (!value.is_object()) {
        respond(msg, 400, Json{{"userMessage", "a JSON map is expected"}});
        return;
      }
      // Replaces the whole map rather than merging: leave out minimumVersion and
      // public.check.endpoint falls back to "0".
      self->data_.versionCheck = std::move(value);
      respond(msg, 204, nullptr);
    } else if (p == "/control/bridge") {
      // Switching the stall off only affects later requests; those already in held_ stay
      // unanswered.
      if (!flag("stalled", self->bridgeStalled_)) {
        respond(msg, 400, Json{{"userMessage", "stalled must be true or false"}});
        return;
      }
      respond(msg, 204, nullptr);
    } else if (auto feature = self->controls_.find(p.substr(std::string("/control/").size()));
               p.rfind("/control/", 0) == 0 && feature != self->controls_.end()) {
      // Features get plain C++ types instead of the GLib table. The built-in names are compared
      // first, so a feature registered as "bridge" would never be reached.
      std::map<std::string, std::string> parameters;
      if (query != nullptr) {
        GHashTableIter it;
        gpointer key, value;
        g_hash_table_iter_init(&it, query);
        while (g_hash_table_iter_next(&it, &key, &value))
          parameters[static_cast<const char*>(key)] = static_cast<const char*>(value);
      }
      std::string reason;
      int status = feature->second(parameters, body, reason);
      respond(msg, status, status == 204 ? Json(nullptr) : Json{{"userMessage", reason}});
    } else {
      respond(msg, 404, Json{{"userMessage", "no such switch"}});
    }
  }

  // Called once the handshake is done; from here the router speaks WAMP on the connection itself.
  static void webSocket(SoupServer*, SoupServerMessage*, const char*,
                        SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<ServiceSimulator*>(data);
    wamp::serveRouterOnWebSocket(self->router_, connection);
  }
};

ServiceSimulator::ServiceSimulator(SimulatorData data, std::string bridgeToken)
    : data_(std::move(data)),
      bridgeToken_(std::move(bridgeToken)),
      router_(std::make_shared<LocalRouter>(endpoints::kRealm)) {
  // setLog() passes the function on to router_, so the router has to exist by now.
  setLog([](const std::string& line) {
    std::fprintf(stderr, "service_simulator: %s\n", line.c_str());
  });
  router_->setOpeningTimeLimit(kOpeningTimeLimitMs);
  // The backend answers UNSUBSCRIBE in its own form; the application's serializer reads it.
  router_->setUnsubscribedWithMinusOne(true);
  router_->setArgumentTypeMessage("Eine Angabe hat nicht den erwarteten Typ.");
  for (const auto& c : data_.customers) {
    // WAMP-CRA clients derive the key themselves from the salt, iterations and key length, so the
    // 1000 and 32 given to deriveKey must equal those stored with the principal. Change them
    // together or logins fail.
    router_->addPrincipal({c.customerNumber, wamp::deriveKey(c.password, c.salt, 1000, 32), c.role,
                           c.salt, 1000, 32});
  }
  registerProcedures();
}

// The order matters: listeners go first because their callbacks use server_, then the server, then
// the references to held requests. server_ is null if listen() was never called.
ServiceSimulator::~ServiceSimulator() {
  listeners_.clear();
  if (server_ != nullptr) {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  for (SoupServerMessage* msg : held_)
    g_object_unref(msg);
}

// Pauses the request without ever resuming it, so the client waits on an open connection. The
// reference is given back in the destructor.
void ServiceSimulator::hold(SoupServerMessage* msg) {
  soup_server_message_pause(msg);
  g_object_ref(msg);
  held_.push_back(msg);
}

// A second handler under the same name replaces the first.
void ServiceSimulator::addControl(const std::string& name, ControlSwitch handler) {
  controls_[name] = std::move(handler);
}

// topic("public.") with the trailing dot gives the prefix that the bridge tests for.
std::string ServiceSimulator::topic(const std::string& name) {
  return std::string(endpoints::kRealm) + "." + name;
}

// The session's authid is the customer number. The pointer leads into data_.customers, so use it
// at once and do not keep it across changes to that list. Null when nobody matches.
const Customer* ServiceSimulator::customerBySession(const std::string& authid) const {
  for (const auto& c : data_.customers) {
    if (c.customerNumber == authid) return &c;
  }
  return nullptr;
}

// The handlers capture this, so a router kept through router() must not be called after the
// simulator is gone. They read data_ at call time, which is why the setters and /control/ switches
// take effect without registering anything again.
void ServiceSimulator::registerProcedures() {
  router_->registerProcedure(topic("get.caller.client"), [this](const auto& call, Reply reply) {
    // A caller who is not in the customer list gets an empty map, not an error.
    const Customer* c = customerBySession(call.authid);
    reply->result(Json::array({c != nullptr ? c->client : Json::object()}));
  });
  router_->registerProcedure(
      topic("get.caller.company.data"), [this](const auto& call, Reply reply) {
        const Customer* c = customerBySession(call.authid);
        reply->result(Json::array({c != nullptr ? c->companyData : Json::object()}));
      });
  router_->registerProcedure(topic("get.caller.change.contract"), [this](const auto&, Reply reply) {
    // Unlike its neighbours, this one answers in the keywords and leaves the arguments empty.
    reply->result(Json::array(), data_.changeContract);
  });
  router_->registerProcedure(
      topic("get.caller.upgrade.client.groups"),
      [this](const auto& call, Reply reply) {
        const auto& asked = data_.upgradeClientGroupsFor;
        const bool offered = std::find(asked.begin(), asked.end(), call.authid) != asked.end();
        reply->result(offered ? data_.upgradeClientGroups : Json::array());
      });
  router_->registerProcedure(topic("public.check.endpoint"), [this](const auto& call, Reply reply) {
    // With minimumVersion "2.0.0", version "1.9.5" gives {1, 9, 5} < {2, 0, 0} and so the update
    // error, which the bridge turns into 426. A missing version is an empty list and older than
    // even the default "0".
    std::string version = call.kwargs.value("version", "");
    std::string minimum = data_.versionCheck.value("minimumVersion", "0");
    if (olderThan(version, minimum)) {
      reply->error(topic("error.update.required"), Json::array(),
                   data_.versionCheck.value("update", Json::object()));
      return;
    }
    reply->result(Json::array(
        {Json{{"identifier", call.kwargs.value("identifier", "")}, {"version", version}}}));
  });
  router_->registerProcedure(
      topic("public.send.password.forgotten"), [this](const auto& call, Reply reply) {
        const Customer* c = customerBySession(call.kwargs.value("number", ""));
        // A customer without an e-mail address gets the same answer as an unknown number.
        if (c == nullptr || c->email.empty()) {
          reply->error(topic("error.unknown.customer"), Json::array(),
                       Json{{"userMessage", "Unbekannte Kundennummer."}});
          return;
        }
        // Nothing is sent; the line is only recorded for sentMails().
        mails_.push_back(c->email + ": password forgotten");
        reply->result(Json::array({true}));
      });
  router_->registerProcedure(topic("public.send.customer.number.forgotten"),
                             [this](const auto& call, Reply reply) {
                               std::string email = call.kwargs.value("email", "");
                               for (const auto& c : data_.customers) {
                                 // Customers without an address hold an empty text, which an empty
                                 // request would match, hence the first test. The comparison is
                                 // exact, and the first match ends the search.
                                 if (!email.empty() && c.email == email) {
                                   mails_.push_back(email + ": customer number forgotten");
                                   reply->result(Json::array({true}));
                                   return;
                                 }
                               }
                               reply->error(topic("error.unknown.email"), Json::array(),
                                            Json{{"userMessage", "Unbekannte E-Mail-Adresse."}});
                             });
  // Features given the simulator itself can also add /control/ switches and read their files from
  // dataDir(); the account and registration features get the router instead.
  registerAccountProcedures(router_, data_.customers);
  registerDashboardProcedures(*this);
  registerInvoiceProcedures(*this);
  registerFeedbackProcedures(*this);
  registerHelpProcedures(*this);
  registerNewsProcedures(*this);
  registerRegistrationProcedures(router_);
  registerCalendarProcedures(*this);
}

// Call it once per simulator, as there is one server_ and one port_. The handlers are installed
// before the sockets open, so the first client already finds them.
bool ServiceSimulator::listen(int port, std::string* error) {
  server_ = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server_, "/wamp", &BridgeHandler::handle, this, nullptr);
  const char* protocols[] = {"wamp.2.json", nullptr};
  soup_server_add_websocket_handler(server_, "/wamp", nullptr, const_cast<char**>(protocols),
                                    &BridgeHandler::webSocket, this, nullptr);
  soup_server_add_handler(server_, "/service-modal.yml", &BridgeHandler::serviceModal, this,
                          nullptr);
  soup_server_add_handler(server_, "/control", &BridgeHandler::control, this, nullptr);
  GSocket* ipv4 = listenLoopback(G_SOCKET_FAMILY_IPV4, port, error);
  if (ipv4 == nullptr) return false;
  // With port 0 the system picks the number here, say 40123, and the IPv6 socket below then asks
  // for the same 40123, so one port serves both addresses.
  port_ = portOf(ipv4);
  listeners_.push_back(std::make_unique<Listener>(*this, ipv4));
  // Also on ::1, so that "localhost" reaches it either way; a machine without IPv6 keeps IPv4.
  if (GSocket* ipv6 = listenLoopback(G_SOCKET_FAMILY_IPV6, port_, nullptr)) {
    listeners_.push_back(std::make_unique<Listener>(*this, ipv6));
  }
  return true;
}

// Kept here for the listeners and handed to the router, so both write to the same place. It must
// be callable, as the listeners call it without a check.
void ServiceSimulator::setLog(std::function<void(const std::string&)> log) {
  log_ = std::move(log);
  router_->setLog(log_);
}

}  // namespace mensalo::simulator
