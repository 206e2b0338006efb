// Round trips of a small CALL: in-process, over a loopback WebSocket to the simulator, and a bare
// libsoup WebSocket echo on the same machine as the baseline.
#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "mensalo/wamp/client.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/websocket_transport.h"
#include "simulator.h"

namespace {

using namespace mensalo;

// These rounds are run but not timed, so that costs paid only on first use stay out of the
// figures.
constexpr int kWarmUp = 200;
constexpr int kRounds = 3000;

// Drives the default main context on the calling thread until the predicate holds. The predicate
// is tested before each iteration, so a condition already met returns without blocking; otherwise
// the loop sleeps until a source is ready, so whatever makes it true must be dispatched from this
// context or wake it.
template <typename P>
void runUntil(P pred) {
  while (!pred())
    g_main_context_iteration(nullptr, TRUE);
}

struct Figures {
  double medianUs;
  double callsPerSecond;
};

// Times one operation at a time: roundTrip must return only once its reply has arrived, or the
// samples measure just the sending.
Figures measure(const std::function<void()>& roundTrip) {
  for (int i = 0; i < kWarmUp; ++i)
    roundTrip();
  std::vector<double> us;
  us.reserve(kRounds);
  gint64 start = g_get_monotonic_time();
  for (int i = 0; i < kRounds; ++i) {
    gint64 t0 = g_get_monotonic_time();
    roundTrip();
    us.push_back(static_cast<double>(g_get_monotonic_time() - t0));
  }
  double total = static_cast<double>(g_get_monotonic_time() - start) / 1e6;
  // Partial ordering is enough, as only the element at index 1500 is read; with 3000 samples that
  // is the upper of the two middle values, not their mean.
  std::nth_element(us.begin(), us.begin() + kRounds / 2, us.end());
  // The rate comes from the whole loop's wall time, clock reads included: 3000 rounds in 0.15 s
  // give 20000 per second.
  return {us[kRounds / 2], kRounds / total};
}

// Connects a client over the given transport and waits for its first session; returns null when
// the stream ends without one.
std::shared_ptr<wamp::Session> signIn(std::shared_ptr<wamp::Transport> transport,
                                      const std::string& authid, const std::string& secret) {
  // Static, so that each client outlives this call: the returned session is used long after it.
  static std::vector<std::unique_ptr<wamp::Client>> clients;
  auto auth = std::make_shared<wamp::WampCraAuthentication>(secret);
  clients.push_back(std::make_unique<wamp::Client>(
      wamp::ClientConfig{authid, "mensalo", auth, std::move(transport)}));
  struct Outcome {
    std::shared_ptr<wamp::Session> session;
    bool ended = false;
  };
  // Shared with the listeners, which stay subscribed after this function returns; a local captured
  // by reference would dangle.
  auto outcome = std::make_shared<Outcome>();
  static std::vector<Subscription> listeners;
  listeners.push_back(clients.back()->connect({}).listen(
      [outcome](const std::shared_ptr<wamp::Session>& s) { outcome->session = s; }, {},
      [outcome] { outcome->ended = true; }));
  runUntil([&] { return outcome->session || outcome->ended; });
  return outcome->session;
}

// Each timed round covers building the argument array, the call and the main-loop turns until its
// future is ready.
Figures callFigures(const std::shared_ptr<wamp::Session>& session) {
  return measure([&] {
    auto f = session->call("mensalo.bench.echo", Json::array({"ping"}));
    runUntil([&] { return f.isReady(); });
  });
}

// A bare WebSocket echo server and client on loopback.
Figures echoFigures() {
  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_add_websocket_handler(
      server, "/echo", nullptr, nullptr,
      [](SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* c, gpointer) {
        // libsoup drops its own reference once this handler returns; the extra one keeps the
        // connection open to echo later messages.
        g_object_ref(c);
        g_signal_connect(c, "message",
                         G_CALLBACK(+[](SoupWebsocketConnection* c, gint, GBytes* m, gpointer) {
                           soup_websocket_connection_send_message(c, SOUP_WEBSOCKET_DATA_TEXT, m);
                         }),
                         nullptr);
      },
      nullptr, nullptr);
  // Port 0 lets the system pick a free port, which is then read back from the server's URI.
  soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
  GSList* uris = soup_server_get_uris(server);
  int port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

  SoupSession* session = soup_session_new();
  std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/echo";
  SoupMessage* msg = soup_message_new("GET", url.c_str());
  SoupWebsocketConnection* client = nullptr;
  soup_session_websocket_connect_async(
      session, msg, nullptr, nullptr, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* s, GAsyncResult* r, gpointer d) {
        *static_cast<SoupWebsocketConnection**>(d) =
            soup_session_websocket_connect_finish(SOUP_SESSION(s), r, nullptr);
      },
      &client);
  // Server and client share this thread's main context, so this one loop both accepts the
  // connection and completes the connect.
  runUntil([&] { return client != nullptr; });
  int received = 0;
  g_signal_connect(client, "message",
                   G_CALLBACK(+[](SoupWebsocketConnection*, gint, GBytes*, gpointer d) {
                     ++*static_cast<int*>(d);
                   }),
                   &received);
  // About the size of a CALL and its RESULT.
  const char* text = R"([48,1,{},"mensalo.bench.echo",["ping"]])";
  return measure([&] {
    // The count is compared with its value before the send, so each round waits for a new echo: at
    // 7, it ends when the handler makes it 8.
    int before = received;
    soup_websocket_connection_send_text(client, text);
    runUntil([&] { return received > before; });
  });
}

}  // namespace

