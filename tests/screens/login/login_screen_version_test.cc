/*
 * Checks how the login screen follows its version check: a loader while the first one runs, cards
 * after a success, and a version card after an update notice or a failure. Tests either set
 * versionAnswer before start(), or set holdVersion and release the answer later with
 * answerVersion(); the size of versionCalls tells whether a further check was sent. The last test
 * instead sends the request through the real service to a local server that stays silent, in order
 * to reach the timeout.
 */
#include <libsoup/soup.h>

#include "mensalo/embedding/channel_names.h"
#include "src/services/public_data_service.h"
#include "src/widgets/circular_progress_indicator.h"
#include "src/widgets/widget_theme.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/screens/login/login_screen_fixture.h"
#include "tests/support/fake_channels.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

// Gets the expected German text from PublicDataService itself, so the tests fix the error code and
// not the wording. The temporary localizations object lives until the call has returned, which
// keeps the raw pointer from get() valid.
std::string socketText(int code) {
  return PublicDataService::getSocketErrorMessage(lookupAppLocalizations("de").get(), code);
}

// The first circular progress indicator below the widget.
CircularProgressIndicator* indicatorIn(GtkWidget* widget) {
  // Null is accepted, so the result of find() can be passed in unchecked.
  if (widget == nullptr) return nullptr;
  // Glib::wrap() gives the C++ object of the C widget, and the cast tells whether it is the
  // indicator. If it isn't, the search goes on into its children, depth first.
  if (auto* found = dynamic_cast<CircularProgressIndicator*>(Glib::wrap(widget))) return found;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  CircularProgressIndicator* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l != nullptr && found == nullptr; l = l->next)
    found = indicatorIn(GTK_WIDGET(l->data));
  // Frees just the list; the child widgets still belong to the container.
  g_list_free(children);
  return found;
}

class LoginScreenVersion : public LoginScreenFixture {};

TEST_F(LoginScreenVersion, ShowsTheLoaderWhileTheFirstCheckRuns) {
  holdVersion = true;
  start();
  ASSERT_NE(screen(), nullptr);
  EXPECT_TRUE(screen()->checkingVersion());
  EXPECT_TRUE(shown("login_version_loader"));
  EXPECT_TRUE(textShown("Prüfe Version"));
  // An indeterminate circular indicator of 36 in the primary colour, painted by the program: the
  // toolkit's spinner would load the icon theme for the first frame.
  auto* indicator = indicatorIn(find("login_version_loader"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->determinate());
  EXPECT_EQ(indicator->color(), WidgetTheme::current().colorScheme.primary);
  EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(indicator->gobj())), 36);
  EXPECT_FALSE(WidgetTester::writePng(root(), "login_screen_version_loader").empty());
  EXPECT_FALSE(shown("login_add_user_card"));
  // The footer stands in every state of the check.
  EXPECT_TRUE(shown("login_footer_buttons"));
  ASSERT_EQ(versionCalls.size(), 1u);
  EXPECT_EQ(versionCalls[0]["identifier"], "app-mensalo");
  EXPECT_EQ(versionCalls[0]["version"], "1.0.0");

  // The same screen now has to swap the loader for the cards, without a new start().
  answerVersion(Json{{"success", true}});
  EXPECT_FALSE(shown("login_version_loader"));
  EXPECT_TRUE(shown("login_add_user_card"));
  EXPECT_TRUE(textShown("Benutzer hinzufügen"));
  EXPECT_TRUE(textShown("Login mit Kundennummer und Passwort"));
}

struct AnswerCase {
  const char* name;
  Json answer;
  bool cards;                      // profile or add-user cards shown
  std::vector<std::string> texts;  // shown on the version card
  // Expected for failures, where asking again may help, and not for an update notice.
  bool retry;
  // Expected where the answer's body carries a linuxLink.
  bool chevron;
};

class LoginScreenAnswers : public LoginScreenFixture,
                           public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LoginScreenAnswers, ShowTheirCard) {
  const AnswerCase& c = GetParam();
  versionAnswer = c.answer;
  start();
  EXPECT_EQ(shown("login_add_user_card"), c.cards) << c.name;
  // Cards and version card exclude each other, so one flag in the table covers both.
  EXPECT_EQ(shown("login_version_card"), !c.cards) << c.name;
  EXPECT_FALSE(shown("login_version_loader")) << c.name;
  for (const auto& text : c.texts)
    EXPECT_TRUE(textShown(text)) << c.name << ": " << text;
  EXPECT_EQ(textShown("Wiederholen"), c.retry) << c.name;
  EXPECT_EQ(shown("login_version_chevron"), c.chevron) << c.name;
  EXPECT_TRUE(shown("login_footer_buttons")) << c.name;
}

