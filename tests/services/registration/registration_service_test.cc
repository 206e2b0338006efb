/*
 * Runs the registration service against a simulated backend and checks what it sends, how it reads
 * the replies and which dialog it shows on failure. A test awaits a service call, then compares
 * the recorded calls of that procedure and the text of the alert, where an empty text stands for
 * no alert. The rule tests in between need no backend and pin down the static functions that read
 * QR codes, booleans, numbers and error payloads. Where a dialog is awaited or a loop goes on to
 * another case, the alert must be closed first.
 */
#include <gtest/gtest.h>

#include "tests/screens/registration/registration_fixture.h"

namespace mensalo::testing {
namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;

class RegistrationServiceTest : public RegistrationFixture {
 protected:
  RegistrationServiceTest() { showContext(); }

  School school(const std::string& id, const std::string& name) {
    School s;
    s.id = id;
    s.name = name;
    return s;
  }
  std::vector<std::string> names(const std::vector<School>& schools) {
    std::vector<std::string> out;
    for (const auto& s : schools)
      out.push_back(s.name);
    return out;
  }
  // A group without an id appears as "?", so the comparison fails with a readable list instead of
  // an exception.
  std::vector<std::string> ids(const std::vector<ClientGroup>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups)
      out.push_back(g.id.value_or("?"));
    return out;
  }
};

TEST_F(RegistrationServiceTest, SchoolSearchSendsTheTextUnchangedAlsoWhenEmpty) {
  auto all = await(registration.findSchool(context, ""));
  EXPECT_EQ(all.size(), 4u);
  auto some = await(registration.findSchool(context, "Nord "));
  EXPECT_TRUE(some.empty()) << "the blank is part of the search";
  // The same word in small letters and without the blank finds a school, so upper and lower case
  // do not matter to the search, but the trailing blank above did.
  auto nord = await(registration.findSchool(context, "nord"));
  EXPECT_EQ(names(nord), std::vector<std::string>{"Gymnasium Nordstadt"});
  auto calls = callsOf("public.get.schools");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], (Json{{"search", ""}}));
  EXPECT_EQ(calls[1], (Json{{"search", "Nord "}}));
  EXPECT_EQ(alertText(), "");
}

TEST_F(RegistrationServiceTest, FailedSchoolSearchShowsItsTextAndGivesNothing) {
  // The call itself succeeds here, but the list holds the number 1 instead of a school. A reply
  // that cannot be read has to end like a failed call: with the alert and an empty list.
  simulator->router()->registerProcedure("mensalo.public.get.schools",
                                         [](const auto&, Reply r) { r->result(Json::array({1})); });
  auto none = await(registration.findSchool(context, "x"));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(alertText(), "Es konnten keine Schulen geladen werden!");
}

TEST_F(RegistrationServiceTest, GroupSearchTrimsAndSendsOnlyTheIdForBlanks) {
  // Unlike the school search, this one trims its text. Three blanks become nothing, and then the
  // search key is left out of the call altogether instead of being sent empty, which brings back
  // the groups of the whole school.
  auto all = await(registration.getClientGroups(context, "   ", "school-lindenpark"));
  EXPECT_EQ(ids(all), (std::vector<std::string>{"group-lindenpark-1a", "group-lindenpark-1b",
                                                "group-lindenpark-2a", "group-lindenpark-hort"}));
  auto one = await(registration.getClientGroups(context, " yilmaz ", "school-lindenpark"));
  EXPECT_EQ(ids(one), std::vector<std::string>{"group-lindenpark-1b"});
  auto calls = callsOf("public.get.client.groups");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (Json{{"id", "school-lindenpark"}}));
  EXPECT_EQ(calls[1], (Json{{"id", "school-lindenpark"}, {"search", "yilmaz"}}));
}

