#include "mensalo/http/http_get.h"

#include <libsoup/soup.h>

#include <memory>

#include "mensalo/async/scheduler.h"

namespace mensalo::http {

namespace {

struct Request {
  Promise<Response> promise;
  SoupSession* session = nullptr;
  GCancellable* cancellable = nullptr;
  Timer timeout;

  ~Request() {
    if (cancellable != nullptr) g_object_unref(cancellable);
    if (session != nullptr) g_object_unref(session);
  }
  void finish(Response response) {
    timeout.cancel();
    if (!promise.isCompleted()) promise.setValue(std::move(response));
  }
};

Response fromError(const GError* error) {
  Response r;
  r.error = error->message;
  if (error->domain == G_IO_ERROR || error->domain == G_RESOLVER_ERROR) {
    r.kind = Response::Kind::socketError;
    r.socketErrorCode = socketErrorCodeOf(error->domain, error->code);
  } else {
    r.kind = Response::Kind::failed;
  }
  return r;
}

}  // namespace

int socketErrorCodeOf(GQuark domain, int code) {
  if (domain == G_RESOLVER_ERROR) {
    // The user reads which of the four situations it is rather than "unknown".
    switch (code) {
      case G_RESOLVER_ERROR_NOT_FOUND:
        return 113;
      case G_RESOLVER_ERROR_TEMPORARY_FAILURE:
        return 101;
      default:
        return -1;
    }
  }
  if (domain != G_IO_ERROR) return -1;
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
      return 111;
    case G_IO_ERROR_HOST_UNREACHABLE:
      return 113;
    case G_IO_ERROR_NETWORK_UNREACHABLE:
      return 101;
    case G_IO_ERROR_TIMED_OUT:
      return kTimedOutCode;
    default:
      return -1;
  }
}

namespace {

void done(GObject* source, GAsyncResult* result, gpointer data) {
  // The box owns the request; it is released here whatever happened.
  std::unique_ptr<std::shared_ptr<Request>> box(static_cast<std::shared_ptr<Request>*>(data));
  auto request = *box;
  GError* error = nullptr;
  GBytes* body = soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error);
  try {
    if (request->promise.isCompleted()) {
      // Abandoned after its time-out.
    } else if (body == nullptr) {
      request->finish(error != nullptr ? fromError(error) : Response{});
    } else {
      Response r;
      r.kind = Response::Kind::answered;
      SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
      r.status = message != nullptr ? static_cast<int>(soup_message_get_status(message)) : 0;
      gsize size = 0;
      auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
      r.body.assign(bytes == nullptr ? "" : bytes, size);
      request->finish(std::move(r));
    }
  } catch (...) {
  }
  if (body != nullptr) g_bytes_unref(body);
  if (error != nullptr) g_error_free(error);
}

}  // namespace

Future<Response> get(const std::string& url, int timeoutMs) {
  auto request = std::make_shared<Request>();
  SoupMessage* message = soup_message_new(SOUP_METHOD_GET, url.c_str());
  if (message == nullptr) {
    Response r;
    r.error = "invalid address";
    return Future<Response>::ready(std::move(r));
  }
  request->session = soup_session_new();
  request->cancellable = g_cancellable_new();
  std::weak_ptr<Request> weak = request;
  request->timeout.start(timeoutMs, [weak]() {
    auto r = weak.lock();
    if (!r) return;
    Response timedOut;
    timedOut.kind = Response::Kind::socketError;
    timedOut.socketErrorCode = kTimedOutCode;
    timedOut.error = "timed out";
    r->finish(std::move(timedOut));
    g_cancellable_cancel(r->cancellable);
  });
  auto future = request->promise.future();
  soup_session_send_and_read_async(request->session, message, G_PRIORITY_DEFAULT,
                                   request->cancellable, done,
                                   new std::shared_ptr<Request>(request));
  g_object_unref(message);
  return future;
}

}  // namespace mensalo::http