int main() {
  auto router = wamp::InProcessTransport::testRouter("mensalo");
  // The same handler is registered on the simulator's router below, so the two CALL figures differ
  // by the path and not by the work done.
  router->registerProcedure("mensalo.bench.echo",
                            [](const auto& c, auto reply) { reply->result(c.args); });
  auto inProcess = signIn(std::make_shared<wamp::InProcessTransport>(router), "10001",
                          wamp::InProcessTransport::kTestSecret);

  simulator::ServiceSimulator sim(simulator::loadSimulatorData(SERVICE_SIMULATOR_DATA_DIR));
  sim.router()->registerProcedure("mensalo.bench.echo",
                                  [](const auto& c, auto reply) { reply->result(c.args); });
  std::string error;
  // Listening on port 0 too: sim.port() is read for the URL only after this has succeeded.
  if (!sim.listen(0, &error)) {
    std::fprintf(stderr, "cannot start the simulator: %s\n", error.c_str());
    return 1;
  }
  auto socket = signIn(std::make_shared<wamp::WebSocketTransport>(
                           "ws://127.0.0.1:" + std::to_string(sim.port()) + "/wamp"),
                       "10001", wamp::deriveKey("Mensa-Demo-1", "demo-salt-10001", 1000, 32));
  // callFigures dereferences its session, so both sign-ins must have succeeded before measuring
  // starts.
  if (!inProcess || !socket) {
    std::fprintf(stderr, "sign-in failed\n");
    return 1;
  }
  // The three measurements run one after another, as they share the thread and its main context.
  Figures a = callFigures(inProcess);
  Figures b = callFigures(socket);
  Figures echo = echoFigures();
  std::printf("%-34s %12s %14s\n", "round trip", "median us", "per second");
  std::printf("%-34s %12.1f %14.0f\n", "WAMP CALL, in-process", a.medianUs, a.callsPerSecond);
  std::printf("%-34s %12.1f %14.0f\n", "WAMP CALL, loopback WebSocket", b.medianUs,
              b.callsPerSecond);
  std::printf("%-34s %12.1f %14.0f\n", "bare WebSocket echo (baseline)", echo.medianUs,
              echo.callsPerSecond);
  // Medians of 120 and 100 us print 1.20. The target is only printed: the exit status does not
  // depend on the ratio.
  std::printf("ratio WAMP loopback / bare echo: %.2f (target <= 1.50)\n",
              b.medianUs / echo.medianUs);
  return 0;
}
