/*
 * Checks how a maintenance notice is read from a YAML file on a tenant's website and when it may
 * be shown. The earlier tests hand text straight to the parser together with a present time and a
 * platform, mostly as tables of cases for formats, platforms and dates. The later ones start a
 * small web server in the same process and let the service fetch from it, while validity and
 * timeout follow a virtual clock. A bad file, a failed fetch and a notice that does not apply are
 * expected to look alike to the caller: no notice and no error.
 */
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>

#include <date/tz.h>

#include "mensalo/async/virtual_clock.h"
#include "src/config/tenant_config.h"
#include "src/services/service_modal_service.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/support/warning_capture.h"

namespace mensalo {
namespace {

using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;

// A Berlin wall-clock reading as an instant.
TZDateTime berlin(int y, int m, int d, int h = 0, int min = 0, int s = 0, int us = 0) {
  // Builds the reading without a zone first and then lets the zone's rules turn it into an
  // instant. to_sys throws for a reading that a clock change skips or repeats; the dates used here
  // keep clear of those hours.
  auto local = date::local_days{date::year{y} / m / d} + hours{h} + minutes{min} +
               std::chrono::seconds{s} + microseconds{us};
  auto instant = berlinZone()->to_sys(date::local_time<microseconds>{local});
  return TZDateTime{instant, berlinZone()};
}

// The defaults stand for a Linux reader in normal mode, where dates count and debug notices stay
// hidden. Tests pass the present time themselves, so results do not depend on the machine's date.
std::optional<ServiceModalData> parse(const std::string& yaml, const TZDateTime& now,
                                      const std::string& platform = "linux",
                                      bool ignoreValidity = false, bool debugOnly = false) {
  return ServiceModalService::parseModalYaml(yaml, platform, ignoreValidity, debugOnly, now);
}

// Lies inside the June windows that the valid notices below carry.
const TZDateTime kJune = berlin(2025, 6, 15, 12);

TEST(ServiceModalHash, IsFnv1aOfTheUtf8Bytes) {
  EXPECT_EQ(ServiceModalService::fnv1aHash("abc"), "1a47e90b");
  // With no byte to mix in, the result is the starting value of the 32-bit hash.
  EXPECT_EQ(ServiceModalService::fnv1aHash(""), "811c9dc5");
  // Zero-padded on the left to eight digits.
  EXPECT_EQ(ServiceModalService::fnv1aHash("a").size(), 8u);
  auto notice = parse("html: abc\nvalidFrom: 2025-01-01\nvalidTo: 2025-12-31\n", kJune);
  ASSERT_TRUE(notice);
  // The same value as for "abc" above: the hash covers the HTML alone, so changed dates do not
  // change it.
  EXPECT_EQ(notice->hash, "1a47e90b");
}

TEST(ServiceModalUrl, JoinsWithExactlyOneSlash) {
  EXPECT_EQ(ServiceModalService::modalUrl("https://www.example/"),
            "https://www.example/service-modal.yml");
  EXPECT_EQ(ServiceModalService::modalUrl("  https://www.example  "),
            "https://www.example/service-modal.yml");
  // The file name is appended to an existing path. Resolving it as a relative link would replace
  // "news" instead.
  EXPECT_EQ(ServiceModalService::modalUrl("https://www.example/news"),
            "https://www.example/news/service-modal.yml");
  EXPECT_FALSE(ServiceModalService::modalUrl("   "));
  EXPECT_FALSE(ServiceModalService::modalUrl("not a url"));
}

// The repair turns each character back into one byte and reads the bytes as UTF-8: "Ã¼" is C3 BC,
// which is "ü". If either step is impossible the text is returned as it came, so correct text with
// accents survives.
TEST(ServiceModalRepair, UndoesUtf8ReadAsLatin1Only) {
  // "Grüße" whose UTF-8 bytes were once read as Latin-1.
  EXPECT_EQ(ServiceModalService::repairMojibake("GrÃ¼Ã\u009fe"), "Grüße");
  EXPECT_EQ(ServiceModalService::repairMojibake("Wartung am Montag"), "Wartung am Montag");
  // "â" beside a character above U+00FF cannot be Latin-1 bytes: unchanged.
  EXPECT_EQ(ServiceModalService::repairMojibake("pâte € 5"), "pâte € 5");
  // Latin-1 bytes that are no UTF-8: unchanged.
  EXPECT_EQ(ServiceModalService::repairMojibake("Â alone"), "Â alone");
}

TEST(ServiceModalParse, RepairsTheWholeFileAndTheHtml) {
  auto notice = parse(
      "title: Ã\u009cbung\nhtml: <p>GrÃ¼Ã\u009fe</p>\nfrom: 2025-06-01\nto: 2025-06-30\n", kJune);
  ASSERT_TRUE(notice);
  // The title was garbled as well, which shows that the repair reaches beyond the HTML.
  EXPECT_EQ(notice->title, "Übung");
  EXPECT_EQ(notice->html, "<p>Grüße</p>");
  // A "€" elsewhere spoils the whole-file repair; the HTML is still repaired on its own.
  auto mixed = parse("title: 5 €\nhtml: GrÃ¼Ã\u009fe\nfrom: 2025-06-01\nto: 2025-06-30\n", kJune);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->html, "Grüße");
  EXPECT_EQ(mixed->title, "5 €");
}

struct FormatCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters, digits
  // and underscores. The other case tables follow the same rule.
  const char* name;
  const char* yaml;
  std::optional<std::string> html;  // none: no notice
};

class ServiceModalFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ServiceModalFormat, SelectsTheExpectedNotice) {
  auto notice = parse(GetParam().yaml, kJune);
  if (!GetParam().html) {
    // The streamed text is evaluated only if the check fails, and then there is a notice to read
    // from.
    EXPECT_FALSE(notice) << notice->html;
  } else {
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->html, *GetParam().html);
  }
}

// The file may be a list, a single notice or a map whose known keys hold the entries, and the
// first entry that applies is taken. An empty list under such a key ends the search, while a value
// of another kind is passed over. Inside an entry, unreadable values fall through to the next key:
// html 42 gives way to content, and "soon" to start. Blank HTML does not fall through and leaves
// no notice. The number 1 is no readable debug value and counts as false, whereas yes and a quoted
// TRUE count as true.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceModalFormat,
    ::testing::Values(
        FormatCase{"top_level_list",
                   "- html: one\n  validFrom: 2025-06-01\n  validTo: 2025-06-30\n", "one"},
        FormatCase{"single_map_is_the_notice",
                   "html: '  <b>x</b>  '\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n",
                   "<b>x</b>"},
        FormatCase{"service_modal_key_map",
                   "serviceModal:\n  html: a\n  start: 2025-06-01\n  end: 2025-06-30\n", "a"},
        FormatCase{
            "entries_list_skips_non_maps",
            "entries:\n  - plain text\n  - html: b\n    from: 2025-06-01\n    to: 2025-06-30\n",
            "b"},
        FormatCase{"empty_list_stops_the_key_search",
                   "modals: []\nmessages:\n  - html: c\n    from: 2025-06-01\n    to: 2025-06-30\n",
                   std::nullopt},
        FormatCase{"keys_of_other_kinds_are_passed_over",
                   "modal: 5\nentries:\n  - html: d\n    from: 2025-06-01\n    to: 2025-06-30\n",
                   "d"},
        FormatCase{"plain_text_document", "just some words", std::nullopt},
        FormatCase{"invalid_yaml", "html: [unclosed\n", std::nullopt},
        FormatCase{"empty_document", "   \n", std::nullopt},
        FormatCase{"first_not_yet_valid_second_valid",
                   "- html: later\n  validFrom: 2025-07-01\n  validTo: 2025-07-31\n"
                   "- html: now\n  validFrom: 2025-06-01\n  validTo: 2025-06-30\n",
                   "now"},
        FormatCase{"blank_html_is_not_replaced_by_content",
                   "html: '   '\ncontent: filled\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n",
                   std::nullopt},
        FormatCase{"numeric_html_is_passed_over_for_content",
                   "html: 42\ncontent: text\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n", "text"},
        FormatCase{"missing_end_is_invalid", "html: e\nvalidFrom: 2025-06-01\n", std::nullopt},
        FormatCase{"start_after_end_is_invalid",
                   "html: f\nvalidFrom: 2025-06-30\nvalidTo: 2025-06-01\n", std::nullopt},
        FormatCase{"unreadable_start_key_falls_to_next",
                   "html: g\nvalidFrom: soon\nstart: 2025-06-01\nvalidTo: 2025-06-30\n", "g"},
        FormatCase{"debug_notice_hidden_from_normal",
                   "html: h\ndebug: yes\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n",
                   std::nullopt},
        FormatCase{"debug_number_is_unreadable_so_false",
                   "html: i\ndebug: 1\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n", "i"},
        FormatCase{"quoted_true_is_text_and_still_true",
                   "html: j\ndebug: 'TRUE'\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n",
                   std::nullopt},
        FormatCase{"huge_numbers_spoil_nothing",
                   "html: x\ntitle: 1e999\nid: 99999999999999999999999\nvalidFrom: 2025-06-01\n"
                   "validTo: 2025-06-30\n",
                   "x"},
        FormatCase{"quoted_html_number_stays_text",
                   "html: '42'\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n", "42"}),
    [](const auto& info) { return std::string(info.param.name); });

