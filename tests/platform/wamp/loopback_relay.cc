/*
 * Copies bytes between connections accepted on a loopback port and connections to a target port,
 * driven by GIO callbacks on the GLib main loop. An accepted connection waits in a Pending while
 * the outgoing one is made; then two Pipes copy, one per direction, alternating a read and a
 * write. Pipes and Pendings share ownership of the Shared block with its frozen flag and
 * cancellable, so their callbacks can still run after the relay is destroyed.
 */
#include "loopback_relay.h"

#include <memory>

namespace {

// Allocated in targetConnected and deleted by the callback that ends its chain. One operation is
// outstanding at a time, so the buffer is not refilled while a write still reads from it.
struct Pipe {
  std::shared_ptr<LoopbackRelay::Shared> relay;
  GIOStream* from;  // both ends are held so the streams outlive the copying
  GIOStream* to;
  char buffer[16384];
};

void readNext(Pipe* pipe);

void written(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pipe = static_cast<Pipe*>(data);
  GError* error = nullptr;
  gsize n = 0;
  if (!g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, &n, &error)) {
    g_error_free(error);
    g_object_unref(pipe->from);
    g_object_unref(pipe->to);
    delete pipe;
    return;
  }
  readNext(pipe);
}

void readDone(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pipe = static_cast<Pipe*>(data);
  GError* error = nullptr;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (n <= 0) {
    if (error != nullptr) g_error_free(error);
    // The end of one side closes the other, even when frozen, because this comes before the frozen
    // check. After a cancel the references are just dropped.
    if (!g_cancellable_is_cancelled(pipe->relay->cancellable)) {
      g_io_stream_close(pipe->to, nullptr, nullptr);
    }
    g_object_unref(pipe->from);
    g_object_unref(pipe->to);
    delete pipe;
    return;
  }
  // Reading on without writing drops the bytes but keeps emptying the sender's socket, so the
  // sender is not held up.
  if (pipe->relay->frozen) {
    readNext(pipe);
    return;
  }
  g_output_stream_write_all_async(g_io_stream_get_output_stream(pipe->to), pipe->buffer,
                                  static_cast<gsize>(n), G_PRIORITY_DEFAULT,
                                  pipe->relay->cancellable, written, pipe);
}

void readNext(Pipe* pipe) {
  g_input_stream_read_async(g_io_stream_get_input_stream(pipe->from), pipe->buffer,
                            sizeof pipe->buffer, G_PRIORITY_DEFAULT, pipe->relay->cancellable,
                            readDone, pipe);
}

struct Pending {
  std::shared_ptr<LoopbackRelay::Shared> relay;
  GSocketConnection* incoming;
};

void targetConnected(GObject* source, GAsyncResult* result, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  GSocketConnection* outgoing =
      g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result, nullptr);
  if (outgoing == nullptr) {
    g_object_unref(pending->incoming);
    delete pending;
    return;
  }
  // Each pipe takes its own reference to both streams, so the two held here can be released below.
  auto* up = new Pipe{pending->relay,
                      G_IO_STREAM(g_object_ref(pending->incoming)),
                      G_IO_STREAM(g_object_ref(outgoing)),
                      {}};
  auto* down = new Pipe{pending->relay,
                        G_IO_STREAM(g_object_ref(outgoing)),
                        G_IO_STREAM(g_object_ref(pending->incoming)),
                        {}};
  readNext(up);
  readNext(down);
  g_object_unref(outgoing);
  g_object_unref(pending->incoming);
  g_object_unref(source);
  delete pending;
}

}  // namespace

LoopbackRelay::LoopbackRelay(std::uint16_t targetPort) : targetPort_(targetPort) {
  shared_->cancellable = g_cancellable_new();
  shared_->targetPort = targetPort;
  listener_ = g_socket_listener_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick a free port, which effective then reports; if listening fails,
  // port_ stays 0.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* effective = nullptr;
  g_socket_listener_add_address(listener_, address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                nullptr, &effective, nullptr);
  if (effective != nullptr) {
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective));
    g_object_unref(effective);
  }
  g_object_unref(address);
  g_object_unref(loopback);
  acceptNext();
}

LoopbackRelay::~LoopbackRelay() {
  // One cancellable ends the accept, connects, reads and writes. Their callbacks run when the loop
  // is next iterated, and the pipes are freed there.
  g_cancellable_cancel(shared_->cancellable);
  g_socket_listener_close(listener_);
  g_object_unref(listener_);
}

void LoopbackRelay::acceptNext() {
  g_socket_listener_accept_async(listener_, shared_->cancellable, &LoopbackRelay::accepted, this);
}

void LoopbackRelay::accepted(GObject* source, GAsyncResult* result, gpointer data) {
  GSocketConnection* incoming =
      g_socket_listener_accept_finish(G_SOCKET_LISTENER(source), result, nullptr, nullptr);
  if (incoming == nullptr) return;  // cancelled: the relay is gone
  auto* relay = static_cast<LoopbackRelay*>(data);
  GSocketClient* client = g_socket_client_new();
  g_socket_client_connect_to_host_async(client, "127.0.0.1", relay->targetPort_,
                                        relay->shared_->cancellable, targetConnected,
                                        new Pending{relay->shared_, incoming});
  relay->acceptNext();
}
