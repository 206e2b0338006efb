#pragma once

#include <glib.h>

#include <string>

#include "mensalo/wamp/json.h"

namespace mensalo::test {

// The simulator program in a process of its own on a loopback port (0: a free one), with its test
// switches on. Stopped (SIGTERM) when destroyed. The switches block until the simulator has taken
// them.
class SimulatorProcess {
 public:
  explicit SimulatorProcess(int port = 0);
  ~SimulatorProcess();
  // Ends it at once, as a crash would (SIGKILL), and waits for its end.
  void kill();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Whether it started and told its port; the first output line otherwise says why not.
  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  const std::string& firstLine() const { return firstLine_; }
  // The address of its HTTP side, e.g. as a tenant's web site for the notice file.
  std::string httpUrl() const;

  // Each switch answers the HTTP status of the control request (204 when taken).
  int setServiceModal(const std::string& yaml);
  int setServiceModalStatus(int status);
  int setServiceModalStalled(bool stalled);
  int setVersionCheck(const Json& versionCheck);
  int setBridgeStalled(bool stalled);
  // A control request as it is sent, for requests the switches above do not make.
  int post(const std::string& pathAndQuery, const std::string& body);

 private:
  GPid pid_ = 0;
  int out_ = -1;
  int port_ = 0;
  std::string firstLine_;
};

}  // namespace mensalo::test