TEST_F(RegistrationServiceTest, FailedGroupSearchTellsWhatWasSearchedOnlyWhenAsked) {
  struct Case {
    std::string search;
    bool feedback;
    std::string shown;
  };
  // The text in the alert is the trimmed one: " 7b " is shown as 7b. An empty search has no term
  // to name and gets the shorter sentence. Without feedback the failure stays silent and the
  // caller just receives an empty list.
  const Case cases[] = {
      {" 7b ", true, "Es konnten keine Kundengruppen zum Suchbegriff 7b geladen werden!"},
      {"", true, "Es konnten keine Kundengruppen geladen werden!"},
      {"7b", false, ""},
  };
  for (const auto& c : cases) {
    // The unknown school id is what makes the lookup fail in each case.
    auto groups =
        await(registration.getClientGroups(context, c.search, "no-such-school", c.feedback));
    EXPECT_TRUE(groups.empty());
    EXPECT_EQ(alertText(), c.shown) << c.search;
    // An alert left open would be read as the result of the next case, and the last case expects
    // none.
    if (!c.shown.empty()) closeAlert();
  }
}

// The remark is trimmed and looked up through the same procedure as the group search. Finding
// nothing is an ordinary outcome here, so it gives no group and raises no alert.
TEST_F(RegistrationServiceTest, RemarkResolvesToTheGroupItFindsAndToNoneOtherwise) {
  auto found =
      await(registration.resolveClientGroupForInfo(context, " Becker ", "school-lindenpark"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, "group-lindenpark-1a");
  auto missing =
      await(registration.resolveClientGroupForInfo(context, "Klasse 9z", "school-lindenpark"));
  EXPECT_FALSE(missing.has_value()) << "never the school's first group";
  EXPECT_FALSE(await(registration.resolveClientGroupForInfo(context, "  ", "school-lindenpark")));
  EXPECT_FALSE(await(registration.resolveClientGroupForInfo(context, "1a", "")));
  // The calls come from "Becker" and "Klasse 9z"; the two lookups with a blank part end before the
  // backend.
  EXPECT_EQ(callsOf("public.get.client.groups").size(), 2u) << "blank remark or school: no call";
  EXPECT_EQ(alertText(), "");
}

TEST_F(RegistrationServiceTest, OptionsCarryIdentifierAndVersionAndFallBackToTheBareCall) {
  auto options = await(registration.getRegistrationInformation(
      context, school("school-nordstadt", "Gymnasium Nordstadt"),
      std::string("group-nordstadt-5")));
  EXPECT_TRUE(options.requestChipId);
  EXPECT_EQ(options.cashControlLimits.size(), 3u);
  auto first = callsOf("public.get.registration.data.by.school").at(0);
  EXPECT_EQ(first["id"], "school-nordstadt");
  EXPECT_EQ(first["clientGroupId"], "group-nordstadt-5");
  EXPECT_EQ(first["identifier"],
            EnvironmentTenant::getEnvironment(Tenant::orv, AppMode::local).clientId);
  // Checks the kind of value and not its content, so the test does not have to change with each
  // release.
  EXPECT_TRUE(first["version"].is_string());
  EXPECT_FALSE(first["version"].get<std::string>().empty());

  // This school refuses calls with an identifier: the second call carries only the ids.
  auto westend = await(registration.getRegistrationInformation(
      context, school("school-westend", "Oberschule Westend"), std::nullopt));
  EXPECT_EQ(westend.companyName, "Westend Catering KG");
  auto calls = callsOf("public.get.registration.data.by.school");
  // Nordstadt took one call and Westend two, so index 2 is the repeat without identifier and
  // version. Since no group was given, its key is missing from that call as well.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2], (Json{{"id", "school-westend"}}));
  EXPECT_EQ(alertText(), "");
}

// The first call and the bare repeat both fail for this school. The caller still gets usable
// options, with the flags off and the lists empty, and the alert names the school by its name
// rather than its id.
TEST_F(RegistrationServiceTest, OptionsThatFailTwiceShowTheSchoolAndGiveTheDefaults) {
  auto options = await(registration.getRegistrationInformation(
      context, school("school-gone", "Alte Schule"), std::string("")));
  EXPECT_EQ(callsOf("public.get.registration.data.by.school").size(), 2u);
  // An empty group id is still sent as an empty text. This differs from a group that is not given
  // at all, where the key is left out.
  EXPECT_EQ(callsOf("public.get.registration.data.by.school")[1],
            (Json{{"id", "school-gone"}, {"clientGroupId", ""}}));
  EXPECT_FALSE(options.requestChipId);
  EXPECT_FALSE(options.registrationNoBankDataNeeded);
  EXPECT_TRUE(options.cashControlLimits.empty());
  EXPECT_TRUE(options.files.empty());
  EXPECT_EQ(alertText(),
            "Es konnten keine Zusatzinformationen zur Schule Alte Schule geladen werden!");
}

// The marker is "?uuid=". With two of them the text after the second counts, so
// "?uuid=first?uuid=second" gives "second". Text without a marker is taken whole as the id, text
// that ends in the marker gives an empty id, and a missing text stays missing.
TEST(RegistrationServiceRules, QrCodeIdIsThePartAfterTheLastMarker) {
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {"https://anmeldung.example/registrieren?uuid=abc-1", "abc-1"},
      {"abc-1", "abc-1"},
      {"https://x.example/?uuid=first?uuid=second", "second"},
      {"https://x.example/?uuid=", ""},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [text, id] : cases) {
    EXPECT_EQ(RegistrationService::qrCodeId(text), id) << text.value_or("<none>");
  }
}