// The rows show how an answer is sorted. Success leads to the cards. A refusal whose body has some
// update text, even just a version, is a notice. A refusal without such text is a failure, shown
// with the text for its error-code, or for 0 when it has none.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginScreenAnswers,
    ::testing::Values(
        AnswerCase{"up to date", Json{{"success", true}}, true, {}, false, false},
        AnswerCase{"update needed",
                   Json{{"success", false},
                        {"body",
                         {{"title", "Neue Version"},
                          {"message", "Bitte aktualisieren"},
                          {"version", "2.0.0"}}}},
                   false,
                   {"Neue Version", "Version: 2.0.0", "Bitte aktualisieren"},
                   false,
                   false},
        AnswerCase{"update with link",
                   Json{{"success", false},
                        {"body", {{"version", "2.1.0"}, {"linuxLink", "https://x.example/u"}}}},
                   false,
                   {"Version: 2.1.0"},
                   false,
                   true},
        AnswerCase{"refused",
                   Json{{"success", false}, {"error-code", 111}},
                   false,
                   {socketText(111)},
                   true,
                   false},
        AnswerCase{"failure without a code",
                   Json{{"success", false}},
                   false,
                   {socketText(0)},
                   true,
                   false},
        // A body without any update text is a failure, not a notice.
        AnswerCase{"empty notice",
                   Json{{"success", false}, {"body", {{"title", ""}}}},
                   false,
                   {socketText(0)},
                   true,
                   false}),
    [](const auto& info) {
      // GoogleTest allows letters, digits and underscores in a name, so "up to date" becomes
      // "up_to_date". The cast to unsigned char is needed because isalnum() is undefined for
      // negative char values.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(LoginScreenVersion, RetryChecksAgainAndShowsTheProfilesOnSuccess) {
  settings->users.push_back(profile(kCustomer, std::nullopt));
  holdVersion = true;
  start();
  answerVersion(Json{{"success", false}, {"error-code", 111}});
  EXPECT_TRUE(textShown(socketText(111)));
  EXPECT_TRUE(profileTitles().empty());

  click(find("login_version_retry"));
  // One call comes from start() and one from the retry. The second answer is held back as well, so
  // the loader can be seen.
  EXPECT_EQ(versionCalls.size(), 2u);
  EXPECT_TRUE(shown("login_version_loader"));
  EXPECT_FALSE(shown("login_version_card"));

  // A second retry while the check runs asks nothing more (the loader has no retry button;
  // the check itself refuses).
  screen()->checkVersion();
  // Even the forced form is refused while a check is pending, so the count stays at 2.
  screen()->checkVersion(true);
  run();
  EXPECT_EQ(versionCalls.size(), 2u);

  answerVersion(Json{{"success", true}});
  EXPECT_EQ(profileTitles(), (std::vector<std::string>{"4711 "}));

  // After a success an unforced check does nothing.
  screen()->checkVersion();
  run();
  EXPECT_EQ(versionCalls.size(), 2u);
}

TEST_F(LoginScreenVersion, EnvironmentChangeChecksAgainAndKeepsTheCards) {
  settings->users.push_back(profile(kCustomer, std::nullopt));
  start();
  ASSERT_EQ(profileTitles().size(), 1u);
  // Set after start(), so the first check has its answer already and just the one for the new
  // environment stays open.
  holdVersion = true;
  service.setMode(AppMode::test);
  run();
  EXPECT_EQ(versionCalls.size(), 2u);
  EXPECT_TRUE(screen()->checkingVersion());
  // After an earlier success the cards stay up during the new check, unlike the retry after a
  // failure, which brings the loader back.
  EXPECT_EQ(profileTitles().size(), 1u);
  EXPECT_FALSE(shown("login_version_loader"));
  // The new environment answers with a failure: the cards give way to it.
  answerVersion(Json{{"success", false}, {"error-code", 111}});
  EXPECT_TRUE(profileTitles().empty());
  EXPECT_TRUE(textShown(socketText(111)));
}

TEST_F(LoginScreenVersion, AnswerAfterTheScreenIsGoneChangesNothing) {
  holdVersion = true;
  start();
  // Leaves the page while its check is still open, so the answer below arrives with no login
  // screen to show it.
  router->go("/logout/help");
  run();
  EXPECT_EQ(screen(), nullptr);
  answerVersion(Json{{"success", true}});
  EXPECT_TRUE(textShown("Help"));
}

struct LinkCase {
  const char* link;
  // The URL expected at the launcher, or nullopt when the tap must launch nothing.
  std::optional<std::string> launched;
};