// A blank title is still text, so it ends the search and the headline is not used. The number 7 is
// not text, so the search goes on and finds "H".
TEST(ServiceModalParse, TitleIsTrimmedAndBlankMeansAbsent) {
  auto titled = parse("html: x\ntitle: '  Wartung  '\nfrom: 2025-06-01\nto: 2025-06-30\n", kJune);
  ASSERT_TRUE(titled);
  EXPECT_EQ(titled->title, "Wartung");
  auto blank =
      parse("html: x\ntitle: '  '\nheadline: H\nfrom: 2025-06-01\nto: 2025-06-30\n", kJune);
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank->title);
  auto numeric = parse("html: x\ntitle: 7\nheadline: H\nfrom: 2025-06-01\nto: 2025-06-30\n", kJune);
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->title, "H");
}

struct PlatformCase {
  const char* name;
  // Goes into the YAML as it stands. It is empty for an absent key and holds two lines where two
  // keys compete.
  const char* platformLine;
  const char* platform;
  bool shown;
};

class ServiceModalPlatform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(ServiceModalPlatform, MatchesAsListed) {
  std::string yaml = std::string("html: x\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n") +
                     GetParam().platformLine + "\n";
  EXPECT_EQ(parse(yaml, kJune, GetParam().platform).has_value(), GetParam().shown);
}

