#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <memory>

// A TCP relay on 127.0.0.1 that forwards to a target port until it is frozen; frozen, it reads
// and drops everything, so that the peers see a silent but open connection.
class LoopbackRelay {
 public:
  explicit LoopbackRelay(std::uint16_t targetPort);
  ~LoopbackRelay();
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  std::uint16_t port() const { return port_; }
  void freeze() { shared_->frozen = true; }

  // What the copying callbacks need; it outlives the relay until the last of them has run.
  struct Shared {
    bool frozen = false;
    GCancellable* cancellable = nullptr;
    std::uint16_t targetPort = 0;
    ~Shared() { g_object_unref(cancellable); }
  };

 private:
  static void accepted(GObject* source, GAsyncResult* result, gpointer data);
  void acceptNext();

  std::uint16_t targetPort_;
  std::uint16_t port_ = 0;
  GSocketListener* listener_ = nullptr;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};
