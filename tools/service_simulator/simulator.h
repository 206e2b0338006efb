#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mensalo/wamp/local_router.h"
#include "simulator_data.h"

typedef struct _SoupServer SoupServer;

namespace mensalo::simulator {

// The local service: the router on ws://localhost:<port>/wamp, the public bridge on plain GET
// requests below /wamp/, and /service-modal.yml.
class ServiceSimulator {
 public:
  explicit ServiceSimulator(SimulatorData data, std::string bridgeToken = "kemfro");
  ~ServiceSimulator();
  ServiceSimulator(const ServiceSimulator&) = delete;
  ServiceSimulator& operator=(const ServiceSimulator&) = delete;

  // Listens on the loopback addresses; port 0 picks a free one. False with the reason on error.
  bool listen(int port, std::string* error);
  int port() const { return port_; }
  const std::shared_ptr<wamp::LocalRouter>& router() const { return router_; }
  // The procedure prefix, equal to the realm.
  static std::string topic(const std::string& name);
  // Mails the forgotten-credentials procedures would have sent: recipient and subject.
  const std::vector<std::string>& sentMails() const { return mails_; }

 private:
  void registerProcedures();
  const Customer* customerBySession(const std::string& authid) const;

  SimulatorData data_;
  std::string bridgeToken_;
  std::shared_ptr<wamp::LocalRouter> router_;
  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::vector<std::string> mails_;

  friend struct BridgeHandler;
};

}  // namespace mensalo::simulator
