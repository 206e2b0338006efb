#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mensalo/wamp/local_router.h"
#include "simulator_data.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace mensalo::simulator {

// The local service: the router on ws://localhost:<port>/wamp, the public bridge on plain GET
// requests below /wamp/, and /service-modal.yml. Tests switch the notice file, the version check
// and stalls with the setters, or, once enableControl is on, with POST requests below /control/:
//   /control/service-modal  body: the file's new text (kept when empty); query: status=N,
//                           stalled=true|false
//   /control/version-check  body: the JSON map of version_check.json
//   /control/bridge         query: stalled=true|false
class ServiceSimulator {
 public:
  explicit ServiceSimulator(SimulatorData data, std::string bridgeToken = "kemfro");
  ~ServiceSimulator();
  ServiceSimulator(const ServiceSimulator&) = delete;
  ServiceSimulator& operator=(const ServiceSimulator&) = delete;

  // Listens on the loopback addresses; port 0 picks a free one. False with the reason on error.
  // It goes on accepting through a shortage of file descriptors: it waits and tries again.
  bool listen(int port, std::string* error);
  // A WebSocket whose session is not open this long after it came is closed.
  static constexpr std::int64_t kOpeningTimeLimitMs = 5000;
  // Longest wait before accepting is tried again after the system refused.
  static constexpr std::int64_t kMaxAcceptRetryMs = 1000;
  // Where the simulator says what went wrong with a connection; standard error by default.
  void setLog(std::function<void(const std::string& line)> log);
  int port() const { return port_; }
  const std::shared_ptr<wamp::LocalRouter>& router() const { return router_; }
  // The procedure prefix, equal to the realm.
  static std::string topic(const std::string& name);
  // Mails the forgotten-credentials procedures would have sent: recipient and subject.
  const std::vector<std::string>& sentMails() const { return mails_; }

  void setServiceModalYaml(std::string text) { data_.serviceModalYaml = std::move(text); }
  const std::string& serviceModalYaml() const { return data_.serviceModalYaml; }
  // The status the notice file is answered with; any but 200 comes without the file.
  void setServiceModalStatus(int status) { serviceModalStatus_ = status; }
  // A stalled notice file or bridge takes requests and never answers them.
  void setServiceModalStalled(bool stalled) { serviceModalStalled_ = stalled; }
  void setBridgeStalled(bool stalled) { bridgeStalled_ = stalled; }
  // minimumVersion and the update notice of public.check.endpoint.
  void setVersionCheck(Json versionCheck) { data_.versionCheck = std::move(versionCheck); }
  const Json& versionCheck() const { return data_.versionCheck; }
  int serviceModalRequests() const { return serviceModalRequests_; }
  // Serves the /control/ switches (off by default; the program turns them on with --control).
  void enableControl(bool enabled) { controlEnabled_ = enabled; }

  // A feature's switch at /control/<name>: it gets the query parameters and the body and answers
  // the HTTP status (204 when taken), with the reason in `reason` for any other.
  using ControlSwitch = std::function<int(const std::map<std::string, std::string>& query,
                                          const std::string& body, std::string& reason)>;
  void addControl(const std::string& name, ControlSwitch handler);
  // The demo data's folder and customers, for the features' procedures.
  const std::string& dataDir() const { return data_.dir; }
  std::vector<Customer>& customers() { return data_.customers; }

 private:
  void registerProcedures();
  const Customer* customerBySession(const std::string& authid) const;

  struct Listener;

  SimulatorData data_;
  std::function<void(const std::string&)> log_;
  std::vector<std::unique_ptr<Listener>> listeners_;
  std::string bridgeToken_;
  std::shared_ptr<wamp::LocalRouter> router_;
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::vector<std::string> mails_;
  int serviceModalStatus_ = 200;
  bool serviceModalStalled_ = false;
  bool bridgeStalled_ = false;
  bool controlEnabled_ = false;
  std::map<std::string, ControlSwitch> controls_;
  int serviceModalRequests_ = 0;
  // Requests held by a stall, released with the server.
  std::vector<SoupServerMessage*> held_;

  void hold(SoupServerMessage* msg);

  friend struct BridgeHandler;
};

}  // namespace mensalo::simulator