// A missing key, null or text without any name in it matches everywhere, but an empty list matches
// nowhere. Text is split at commas, trimmed and compared without regard to case. The names desktop
// and mobile stand for groups, and web belongs to neither example: desktop does not cover it. The
// first key present decides alone, so ios under platform hides the notice although platforms names
// linux. A null inside a list matches, while a number or a map does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceModalPlatform,
    ::testing::Values(
        PlatformCase{"desktop_text", "platform: desktop", "linux", true},
        PlatformCase{"mobile_and_web_list", "platforms: [mobile, web]", "linux", false},
        PlatformCase{"empty_text_matches_all", "platform: ''", "linux", true},
        PlatformCase{"blank_parts_match_all", "platform: ' , '", "linux", true},
        PlatformCase{"empty_list_matches_none", "platforms: []", "linux", false},
        PlatformCase{"absent_key", "", "linux", true},
        PlatformCase{"null_value", "platform: ~", "linux", true},
        PlatformCase{"first_key_counts", "platform: ios\nplatforms: linux", "linux", false},
        PlatformCase{"comma_list_with_case", "platform: ' Android , LINUX '", "linux", true},
        PlatformCase{"all", "platform: all", "ios", true},
        PlatformCase{"osx_is_macos", "platform: osx", "MacOS", true},
        PlatformCase{"win_is_windows", "platforms: [win]", "windows", true},
        PlatformCase{"mobile_on_android", "platform: mobile", "android", true},
        PlatformCase{"desktop_not_on_web", "platform: desktop", "web", false},
        PlatformCase{"null_element_matches", "platforms: [ios, ~]", "linux", true},
        PlatformCase{"number_matches_none", "platform: 5", "linux", false},
        PlatformCase{"map_matches_none", "platform: {a: b}", "linux", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
  const char* name;
  const char* window;  // the validFrom and validTo lines
  TZDateTime now;
  bool valid;
};

class ServiceModalDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(ServiceModalDates, ValidityWindow) {
  std::string yaml = std::string("html: x\n") + GetParam().window;
  EXPECT_EQ(parse(yaml, GetParam().now).has_value(), GetParam().valid);
}

// The windows differ only in how the end is written: a plain date lasts through 30 June, while an
// explicit 00:00 ends at that instant.
constexpr const char* kDateWindow = "validFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
constexpr const char* kMidnightEnd = "validFrom: 2025-06-01\nvalidTo: 2025-06-30 00:00\n";

// Both ends are inclusive to the microsecond, so the cases come in pairs on either side of a
// limit. A plain end date is valid until 23:59:59.999999 and over at the next midnight. Times
// without an offset are Berlin time: 10:00 in January is 09:00 UTC, and the present time is given
// in UTC there to show that instants are compared. The fraction .5 means 500000 microseconds. 31
// April rolls over to 1 May, so noon on 30 April is still too early.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceModalDates,
    ::testing::Values(
        DateCase{"date_end_lasts_the_whole_day", kDateWindow,
                 berlin(2025, 6, 30, 23, 59, 59, 999999), true},
        DateCase{"date_end_over_at_next_day", kDateWindow, berlin(2025, 7, 1), false},
        DateCase{"date_start_inclusive", kDateWindow, berlin(2025, 6, 1), true},
        DateCase{"before_date_start", kDateWindow, berlin(2025, 5, 31, 23, 59, 59, 999999), false},
        DateCase{"datetime_end_at_midnight_is_inclusive", kMidnightEnd, berlin(2025, 6, 30), true},
        DateCase{"datetime_end_at_midnight_ends_there", kMidnightEnd,
                 berlin(2025, 6, 30, 0, 0, 0, 1), false},
        DateCase{"offset_read_as_instant",
                 "from: '2025-06-30T10:00:00Z'\nto: '2025-06-30T12:00:00+00:00'\n",
                 berlin(2025, 6, 30, 14), true},  // 12:00 UTC is 14:00 in summer Berlin
        DateCase{"offset_past", "from: '2025-06-30T10:00:00Z'\nto: '2025-06-30 12:00+0000'\n",
                 berlin(2025, 6, 30, 14, 0, 0, 1), false},
        DateCase{"fraction_padded_to_micros", "from: 2025-06-01\nto: '2025-06-30 08:15:30.5'\n",
                 berlin(2025, 6, 30, 8, 15, 30, 500000), true},
        DateCase{"fraction_padded_past", "from: 2025-06-01\nto: '2025-06-30 08:15:30.5'\n",
                 berlin(2025, 6, 30, 8, 15, 30, 500001), false},
        DateCase{"local_time_is_berlin_in_winter", "from: 2025-01-01\nto: 2025-01-15T10:00\n",
                 TZDateTime{date::sys_days{date::year{2025} / 1 / 15} + hours{9}, utcZone()}, true},
        DateCase{"local_time_is_berlin_in_winter_past", "from: 2025-01-01\nto: 2025-01-15T10:00\n",
                 TZDateTime{date::sys_days{date::year{2025} / 1 / 15} + hours{9} + microseconds{1},
                            utcZone()},
                 false},
        DateCase{"nonexistent_date_rolls_over", "from: 2025-04-31\nto: 2025-05-03\n",
                 berlin(2025, 4, 30, 12), false},
        DateCase{"nonexistent_date_rolls_over_valid", "from: 2025-04-31\nto: 2025-05-03\n",
                 berlin(2025, 5, 1), true},
        DateCase{"unreadable_texts_are_no_date", "from: yesterday\nto: 2025-06-30\n", kJune,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ServiceModalParse, DebugModeTakesOnlyDebugNoticesAndIgnoresDates) {
  std::string yaml =
      "- html: normal\n  validFrom: 2025-06-01\n  validTo: 2025-06-30\n"
      "- html: dbg\n  debug: yes\n  validFrom: 2020-01-01\n  validTo: 2020-01-02\n"
      "- html: ios-dbg\n  debug: true\n  platform: ios\n";
  // The first entry is passed over although it is valid in June, because it is no debug notice.
  // The second is taken more than five years after its end.
  auto notice = parse(yaml, kJune, "linux", true, true);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->html, "dbg");
  // The platform still counts in debug mode.
  EXPECT_FALSE(parse("html: x\ndebug: y\nplatform: ios\n", kJune, "linux", true, true));
  // The normal mode never shows it.
  EXPECT_EQ(parse(yaml, kJune)->html, "normal");
}

// Six levels of ten aliases: 275 bytes that name a million copies of one text.
std::string aliasBomb() {
  // The file starts with a notice that would be valid by itself, so the aliases alone can be the
  // reason for turning it down.
  std::string yaml = "html: <p>x</p>\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  yaml += "a: &a [x,x,x,x,x,x,x,x,x,x]\n";
  // Each level lists the one before it ten times. The list a holds 10 texts, b stands for 100, and
  // f for 1,000,000, although the file itself stays tiny.
  for (char level = 'b'; level <= 'f'; ++level) {
    yaml += std::string(1, level) + ": &" + level + " [";
    for (int i = 0; i < 10; ++i)
      yaml += std::string(i == 0 ? "" : ",") + "*" + static_cast<char>(level - 1);
    yaml += "]\n";
  }
  return yaml;
}

TEST(ServiceModalParse, AliasesThatExpandBeyondANoticeGiveNoneAndSaySo) {
  // Has to exist before the parse whose warnings it is to record.
  test::WarningCapture capture;
  EXPECT_FALSE(parse(aliasBomb(), kJune));
  ASSERT_EQ(capture.warnings().size(), 1u);
  EXPECT_NE(capture.warnings()[0].find("maintenance notice"), std::string::npos)
      << capture.warnings()[0];
}

TEST(ServiceModalParse, AliasesWithinReasonStillWork) {
  // The anchors are defined in an entry that is skipped on Linux, yet the second entry must still
  // get its dates from them. A reader that dropped the first entry too early would lose both.
  const std::string yaml =
      "- html: first\n  platform: ios\n  validFrom: &from 2025-06-01\n  validTo: &to 2025-06-30\n"
      "- html: second\n  validFrom: *from\n  validTo: *to\n";
  test::WarningCapture capture;
  auto notice = parse(yaml, kJune);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->html, "second");
  EXPECT_TRUE(capture.warnings().empty());
}

