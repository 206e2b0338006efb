/*
 * Runs the public data client against an HTTP server on the loopback address and checks the
 * requests it sends and the result maps it returns. The server looks up its reply by path in
 * answers and records each request in seen. Sockets are real but time is virtual, so tests wait
 * with pumpUntil and move the time themselves with clock.advance. The tests of links, instances
 * and error texts work without the server.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include "mensalo/async/virtual_clock.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/public_data_service.h"
#include "tests/platform/wamp/pump_until.h"

namespace mensalo {
namespace {

// A local HTTP server answering each path with a scripted status and body; "/wamp/slow/..." is
// never answered.
class ScriptedServer {
 public:
  struct Answer {
    int status;
    std::string body;
  };
  ScriptedServer() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, "/", &ScriptedServer::handle, this, nullptr);
    // Port 0 lets the system choose a free port, so servers running side by side don't collide.
    // The number chosen is read back from the server's URI below. IPv4 alone is enough, as
    // localEnvironment connects to 127.0.0.1.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    // The caller owns both the list and the URIs in it, so both are released, and only after the
    // port has been read.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ScriptedServer() {
    // Closes the listening socket, which frees the port; the refused connection test depends on
    // this.
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  int port() const { return port_; }
  std::map<std::string, Answer> answers;
  std::vector<std::string> seen;  // path and query of each request

 private:
  // libsoup takes a plain C callback, so this is static and gets the object through the data
  // pointer. The object must therefore stay at its address for as long as the server runs.
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<ScriptedServer*>(data);
    GUri* uri = soup_server_message_get_uri(msg);
    const char* query = g_uri_get_query(uri);
    // The query is null when the URL has none, and then no question mark is added. It is kept in
    // its percent-encoded form, so tests can compare it character by character.
    self->seen.push_back(std::string(path) + (query ? std::string("?") + query : ""));
    if (std::string(path).rfind("/wamp/slow/", 0) == 0) {
      soup_server_message_pause(msg);
      return;
    }
    auto it = self->answers.find(path);
    if (it == self->answers.end()) {
      soup_server_message_set_status(msg, 404, nullptr);
      return;
    }
    soup_server_message_set_status(msg, it->second.status, nullptr);
    // libsoup gets its own copy of the body, so a test may overwrite the entry in answers without
    // touching a response still being sent.
    soup_server_message_set_response(msg, "application/json", SOUP_MEMORY_COPY,
                                     it->second.body.data(), it->second.body.size());
  }
  SoupServer* server_;
  int port_ = 0;
};

Environment localEnvironment(int port, const std::string& clientId = "app-test") {
  Environment e;
  e.secure = false;
  e.host = "127.0.0.1";
  e.port = port;
  e.realm = "mensalo";
  e.clientId = clientId;
  return e;
}

class PublicDataServiceTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  ScriptedServer server;
  // Needs the port, so server has to be declared before it.
  std::shared_ptr<PublicDataService> service = PublicDataService::getInstance(
      localEnvironment(server.port()), TechnicalIdentifiers{"mensalo"});

  // Waits until the reply is in and returns the result map. HTTP errors and unreadable bodies also
  // arrive as a map, with success false.
  Json request(const std::string& procedure, const Json& kwargs = Json::object()) {
    auto f = service->get(procedure, kwargs);
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    return f.value();
  }
};

TEST_F(PublicDataServiceTest, ResultMapsOfAnswers) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    Json expected;
  };
  // An empty 200 body still counts as success and gives an empty data string, while 204 gives no
  // data key at all. For error statuses the body is passed on only if it parses as JSON.
  const Case cases[] = {
      {"200 with JSON", 200, R"({"ok":1})", Json{{"success", true}, {"data", Json{{"ok", 1}}}}},
      {"200 empty", 200, "", Json{{"success", true}, {"data", ""}}},
      {"200 not JSON", 200, "<html>", Json{{"success", false}}},
      {"200 not UTF-8", 200, "\"\xff\xfe\"", Json{{"success", false}}},
      {"204", 204, "", Json{{"success", true}}},
      {"404 JSON", 404, R"({"userMessage":"x"})",
       Json{{"success", false}, {"body", Json{{"userMessage", "x"}}}}},
      {"500 not JSON", 500, "Internal error", Json{{"success", false}}},
      {"426 with update", 426, R"({"version":"2.0.0"})",
       Json{{"success", false}, {"body", Json{{"version", "2.0.0"}}}}},
  };
  for (const auto& c : cases) {
    // The dots of the procedure name become slashes: public.check.endpoint is requested as
    // public/check/endpoint. Each case overwrites the same entry.
    server.answers["/wamp/mensalo/public/check/endpoint"] = {c.status, c.body};
    EXPECT_EQ(request("public.check.endpoint"), c.expected) << c.name;
  }
}

TEST_F(PublicDataServiceTest, RequestCarriesTheQueryExactly) {
  server.answers["/wamp/mensalo/public/school/search"] = {200, "[]"};
  request("public.school.search", Json{{"search", "a b&c"}});
  ASSERT_EQ(server.seen.size(), 1u);
  // The keyword arguments travel as JSON in a single parameter. The ampersand inside the value has
  // to become %26, or it would end the parameter early.
  EXPECT_EQ(server.seen[0],
            "/wamp/mensalo/public/school/search?token=kemfro&realm=mensalo"
            "&argumentsKeywords=%7B%22search%22%3A%22a%20b%26c%22%7D");
}

TEST_F(PublicDataServiceTest, RefusedConnectionIsSocketError111) {
  // A port that was just free: nothing listens there.
  int port;
  {
    // The server lives only in this block. Its destructor gives the port back, which leaves a
    // number that was valid a moment ago.
    ScriptedServer gone;
    port = gone.port();
  }
  auto lonely =
      PublicDataService::getInstance(localEnvironment(port), TechnicalIdentifiers{"mensalo"});
  auto f = lonely->get("public.check.endpoint", Json::object());
  ASSERT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
  EXPECT_EQ(f.value(), (Json{{"success", false}, {"error-code", 111}}));
}

TEST_F(PublicDataServiceTest, UnansweredRequestTimesOutAfterThirtySeconds) {
  auto f = service->get("slow.procedure", Json::object());
  ASSERT_TRUE(pumpUntil(clock, [&] { return !server.seen.empty(); }));
  // Stopping one millisecond short and then adding the last one tests both sides of the limit.
  clock.advance(PublicDataService::kRequestTimeoutMs - 1);
  EXPECT_FALSE(f.isReady());
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
  EXPECT_EQ(f.value(), (Json{{"success", false}, {"error-code", 110}}));
}

TEST(PublicDataServiceLinks, UrlsAsBuilt) {
  Environment e;
  e.host = "api.mensalo.example";
  e.realm = "mensalo";
  e.clientId = "app-links";
  // The identifier de.mensalo becomes the path de/mensalo, while the realm goes separately into
  // the query.
  auto s = PublicDataService::getInstance(e, TechnicalIdentifiers{"de.mensalo"});
  const std::string base = "https://api.mensalo.example/wamp/de/mensalo/";
  struct Case {
    std::optional<std::string> fileName;
    bool addFileName;
    const char* procedure;
    Json kwargs;
    std::string url;
  };
  // The file name is split at its last dot: report.final.pdf gives the type pdf and the name
  // report.final. The type is sent even when addFileName is false. Without a dot, as in
  // "contract", there is no type and the name is sent empty. Null arguments are written as an
  // empty object, %7B%7D.
  const Case cases[] = {
      {std::nullopt, false, "public.list.help", Json::object(),
       base + "public/list/help?token=tok&realm=mensalo&argumentsKeywords=%7B%7D"},
      {"report.final.pdf", true, "public.get.document", Json{{"id", 1}},
       base + "public/get/document?token=tok&realm=mensalo&contentType=pdf&fileName=report.final"
              "&argumentsKeywords=%7B%22id%22%3A1%7D"},
      {"report.final.pdf", false, "public.get.document", Json::object(),
       base +
           "public/get/document?token=tok&realm=mensalo&contentType=pdf&argumentsKeywords=%7B%7D"},
      {"contract", true, "public.get.document", Json::object(),
       base + "public/get/document?token=tok&realm=mensalo&fileName=&argumentsKeywords=%7B%7D"},
      {"Vertrag März&Co.p d", true, "public.x", Json{{"name", "Jörg"}},
       base + "public/x?token=tok&realm=mensalo&contentType=p%20d&fileName=Vertrag%20M%C3%A4rz%26Co"
              "&argumentsKeywords=%7B%22name%22%3A%22J%C3%B6rg%22%7D"},
      {std::nullopt, false, "public.x", Json(nullptr),
       base + "public/x?token=tok&realm=mensalo&argumentsKeywords=%7B%7D"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s->getLink("tok", c.fileName, c.addFileName, c.procedure, c.kwargs), c.url)
        << c.fileName.value_or("<none>");
  }
  // These punctuation marks stay as they are, while a space becomes %20 rather than a plus sign
  // and a slash becomes %2F.
  EXPECT_EQ(PublicDataService::percentEncode("-_.!~*'()azAZ09 /"), "-_.!~*'()azAZ09%20%2F");
}

TEST(PublicDataServiceInstances, OnePerEndpoint) {
  Environment e;
  e.host = "h.example";
  e.realm = "mensalo";
  e.clientId = "app-a";
  auto a = PublicDataService::getInstance(e);
  EXPECT_EQ(PublicDataService::getInstance(e), a);
  EXPECT_EQ(a->token(), "kemfro");
  EXPECT_EQ(PublicDataService::endpointKey(e), "https://h.example/wamp-mensalo-app-a");
  Environment other = e;
  other.clientId = "app-b";
  EXPECT_NE(PublicDataService::getInstance(other), a);
  // Starts again from e, so that the port is the only difference; with app-b left in place the
  // client id alone would explain a new instance.
  other = e;
  other.port = 8443;
  EXPECT_NE(PublicDataService::getInstance(other), a);
}

TEST(PublicDataServiceTexts, SocketErrorMessages) {
  auto de = lookupAppLocalizations("de");
  struct Case {
    int code;
    std::string text;
  };
  // 112 lies between known codes and still gives the unknown text, so codes are matched one by one
  // and not as a range.
  for (const auto& c : {Case{101, de->service_public_data_error_message_connection_not_available()},
                        Case{110, de->service_public_data_error_message_connection_timeout()},
                        Case{111, de->service_public_data_error_message_connection_refused()},
                        Case{113, de->service_public_data_error_message_host_not_reachable()},
                        Case{112, de->service_public_data_error_message_unknown()},
                        Case{-1, de->service_public_data_error_message_unknown()}}) {
    EXPECT_EQ(PublicDataService::getSocketErrorMessage(de.get(), c.code), c.text) << c.code;
    // Without localizations the message is empty for known and unknown codes alike.
    EXPECT_EQ(PublicDataService::getSocketErrorMessage(nullptr, c.code), "") << c.code;
  }
}

}  // namespace
}  // namespace mensalo
