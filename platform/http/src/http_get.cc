/*
 * Sends GET requests through one libsoup session and turns each outcome, good or bad, into a
 * Response. get() puts the promise, the cancellable and the timer into a shared Request; either
 * done(), called when libsoup has finished, or the timer completes the promise, and whichever
 * comes second finds it completed. After a time-out done() still runs, but only to release what
 * libsoup handed over. bodyText() is a separate, later step that works on a Response and sends
 * nothing.
 */
#include "mensalo/http/http_get.h"

#include <libsoup/soup.h>

#include <memory>

#include "mensalo/async/scheduler.h"

namespace mensalo::http {

namespace {

// The run's one HTTP client; it lives as long as the process.
SoupSession* sharedSession() {
  static SoupSession* session = soup_session_new();
  return session;
}

// A GET of the address, or null for an address libsoup cannot send to (no host, another scheme),
// which it would refuse with a critical.
SoupMessage* newGet(const std::string& url) {
  // The URI owns the strings that host and scheme point into, so it is released only after the
  // checks and the making of the message.
  GUri* uri = g_uri_parse(url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return nullptr;
  const char* host = g_uri_get_host(uri);
  const char* scheme = g_uri_get_scheme(uri);
  const bool sendable =
      host != nullptr && *host != '\0' && scheme != nullptr &&
      (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
  SoupMessage* message = sendable ? soup_message_new_from_uri(SOUP_METHOD_GET, uri) : nullptr;
  g_uri_unref(uri);
  return message;
}

// Kept alive by the shared pointer that travels through libsoup as callback data; the timer sees
// it only weakly.
struct Request {
  Promise<Response> promise;
  GCancellable* cancellable = nullptr;
  Timer timeout;

  ~Request() {
    if (cancellable != nullptr) g_object_unref(cancellable);
  }
  void finish(Response response) {
    // The first outcome stops the timer and settles the promise; a later call leaves the promise
    // as it is.
    timeout.cancel();
    if (!promise.isCompleted()) promise.setValue(std::move(response));
  }
};

Response fromError(const GError* error) {
  Response r;
  r.error = error->message;
  // An I/O error outside the four known situations is still a socket error, with code -1; a
  // refused connection gives 111. Errors of other domains, such as TLS, are plain failures.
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
  // GLib calls this function from C code, which a C++ exception must not cross. Catching here also
  // lets the releases at the end run.
  try {
    if (request->promise.isCompleted()) {
      // Abandoned after its time-out.
    } else if (body == nullptr) {
      request->finish(error != nullptr ? fromError(error) : Response{});
    } else {
      // An HTTP error status is an answer too: a 404 arrives with a body and becomes
      // Kind::answered with status 404.
      Response r;
      r.kind = Response::Kind::answered;
      SoupMessage* message = soup_session_get_async_result_message(SOUP_SESSION(source), result);
      r.status = message != nullptr ? static_cast<int>(soup_message_get_status(message)) : 0;
      if (message != nullptr) {
        GHashTable* params = nullptr;
        soup_message_headers_get_content_type(soup_message_get_response_headers(message), &params);
        if (params != nullptr) {
          // The string belongs to the table, so it is copied before the table is destroyed.
          if (auto* charset = static_cast<const char*>(g_hash_table_lookup(params, "charset")))
            r.charset = charset;
          g_hash_table_destroy(params);
        }
      }
      gsize size = 0;
      auto* bytes = static_cast<const char*>(g_bytes_get_data(body, &size));
      // The explicit size keeps zero bytes inside the body; an empty body may come as a null
      // pointer, which assign must not be given.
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
  SoupMessage* message = newGet(url);
  if (message == nullptr) {
    Response r;
    r.error = "invalid address";
    return Future<Response>::ready(std::move(r));
  }
  request->cancellable = g_cancellable_new();
  std::weak_ptr<Request> weak = request;
  // The timer is a member of the request, so a strong capture would make the request hold itself.
  request->timeout.start(timeoutMs, [weak]() {
    auto r = weak.lock();
    if (!r) return;
    Response timedOut;
    timedOut.kind = Response::Kind::socketError;
    timedOut.socketErrorCode = kTimedOutCode;
    timedOut.error = "timed out";
    // Finishing comes before cancelling, so that done() finds the promise completed and the
    // cancellation is not taken for the outcome.
    r->finish(std::move(timedOut));
    g_cancellable_cancel(r->cancellable);
  });
  auto future = request->promise.future();
  soup_session_send_and_read_async(sharedSession(), message, G_PRIORITY_DEFAULT,
                                   request->cancellable, done,
                                   new std::shared_ptr<Request>(request));
  g_object_unref(message);
  return future;
}

std::optional<std::string> bodyText(const Response& response) {
  const std::string& bytes = response.body;
  GIConv converter = response.charset ? g_iconv_open("UTF-8", response.charset->c_str())
                                      : reinterpret_cast<GIConv>(-1);
  // A charset unknown here is read as none.
  if (converter != reinterpret_cast<GIConv>(-1)) {
    gsize written = 0;
    GError* error = nullptr;
    // With no place given for the count of bytes read, a character cut off at the end of the body
    // is an error as well.
    gchar* text = g_convert_with_iconv(bytes.data(), static_cast<gssize>(bytes.size()), converter,
                                       nullptr, &written, &error);
    g_iconv_close(converter);
    if (text == nullptr) {
      g_clear_error(&error);
      return std::nullopt;
    }
    std::string out(text, written);
    g_free(text);
    return out;
  }
  // Latin-1 gives every byte the character of the same number.
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else {
      // Two UTF-8 bytes carry the upper two and the lower six bits: 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

}  // namespace mensalo::http