// ---- fetching from a local web server ----

class NoticeServer {
 public:
  // The handler is registered without a path, so it receives requests for any path and a wrong one
  // is recorded as well. It is given this object's address, so the object must stay in place while
  // the server runs.
  NoticeServer() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, &NoticeServer::handle, this, nullptr);
    // Port 0 lets the system pick a free port, so tests do not collide. The number is known only
    // once the server listens, which is why it is read back from the server's addresses
    // afterwards.
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    // The caller owns both the list and the addresses in it, so both are released here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~NoticeServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The reply settings are read anew for each request, so a test can change them between two
  // fetches.
  int status = 200;
  std::string body;
  std::string contentType = "text/yaml";
  // When set, a request is recorded but left without an answer.
  bool silent = false;
  std::vector<std::string> paths;
  // The client's port of each request: the same port is the same connection.
  std::vector<int> clientPorts;

 private:
  // Runs from the main loop on the test's own thread, so the recorded lists need no lock.
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer data) {
    auto* self = static_cast<NoticeServer*>(data);
    // Recorded before the silent case is handled, so a test can tell that a request has arrived
    // even when it is not answered.
    self->paths.push_back(path);
    GSocketAddress* remote = soup_server_message_get_remote_address(msg);
    self->clientPorts.push_back(
        remote != nullptr ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(remote)) : -1);
    if (self->silent) {
      // Without the pause, returning with no status set would make libsoup finish the request with
      // an error reply, and the client would not be kept waiting.
      soup_server_message_pause(msg);
      return;
    }
    soup_server_message_set_status(msg, self->status, nullptr);
    // The bytes are copied, so the body may change while an earlier reply is still being written.
    // The length is passed along because the body may hold bytes that are not UTF-8 text.
    soup_server_message_set_response(msg, self->contentType.c_str(), SOUP_MEMORY_COPY,
                                     self->body.data(), self->body.size());
  }
  SoupServer* server_;
  int port_ = 0;
};

class ServiceModalFetch : public ::testing::Test {
 protected:
  // Sets the present time before any fetch, because validity is judged by this clock. It is the
  // same noon in June that the parser tests use.
  ServiceModalFetch() { clock.setNow(berlin(2025, 6, 15, 12).millisecondsSinceEpoch()); }
  VirtualClock clock;
  NoticeServer server;

  std::optional<ServiceModalData> fetch(const std::string& website, bool debug = false) {
    TenantConfig config;
    config.company.website = website;
    auto f = debug ? ServiceModalService::instance().fetchDebugModal(config)
                   : ServiceModalService::instance().fetchActiveModal(config);
    // The sockets are real although the clock is virtual, so the loop has to be pumped until the
    // reply has come through. A fetch that fails must also become ready, with an empty value and
    // no error.
    EXPECT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
    EXPECT_FALSE(f.hasError());
    return f.value();
  }
};