class LoginScreenUpdateLink : public LoginScreenFixture,
                              public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LoginScreenUpdateLink, OpensOnlyWebMailAndPhoneLinks) {
  test::FakeChannels channels;
  // Lets the launcher report success, so the test depends on no real browser or mail program.
  channels.onSuccess(embedding::channels::kUrlLauncher, "launch", true);
  versionAnswer =
      Json{{"success", false}, {"body", {{"version", "3.0.0"}, {"linuxLink", GetParam().link}}}};
  start();
  // The chevron is expected for refused links too: whether a link may open is settled at the tap,
  // not when the card is drawn.
  ASSERT_TRUE(shown("login_version_chevron"));
  tap(find("login_version_card"));
  auto calls = channels.callsTo(embedding::channels::kUrlLauncher, "launch");
  if (GetParam().launched) {
    ASSERT_EQ(calls.size(), 1u) << GetParam().link;
    EXPECT_EQ(calls[0].arguments["url"], *GetParam().launched);
  } else {
    EXPECT_TRUE(calls.empty()) << GetParam().link;
  }
}

// The https and mailto links have to reach the launcher unchanged. A local file, a script and an
// unknown scheme must not reach it at all.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginScreenUpdateLink,
    ::testing::Values(LinkCase{"https://store.example/mensalo", "https://store.example/mensalo"},
                      LinkCase{"mailto:update@example.org", "mailto:update@example.org"},
                      LinkCase{"file:///etc/passwd", std::nullopt},
                      LinkCase{"javascript:alert(1)", std::nullopt},
                      LinkCase{"mensalo-update://now", std::nullopt}));

TEST_F(LoginScreenVersion, UpdateNoticeWithoutLinkDoesNotReactToTaps) {
  test::FakeChannels channels;
  versionAnswer = Json{{"success", false}, {"body", {{"message", "Bitte aktualisieren"}}}};
  start();
  tap(find("login_version_card"));
  // Without a link the tap must neither reach a platform channel nor open a dialog.
  EXPECT_TRUE(channels.calls().empty());
  EXPECT_EQ(host.openCount(), 0u);
}

// An HTTP server that takes every request and never answers it.
class SilentServer {
 public:
  // The handler gets the address of requests as its data, so the object must stay where it is
  // while the server runs.
  SilentServer() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(
        server_, "/",
        [](SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
          ++*static_cast<int*>(data);
          // A paused message sends no response until it is unpaused, which nothing here does; the
          // client is left waiting on an open connection.
          soup_server_message_pause(msg);
        },
        &requests, nullptr);
    // Port 0 lets the system pick a free one, so parallel test runs don't collide. The chosen port
    // is read back from the server's URI below.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    port = g_uri_get_port(static_cast<GUri*>(uris->data));
    // The caller owns both the list and its URIs, hence the full free.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~SilentServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  int port = 0;
  int requests = 0;

 private:
  SoupServer* server_;
};

TEST_F(LoginScreenVersion, SilentServerTimesOutAfterThirtySecondsOnTheRealBridge) {
  SilentServer server;
  // Ignores the environment the screen passes in and points the real service at the silent server,
  // while procedure and arguments go through unchanged. The lambda holds the server by reference,
  // so the server has to outlive the requests made here.
  bridge = [&server](const Environment&, const std::string& procedure, const Json& kwargs) {
    Environment local;
    local.secure = false;
    local.host = "127.0.0.1";
    local.port = server.port;
    local.realm = "mensalo";
    local.clientId = "app-login-timeout";
    return PublicDataService::getInstance(local, TechnicalIdentifiers{"mensalo"})
        ->get(procedure, kwargs);
  };
  start();
  // Only the real loop runs until the request has arrived (a loaded machine takes a while); the
  // virtual time stands still.
  ASSERT_TRUE(pumpUntil(clock, [&server] { return server.requests > 0; }));
  ASSERT_EQ(server.requests, 1);
  EXPECT_TRUE(shown("login_version_loader"));

  // Brackets the limit from both sides: the loader still stands 100 ms before it, and run(200)
  // then goes 100 ms past it. A timeout that comes too early fails the first check, one that comes
  // too late the second.
  clock.advance(PublicDataService::kRequestTimeoutMs - 100);
  WidgetTester::pump();
  EXPECT_TRUE(shown("login_version_loader"));
  run(200);
  EXPECT_FALSE(shown("login_version_loader"));
  // The timeout is shown like a failed check, with the text for code 110 and a retry button.
  EXPECT_TRUE(textShown(socketText(110)));
  EXPECT_TRUE(textShown("Wiederholen"));
}

}  // namespace
}  // namespace mensalo::testing
