#pragma once

#include <gio/gio.h>

#include <cstdint>

// A TCP relay on 127.0.0.1 that forwards to a target port until it is frozen; frozen, it reads
// and drops everything, so that the peers see a silent but open connection.
class LoopbackRelay {
 public:
  explicit LoopbackRelay(std::uint16_t targetPort);
  ~LoopbackRelay();
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  std::uint16_t port() const { return port_; }
  void freeze() { frozen_ = true; }
  bool frozen() const { return frozen_; }
  GCancellable* cancellable() const { return cancellable_; }
  std::uint16_t targetPort() const { return targetPort_; }

 private:
  static void accepted(GObject* source, GAsyncResult* result, gpointer data);
  void acceptNext();

  std::uint16_t targetPort_;
  std::uint16_t port_ = 0;
  bool frozen_ = false;
  GSocketListener* listener_ = nullptr;
  GCancellable* cancellable_ = nullptr;
};