// Numbers are true unless they are zero, so 0.5 is true. Text must be exactly true, false, 1 or 0
// in any mix of upper and lower case; it is not trimmed, which is why " true" is not accepted, and
// "01" is not read as a number. Other values give no result instead of false, so a caller can tell
// an unreadable value from a real no.
TEST(RegistrationServiceRules, BooleanRule) {
  const std::pair<Json, std::optional<bool>> cases[] = {
      {true, true},
      {false, false},
      {2, true},
      {0, false},
      {0.5, true},
      {"TRUE", true},
      {"True", true},
      {" true", std::nullopt},
      {"1", true},
      {"0", false},
      {"FaLsE", false},
      {"01", std::nullopt},
      {"yes", std::nullopt},
      {nullptr, std::nullopt},
      {Json::array(), std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(RegistrationService::parseBool(value), expected) << value.dump();
  }
}

// Text is trimmed here, unlike in the boolean rule, and may carry a sign. A decimal comma is
// refused rather than cut off, so "12,5" does not turn into 12. "nan" is refused too, although
// common number parsers accept it, and a boolean does not count as 1 or 0.
TEST(RegistrationServiceRules, NumberRule) {
  const std::pair<Json, std::optional<double>> cases[] = {
      {12, 12.0},         {12.5, 12.5},          {"12.5", 12.5},         {" 4 ", 4.0},
      {"+3", 3.0},        {"-1.25", -1.25},      {"12,5", std::nullopt}, {"abc", std::nullopt},
      {"", std::nullopt}, {"nan", std::nullopt}, {true, std::nullopt},   {nullptr, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(RegistrationService::parseDouble(value), expected) << value.dump();
  }
}

TEST_F(RegistrationServiceTest, QrCodeResolvesSchoolGroupLimitAndChipRequest) {
  auto result = await(registration.parseQrCodeContent(
      context,
      std::string("https://anmeldung.example/qr?uuid=9b2f0c1e-6a43-4d7e-9f51-3c8d2a7e4b10")));
  EXPECT_EQ(callsOf("public.get.registration.data.from.client.group.uuid").at(0),
            (Json{{"uuid", "9b2f0c1e-6a43-4d7e-9f51-3c8d2a7e4b10"}}));
  ASSERT_TRUE(result.school && result.clientGroup);
  EXPECT_EQ(result.school->name, "Gymnasium Nordstadt");
  EXPECT_EQ(result.clientGroup->id, "group-nordstadt-6");
  EXPECT_EQ(result.cashControlLimit, 4.0);
  // An explicit false from the server is kept as a value of its own, apart from a setting that is
  // missing.
  EXPECT_EQ(result.requestChipId, false);
  EXPECT_EQ(result.requestChipIdText, "Ausweisnummer");

  // A bare id without any address around it works as well. This one belongs to a school without
  // naming a group, so the group stays empty and that is not treated as a failure.
  auto schoolOnly = await(registration.parseQrCodeContent(
      context, std::string("4c1d7a52-2e08-4b3f-8c6a-0f9e1d5b7a23")));
  EXPECT_TRUE(schoolOnly.school.has_value());
  EXPECT_FALSE(schoolOnly.clientGroup.has_value());
  EXPECT_EQ(alertText(), "");
}

TEST_F(RegistrationServiceTest, UnknownQrCodeShowsItsTextAndGivesTheEmptyResult) {
  // A missing text does not stop the call: it is sent as a null uuid, and the failed lookup then
  // leads to the alert and an empty result.
  auto result = await(registration.parseQrCodeContent(context, std::nullopt));
  EXPECT_EQ(callsOf("public.get.registration.data.from.client.group.uuid").at(0),
            (Json{{"uuid", nullptr}}));
  EXPECT_TRUE(result.isEmpty());
  EXPECT_EQ(alertText(), "Es konnten keine Informationen vom QR-Code gelesen werden!");
}

// Two answers count as registered without a dialog. Code 4017 arrives as an error but also counts
// as registered, whether it is a number or text, and is shown under the title for information.
// Other errors give false. The server's message is preferred and shown with its padding untouched;
// a blank or missing one is replaced by the standard sentence for that outcome.
TEST_F(RegistrationServiceTest, SubmitAnswers) {
  struct Case {
    const char* name;
    std::function<void(Reply)> answer;
    bool registered;
    std::string title;
    std::string shown;
  };
  const std::string sent = "Die Registrierung konnte nicht an den Server übertragen werden!";
  const std::string noMail =
      "Die Registrierung wurde erfolgreich abgeschlossen, aber keine Mail versandt.";
  const Case cases[] = {
      {"204", [](Reply r) { r->result(); }, true, "", ""},
      {"200 with data",
       [](Reply r) {
         r->result(Json::array({Json{{"id", "c-1"}}}));
       },
       true, "", ""},
      {"4017 as number",
       [](Reply r) {
         r->error("mensalo.error.registration", Json::array(), {{"code", 4017}});
       },
       true, "Information", noMail},
      {"4017 as text with a message",
       [](Reply r) {
         r->error("mensalo.error.registration", Json::array(),
                  {{"code", "4017"}, {"userMessage", "Angemeldet, Mail folgt."}});
       },
       true, "Information", "Angemeldet, Mail folgt."},
      {"another code",
       [](Reply r) {
         r->error("mensalo.error.registration", Json::array(),
                  {{"code", 4001}, {"userMessage", "Abgelehnt."}});
       },
       false, "Fehler", "Abgelehnt."},
      {"blank message",
       [](Reply r) {
         r->error("mensalo.error.registration", Json::array(), {{"userMessage", "   "}});
       },
       false, "Fehler", sent},
      {"padded message",
       [](Reply r) {
         r->error("mensalo.error.registration", Json::array(), {{"userMessage", "  Voll.  "}});
       },
       false, "Fehler", "  Voll.  "},
      {"no such procedure", [](Reply r) { r->error("wamp.error.no_such_procedure"); }, false,
       "Fehler", sent},
  };
  Registration form;
  form.schoolId = "school-lindenpark";
  form.password = "Geheim-123";
  for (const auto& c : cases) {
    // Set before the form is sent, so that this round's answer meets this round's call.
    desk->registerAnswer = [&c](const Json&, Reply r) { c.answer(r); };
    Future<bool> done = registration.sendRegistration(context, form);
    if (!c.shown.empty()) {
      // The dialog has to be found and closed before the future is awaited. The future waits for
      // the dialog, so awaiting it first would never come to an end.
      ASSERT_TRUE(waitFor([&] { return host.openCount() > 0; })) << c.name;
      EXPECT_FALSE(done.isReady()) << c.name << ": the dialog is awaited";
      EXPECT_EQ(alertTitle(), c.title) << c.name;
      EXPECT_EQ(alertText(), c.shown) << c.name;
      closeAlert();
    }
    EXPECT_EQ(await(done), c.registered) << c.name;
    EXPECT_EQ(host.openCount(), 0u) << c.name;
  }
  // The same form goes out in each round, so looking at the last call is enough.
  EXPECT_EQ(callsOf("public.register.client").back(), (Json{{"model", form.toMap()}}));
}

// The payload is taken from data first, then from body, and otherwise from the reply itself: with
// code 1 in data and 2 in body the result is 1. A fraction is cut off, so 4017.9 becomes 4017. A
// code in text form may have blanks around it but no other characters, and a boolean is no code. A
// message must be text and keeps its blanks.
TEST(RegistrationServiceRules, ErrorPayloadCodeAndMessage) {
  Json bodyWithText = {{"success", false}, {"body", {{"code", "4017"}}}};
  auto payload = RegistrationService::extractErrorPayload(bodyWithText);
  EXPECT_EQ(RegistrationService::extractErrorCode(payload), 4017);
  Json dataWins = {{"success", false}, {"data", {{"code", 1}}}, {"body", {{"code", 2}}}};
  EXPECT_EQ(
      RegistrationService::extractErrorCode(RegistrationService::extractErrorPayload(dataWins)), 1);
  Json flat = {{"success", false}, {"code", 4017.9}};
  EXPECT_EQ(RegistrationService::extractErrorCode(RegistrationService::extractErrorPayload(flat)),
            4017);
  EXPECT_FALSE(RegistrationService::extractErrorPayload(Json("text")));
  EXPECT_EQ(RegistrationService::extractErrorCode(Json{{"code", " 12 "}}), 12);
  EXPECT_EQ(RegistrationService::extractErrorCode(Json{{"code", "12a"}}), std::nullopt);
  EXPECT_EQ(RegistrationService::extractErrorCode(Json{{"code", true}}), std::nullopt);
  EXPECT_EQ(RegistrationService::extractUserMessage(Json{{"userMessage", " x "}}), " x ");
  EXPECT_EQ(RegistrationService::extractUserMessage(Json{{"userMessage", 3}}), std::nullopt);
}

TEST_F(RegistrationServiceTest, DocumentLinkEncodesItsPartsAndOpensThroughThePolicy) {
  registration.downloadFile(context, school("school-lindenpark", "Grundschule am Lindenpark"),
                            std::nullopt, "Preisliste 2025.pdf");
  // The launch is recorded once events have run, so this must come before the recorded calls are
  // read.
  run();
  auto launched = channels.callsTo(embedding::channels::kUrlLauncher, "launch");
  ASSERT_EQ(launched.size(), 1u);
  // The file name is split at its dot into the content type pdf and the name "Preisliste 2025",
  // while the arguments carry the full name. They are JSON that is percent-encoded as a whole, and
  // a missing group stays in them as null.
  EXPECT_EQ(launched[0].arguments["url"],
            "http://localhost:" + std::to_string(simulator->port()) +
                "/wamp/mensalo/public/get/registration/file?token=rgdo&realm=mensalo"
                "&contentType=pdf&fileName=Preisliste%202025&argumentsKeywords="
                "%7B%22id%22%3A%22school-lindenpark%22%2C%22clientGroupId%22%3Anull%2C%22fileName"
                "%22%3A%22Preisliste%202025.pdf%22%7D");
  // The split is at the last dot, so "a&b=c.final.pdf" gives pdf and "a&b=c.final". The & and =
  // must be encoded, or they would end the parameter and start another. The slash in the group id
  // becomes %2F for the same reason of keeping the value in one piece.
  std::string withGroup = registration.registrationFileLink(context, school("s", "S"),
                                                            std::string("g/1"), "a&b=c.final.pdf");
  EXPECT_NE(withGroup.find("&contentType=pdf&fileName=a%26b%3Dc.final&"), std::string::npos)
      << withGroup;
  EXPECT_NE(withGroup.find("%22clientGroupId%22%3A%22g%2F1%22"), std::string::npos) << withGroup;
}

}  // namespace
}  // namespace mensalo::testing