TEST_F(ServiceModalFetch, FetchesTheFileBelowTheWebsite) {
  server.body = "html: <p>Wartung</p>\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  // Tried without and with a slash at the end; both must ask for the same path.
  for (const std::string& site : {server.base(), server.base() + "/"}) {
    auto notice = fetch(site);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->html, "<p>Wartung</p>");
  }
  EXPECT_EQ(server.paths, (std::vector<std::string>{"/service-modal.yml", "/service-modal.yml"}));
}

TEST_F(ServiceModalFetch, UsesTheVirtualPresentTime) {
  server.body = "html: x\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  clock.advance(std::int64_t{20} * 24 * 3600 * 1000);  // 5 July
  EXPECT_FALSE(fetch(server.base()));
}

TEST_F(ServiceModalFetch, Latin1BodyIsReadAsLatin1) {
  // FC and DF are "ü" and "ß" in Latin-1 but no valid UTF-8, and the reply declares no charset.
  // The literal is split before the "e" because that is a hex digit too and would otherwise be
  // read as part of the escape.
  server.body =
      "html: Gr\xFC\xDF"
      "e\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  auto notice = fetch(server.base());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->html, "Grüße");
}

TEST_F(ServiceModalFetch, BodyIsReadByTheCharsetTheReplyDeclares) {
  // In windows-1252 the bytes 80, 84 and 93 are the euro sign and the two quotation marks, whereas
  // Latin-1 has control characters there. The result therefore shows that the declared charset was
  // used and not the fallback.
  server.body = "html: \x80 \x84Gr\xFC\xDF\x93\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  server.contentType = "text/yaml; charset=windows-1252";
  auto notice = fetch(server.base());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->html, "€ „Grüß“");
  // A declared charset the bytes do not fit is no text, so no notice.
  server.contentType = "text/yaml; charset=utf-8";
  EXPECT_FALSE(fetch(server.base()));
}

TEST_F(ServiceModalFetch, RetriesUseTheSameConnection) {
  server.body = "html: x\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(fetch(server.base()));
  ASSERT_EQ(server.clientPorts.size(), 3u);
  // Rules out the value for an unknown port. Three of those would be equal as well and would prove
  // nothing about the connection.
  EXPECT_NE(server.clientPorts[0], -1);
  EXPECT_EQ(server.clientPorts[1], server.clientPorts[0]);
  EXPECT_EQ(server.clientPorts[2], server.clientPorts[0]);
}

TEST_F(ServiceModalFetch, NonOkStatusGivesNone) {
  // The body would give a valid notice, so the status alone has to be the reason for having none.
  server.body = "html: x\nvalidFrom: 2025-06-01\nvalidTo: 2025-06-30\n";
  server.status = 404;
  EXPECT_FALSE(fetch(server.base()));
  server.status = 500;
  EXPECT_FALSE(fetch(server.base()));
}

TEST_F(ServiceModalFetch, FailuresGiveNone) {
  EXPECT_FALSE(fetch(""));
  EXPECT_FALSE(fetch("::::"));
  // Nothing listens on port 1.
  EXPECT_FALSE(fetch("http://127.0.0.1:1"));
}

TEST_F(ServiceModalFetch, DebugFetchIgnoresDates) {
  server.body = "html: dbg\ndebug: true\nvalidFrom: 2020-01-01\nvalidTo: 2020-01-02\n";
  // The normal fetch has two reasons to leave this notice out: it is marked as debug and it ended
  // in 2020.
  EXPECT_FALSE(fetch(server.base()));
  auto notice = fetch(server.base(), true);
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->html, "dbg");
}

TEST_F(ServiceModalFetch, SilentServerTimesOutAfterThirtySeconds) {
  server.silent = true;
  TenantConfig config;
  config.company.website = server.base();
  auto f = ServiceModalService::instance().fetchActiveModal(config);
  // Waits until the request has reached the server before moving the clock. That way the time
  // limit is tested on a request that is under way and unanswered, not on one that has yet to be
  // sent.
  ASSERT_TRUE(pumpUntil(clock, [&] { return !server.paths.empty(); }));
  // One millisecond before the limit the fetch must still be pending. The last millisecond ends
  // it, and the loop is pumped once more because the result may need further events to arrive.
  clock.advance(ServiceModalService::kFetchTimeoutMs - 1);
  EXPECT_FALSE(f.isReady());
  clock.advance(1);
  ASSERT_TRUE(pumpUntil(clock, [&] { return f.isReady(); }));
  EXPECT_FALSE(f.hasError());
  EXPECT_FALSE(f.value());
}

}  // namespace
}  // namespace mensalo
