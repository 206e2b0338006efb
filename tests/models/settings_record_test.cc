/*
 * Checks how Settings and its User profiles are read from JSON, changed in memory and written
 * back, and how a user's login status is announced and printed. Settings keeps push choices as a
 * list of trimmed usernames beside the profiles, so many tests look at how the two stay matched on
 * reading, on changing and on writing. Strict keys throw TypeError on a wrong type, whereas the
 * name and hash lists are cleaned silently. Status changes reach listeners only when the virtual
 * clock is drained.
 */
#include <gtest/gtest.h>

#include "mensalo/async/virtual_clock.h"
#include "src/extensions/base64.h"
#include "src/models/settings.h"
#include "tests/models/json_text.h"

namespace mensalo {
namespace {

using test::parse;

// Thirty-two bytes is the one length that passes for a stored derived key in the salt tests below;
// the value of the bytes does not matter.
std::string key32() {
  return base64Encode(std::vector<std::uint8_t>(32, 7));
}

TEST(SettingsRecordTest, EmptyMapAndConstructorDefaults) {
  auto read = Settings::fromMap(Json::object());
  EXPECT_FALSE(read->installationUuid);
  EXPECT_TRUE(read->users.empty());
  EXPECT_TRUE(read->cartHint);
  // The two ways of making a record differ here: a map without this key reads as handled, while a
  // record constructed from a UUID starts as not handled.
  EXPECT_TRUE(read->initialPushPermissionPromptHandled);
  EXPECT_FALSE(read->orderWithoutCart || read->rememberMe || read->userMigrationComplete ||
               read->enableBiometrics);
  EXPECT_TRUE(read->hiddenServiceModalHashes.empty());

  Settings made("uuid-1");
  EXPECT_EQ(made.installationUuid, "uuid-1");
  EXPECT_FALSE(made.initialPushPermissionPromptHandled);
  EXPECT_TRUE(made.cartHint);
}

TEST(SettingsRecordTest, WritesKeysInOrderAndLeavesOutEmptyOnes) {
  Settings settings("u");
  // The text is compared, not the parsed map, so this also fixes the key order. The empty list of
  // push names is written, unlike the empty users and hash lists, which are left out.
  EXPECT_EQ(settings.toMap().dump(),
            R"({"installationUuid":"u","enableBiometrics":false,"cartHint":true,)"
            R"("orderWithoutCart":false,"pushNotification":false,"pushNotificationUsernames":[],)"
            R"("initialPushPermissionPromptHandled":false,"rememberMe":false,)"
            R"("userMigrationComplete":false})");
  // An empty text counts as unset when writing, so the key must not appear below.
  settings.languageCode = "";
  settings.lastLoggedInUsername = "4711";
  settings.hiddenServiceModalHashes = {"h"};
  settings.themeMode = "dark";
  Json map = settings.toMap();
  EXPECT_FALSE(map.contains("languageCode"));
  EXPECT_EQ(map["themeMode"], "dark");
  EXPECT_EQ(map["lastLoggedInUsername"], "4711");
  EXPECT_EQ(map["hiddenServiceModalHashes"], parse(R"(["h"])"));
  EXPECT_FALSE(map.contains("users"));
}

// Without a list of names, the old single flag decides for all profiles. The names are stored
// trimmed, and pushNotificationUsers must still find the profiles, whose usernames were given with
// spaces.
TEST(SettingsRecordTest, LegacyPushFlagEnablesEveryProfileByTrimmedName) {
  auto settings = Settings::fromMap(
      parse(R"({"users":[{"username":" 4711 "},{"username":" 4712 "}],"pushNotification":true})"));
  EXPECT_EQ(settings->pushNotificationUsernames, (std::vector<std::string>{"4711", "4712"}));
  EXPECT_EQ(settings->pushNotificationUsers().size(), 2u);
  Json map = settings->toMap();
  EXPECT_EQ(map["pushNotification"], true);
  EXPECT_EQ(map["pushNotificationUsernames"], parse(R"(["4711","4712"])"));
}

// One map to read, with the push names and the modal hashes expected after cleaning.
struct ListCase {
  const char* name;
  const char* map;
  std::vector<std::string> push;
  std::vector<std::string> hashes;
};

TEST(SettingsRecordTest, NameAndHashListsAreCleanedOnRead) {
  // From the push names, 5 is no text, " " is empty once trimmed, and "9999" has no profile, which
  // leaves "4711". From the hashes, " abc " becomes a duplicate of "abc" after trimming, and ""
  // and 17 are dropped. A value that is not a list gives an empty result, and profiles without a
  // usable name add nothing even with the old flag on.
  const ListCase cases[] = {
      {"push names",
       R"({"users":[{"username":"4711"}],"pushNotificationUsernames":["4711",5," ","9999"]})",
       {"4711"},
       {}},
      {"push not a list, flag off",
       R"({"users":[{"username":"4711"}],"pushNotificationUsernames":"4711"})",
       {},
       {}},
      {"hashes", R"({"hiddenServiceModalHashes":["abc"," abc ","",17]})", {}, {"abc"}},
      {"hashes not a list", R"({"hiddenServiceModalHashes":{"a":"b"}})", {}, {}},
      {"profile without name",
       R"({"users":[{"username":"  "},{}],"pushNotification":true})",
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto settings = Settings::fromMap(parse(c.map));
    EXPECT_EQ(settings->pushNotificationUsernames, c.push);
    EXPECT_EQ(settings->hiddenServiceModalHashes, c.hashes);
  }
}

struct FailureCase {
  const char* name;
  const char* map;
};

// The old push flag is strict as well: the text "true" does not count as true. An error inside a
// single profile fails the whole settings read.
TEST(SettingsRecordTest, WrongTypesUnderStrictKeysFailTheRead) {
  const FailureCase cases[] = {
      {"cartHint text", R"({"cartHint":"no"})"},
      {"users element", R"({"users":[5]})"},
      {"languageCode number", R"({"languageCode":1})"},
      {"profile rememberMe text", R"({"users":[{"rememberMe":"yes"}]})"},
      {"legacy flag text", R"({"pushNotification":"true"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Settings::fromMap(parse(c.map)), TypeError);
  }
  // Null falls back to the default of true, and a "users" value that is no list is ignored,
  // although a wrong element inside a list is an error.
  EXPECT_TRUE(Settings::fromMap(parse(R"({"cartHint":null,"users":"x"})"))->cartHint);
}

TEST(SettingsRecordTest, RemovedProfileIsNoLongerWrittenBeforeTheRetainRuleRuns) {
  auto settings = Settings::fromMap(parse(
      R"({"users":[{"username":"b"},{"username":"a"}],"pushNotificationUsernames":["b","a"]})"));
  // Names are written sorted, not in the order in which they were read or in which the profiles
  // stand.
  EXPECT_EQ(settings->toMap()["pushNotificationUsernames"], parse(R"(["a","b"])"));
  // Removes profile "b" directly, without touching the list of names. toMap leaves out names that
  // have no profile, yet the list in memory still holds both.
  settings->users.erase(settings->users.begin());
  EXPECT_EQ(settings->toMap()["pushNotificationUsernames"], parse(R"(["a"])"));
  EXPECT_EQ(settings->pushNotificationUsernames.size(), 2u);
}

TEST(SettingsRecordTest, PushChoicesPerProfileAndForAll) {
  Settings settings;
  auto a = std::make_shared<User>(UserArgs{.username = " a "});
  auto b = std::make_shared<User>(UserArgs{.username = "b"});
  auto nameless = std::make_shared<User>();
  settings.users = {a, b, nameless};
  settings.setPushNotificationForUser(*a, true);
  // A profile without a name has nothing to be stored under, so enabling it has no effect.
  settings.setPushNotificationForUser(*nameless, true);
  EXPECT_EQ(settings.pushNotificationUsernames, std::vector<std::string>{"a"});
  // The username is " a " and the stored name "a", so the lookup has to trim too.
  EXPECT_TRUE(settings.isPushNotificationEnabledFor(a.get()));
  EXPECT_FALSE(settings.isPushNotificationEnabledFor(b.get()));
  EXPECT_FALSE(settings.isPushNotificationEnabledFor(nullptr));
  EXPECT_FALSE(settings.isPushNotificationEnabledFor(nameless.get()));
  // There is no separate switch: the overall flag is true while some profile is enabled and turns
  // false when the last one is removed below.
  EXPECT_TRUE(settings.pushNotification());

  settings.setPushNotificationForAllUsers(true);
  EXPECT_EQ(settings.pushNotificationUsernames, (std::vector<std::string>{"a", "b"}));
  // Restoring replaces the list instead of adding to it. " b " is trimmed, the empty name is
  // dropped, and "gone" has no profile, so "a" is lost and only "b" remains.
  settings.restorePushNotificationUsernames({" b ", "", "gone"});
  EXPECT_EQ(settings.pushNotificationUsernames, std::vector<std::string>{"b"});
  settings.setPushNotificationForUser(*b, false);
  EXPECT_FALSE(settings.pushNotification());
  settings.setPushNotificationForAllUsers(true);
  settings.setPushNotificationForAllUsers(false);
  EXPECT_TRUE(settings.pushNotificationUsernames.empty());
}

TEST(SettingsRecordTest, LocaleFromLanguageThenDesktopThenEnglish) {
  Settings settings;
  std::vector<Locale> desktop = {Locale{"fr", "", "CA"}};
  // With no language chosen, the desktop locale is taken whole, country included.
  EXPECT_EQ(settings.getLocale(desktop), (Locale{"fr", "", "CA"}));
  EXPECT_EQ(settings.getLocale({}), (Locale{"en", "", ""}));
  // An empty language code counts as not chosen, so the English fallback applies.
  settings.languageCode = "";
  EXPECT_EQ(settings.getLocale({}).languageCode, "en");
  settings.languageCode = "de";
  // A chosen language does not borrow the country of the desktop: "de" comes without "CA".
  EXPECT_EQ(settings.getLocale(desktop), (Locale{"de", "", ""}));
}

// On reading, a salt survives only beside a password that decodes to exactly 32 bytes. Keys of 31
// and 33 bytes test both sides of that limit, and text that is not base64 or is empty loses the
// salt without failing the read.
TEST(UserRecordTest, SaltIsKeptOnlyWithAStoredDerivedKey) {
  std::string key31 = base64Encode(std::vector<std::uint8_t>(31, 1));
  std::string key33 = base64Encode(std::vector<std::uint8_t>(33, 1));
  struct Case {
    std::string password;
    bool keepsSalt;
  } cases[] = {
      {key32(), true}, {key31, false}, {key33, false}, {"not base64!", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    auto user = User::fromMap(Json::object({{"password", c.password}, {"salt", "s"}}));
    EXPECT_EQ(user->salt.has_value(), c.keepsSalt);
  }
  // The constructor does not apply this rule, so a salt given together with a typed password
  // stays.
  User made(UserArgs{.password = "typed", .salt = "s"});
  EXPECT_EQ(made.salt, "s");
  // An empty salt becomes no salt even when the key has the right length.
  EXPECT_FALSE(User::normalizeCraSalt(key32(), std::string("")));
  EXPECT_FALSE(User::isStoredCraSecret(std::nullopt));
}

TEST(UserRecordTest, ReadsAndWritesItsKeys) {
  Json map = Json::object({{"id", "u1"},
                           {"username", "4711"},
                           {"role", "client"},
                           {"client", Json::object({{"costCenterName", "A"}})},
                           {"companyData", Json::object()},
                           {"clientKey", "AAEC/w=="},
                           {"password", key32()},
                           {"rememberMe", false},
                           {"salt", "pepper"}});
  auto user = User::fromMap(map);
  // The key is held as raw bytes and encoded again on writing, which must give back the same text.
  EXPECT_EQ(*user->clientKey, (std::vector<std::uint8_t>{0, 1, 2, 255}));
  Json written = user->toMap();
  EXPECT_EQ(written["clientKey"], "AAEC/w==");
  EXPECT_EQ(written["rememberMe"], false);
  EXPECT_EQ(written["client"], parse(R"({"costCenterName":"A"})"));
  std::vector<std::string> keys;
  // Collects the keys in the order they are written, which is part of what is checked.
  for (const auto& [k, v] : written.items())
    keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "username", "role", "client", "companyData",
                                            "clientKey", "password", "rememberMe", "salt"}));

  auto empty = User::fromMap(parse(R"({"clientKey":""})"));
  // An empty key is not the same as a missing one: it is read as zero bytes and written back as an
  // empty text.
  EXPECT_EQ(empty->toMap().dump(), R"({"clientKey":""})");
  // rememberMe has three states, true, false and unset, and an unset one is not written as false.
  EXPECT_FALSE(User::fromMap(Json::object())->toMap().contains("rememberMe"));
}

TEST(UserRecordTest, MalformedValuesFailTheRead) {
  // Text that is not valid base64 raises the same TypeError as a value of the wrong JSON type, so
  // a caller sees a single kind of failure.
  for (const char* text : {R"({"rememberMe":"yes"})", R"({"clientKey":"***"})",
                           R"({"clientKey":5})", R"({"client":"x"})", R"({"companyData":[]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(User::fromMap(parse(text)), TypeError);
  }
}

TEST(UserRecordTest, UpdateFromUserTakesStoredFieldsAndTheClientButKeepsSessionState) {
  VirtualClock clock;
  User mine(UserArgs{.username = "4711", .role = "client"});
  mine.addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  // The session and the client further down are made-up addresses with a deleter that does
  // nothing. They serve only to compare identity and must never be dereferenced.
  auto session =
      std::shared_ptr<wamp::Session>(reinterpret_cast<wamp::Session*>(0x1), [](auto*) {});
  mine.session = session;
  mine.id = "keep";

  User other(UserArgs{.username = "4711", .password = key32(), .salt = "s"});
  auto client = std::shared_ptr<wamp::Client>(reinterpret_cast<wamp::Client*>(0x2), [](auto*) {});
  other.wampClient = client;
  mine.updateFromUser(other);
  // The stored fields are copied, not merged: the other user has no role, so the role held here is
  // cleared.
  EXPECT_FALSE(mine.role);
  EXPECT_EQ(mine.password, key32());
  EXPECT_EQ(mine.salt, "s");
  // The id, the session and the login status belong to this object and survive, although the other
  // user has none of them set. The client is the one live object taken over.
  EXPECT_EQ(mine.id, "keep");
  EXPECT_EQ(mine.session, session);
  EXPECT_EQ(mine.wampClient, client);
  EXPECT_EQ(mine.authenticationStatus->loginState, LoginState::loggedIn);
}

TEST(UserRecordTest, StatusesReachListenersAfterTheEmitterWentOn) {
  VirtualClock clock;
  User user;
  // Added before anyone listens, so this status must not show up in what the listener sees.
  user.addAuthenticationStatus(AuthenticationStatus(LoginState::progress, nullptr, 0.2));
  std::vector<std::string> seen;
  // The subscription is held in a variable because the listening is tied to it.
  auto subscription = user.onAuthenticationStatusChange().listen(
      [&](const auto& s) { seen.push_back(s.toString()); });
  user.addAuthenticationStatus(AuthenticationStatus(LoginState::loggedIn));
  // The field changes at once, while the listener has heard nothing until the clock is drained.
  // Code that runs between the two sees the new status first.
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(user.authenticationStatus->loginState, LoginState::loggedIn);
  clock.drain();
  EXPECT_EQ(seen, std::vector<std::string>{R"({"loginState": "logged in"})"});
}

TEST(AuthenticationStatusTest, TextForm) {
  // Missing progress prints as 0.0 and a whole 1 as 1.0. loggingOut prints the same text as
  // loggedOut, so the text cannot tell them apart. The error message follows without quotes, so
  // the result is not always valid JSON. The x in the raw strings is needed because the text
  // itself contains a closing bracket followed by a quote, which would end a plain raw string
  // early.
  struct Case {
    AuthenticationStatus status;
    const char* text;
  } cases[] = {
      {AuthenticationStatus(LoginState::progress, nullptr, 0.4),
       R"x({"loginState": "progress(0.4)"})x"},
      {AuthenticationStatus(LoginState::progress), R"x({"loginState": "progress(0.0)"})x"},
      {AuthenticationStatus(LoginState::progress, nullptr, 1),
       R"x({"loginState": "progress(1.0)"})x"},
      {AuthenticationStatus(LoginState::loggedOut), R"({"loginState": "logged out"})"},
      {AuthenticationStatus(LoginState::loggingOut), R"({"loginState": "logged out"})"},
      {AuthenticationStatus(LoginState::loggedOut,
                            std::make_exception_ptr(std::runtime_error("wamp.error.x"))),
       R"({"loginState": "logged out", "error": wamp.error.x})"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.status.toString(), c.text);
}

}  // namespace
}  // namespace mensalo
