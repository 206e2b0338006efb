/*
 * Runs the simulator program as a child process and steers it over HTTP. The constructor spawns it
 * and reads the port from its first output line; post() sends to that port, and the setters only
 * build a path and a body for post(). The object owns the child and the reading end of its output
 * pipe: kill() or the destructor ends and reaps the child, and the destructor closes the pipe.
 */
#include "tests/simulator/simulator_process.h"

#include <libsoup/soup.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace mensalo::test {

SimulatorProcess::SimulatorProcess(int port) {
  const std::string portText = std::to_string(port);
  const char* argv[] = {SERVICE_SIMULATOR_BINARY, "--port", portText.c_str(), "--control", nullptr};
  // The flag leaves reaping to this class. Without it GLib would take the child's exit itself, and
  // the later waitpid() would have nothing to collect.
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_, nullptr, &out_,
                                nullptr, nullptr)) {
    // Zero means that there is no child. It must never reach ::kill(), which would then signal the
    // test's own process group.
    pid_ = 0;
    return;
  }
  GIOChannel* channel = g_io_channel_unix_new(out_);
  gchar* line = nullptr;
  g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr);  // blocks until it listens
  firstLine_ = line != nullptr ? line : "";
  g_free(line);
  // This frees only the channel. The descriptor stays open, since a channel made from a descriptor
  // does not close it by default, and the destructor closes it.
  g_io_channel_unref(channel);
  auto at = firstLine_.find("localhost:");
  // Ten is the length of "localhost:", so "localhost:8123" gives 8123. Without that text port_
  // stays 0 and started() is false.
  if (at != std::string::npos) port_ = std::atoi(firstLine_.c_str() + at + 10);
}

SimulatorProcess::~SimulatorProcess() {
  if (pid_ != 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
  }
  if (out_ >= 0) close(out_);
}

void SimulatorProcess::kill() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  g_spawn_close_pid(pid_);
  // A second kill() and the destructor now leave the process id alone, which the system may have
  // given to another process. The port is kept, so started() stays true.
  pid_ = 0;
}

std::string SimulatorProcess::httpUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

// Blocks until the reply has been read. The result is 0 when there was no reply at all; a refusal
// such as 404 is a reply and comes back as it is.
int SimulatorProcess::post(const std::string& pathAndQuery, const std::string& body) {
  if (!started()) return 0;
  SoupSession* session = soup_session_new();
  const std::string url = httpUrl() + pathAndQuery;
  SoupMessage* msg = soup_message_new("POST", url.c_str());
  // libsoup gives null for an address it cannot parse, for example when pathAndQuery is malformed.
  if (msg == nullptr) {
    g_object_unref(session);
    return 0;
  }
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  soup_message_set_request_body_from_bytes(msg, "text/plain", bytes);
  g_bytes_unref(bytes);
  GError* error = nullptr;
  GBytes* reply = soup_session_send_and_read(session, msg, nullptr, &error);
  int status = reply != nullptr ? static_cast<int>(soup_message_get_status(msg)) : 0;
  if (reply != nullptr) g_bytes_unref(reply);
  g_clear_error(&error);
  g_object_unref(msg);
  g_object_unref(session);
  return status;
}

int SimulatorProcess::setServiceModal(const std::string& yaml) {
  return post("/control/service-modal", yaml);
}

int SimulatorProcess::setServiceModalStatus(int status) {
  return post("/control/service-modal?status=" + std::to_string(status), "");
}

int SimulatorProcess::setServiceModalStalled(bool stalled) {
  return post(std::string("/control/service-modal?stalled=") + (stalled ? "true" : "false"), "");
}

int SimulatorProcess::setVersionCheck(const Json& versionCheck) {
  return post("/control/version-check", versionCheck.dump());
}

int SimulatorProcess::setBridgeStalled(bool stalled) {
  return post(std::string("/control/bridge?stalled=") + (stalled ? "true" : "false"), "");
}

}  // namespace mensalo::test
