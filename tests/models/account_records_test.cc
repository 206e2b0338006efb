/*
 * Checks how the JSON-backed account records read, update and write themselves. The tests parse a
 * JSON literal, hand it to a record's fromMap, fromJson or updateFromMap, and then compare fields,
 * the text from toMap().dump(), or the TypeError thrown. Comparing the dumped text as a whole also
 * pins the key order and which empty values are left out. Strictness differs from field to field:
 * some wrong types throw, others are dropped silently, so many tests place a tolerated value
 * beside a rejected one.
 */
#include <gtest/gtest.h>

#include "src/extensions/iso8601.h"
#include "src/models/change_contract.h"
#include "src/models/client.h"
#include "src/models/company_data.h"
#include "src/models/registration_information.h"
#include "src/models/school.h"
#include "tests/models/json_text.h"

namespace mensalo {
namespace {

using test::parse;

// Presence decides, not truth: in the second row the record's own false wins over the nested true.
// A null lock or a null user leaves the field unset, while a wrong type in a place that is looked
// at throws.
TEST(ClientRecordTest, LockFallsBackToTheNestedUser) {
  struct Case {
    const char* map;
    std::optional<bool> locked;
    // When this is true, locked is not compared, as fromMap returns nothing to look at.
    bool fails;
  } cases[] = {
      {R"({"user":{"locked":true}})", true, false},
      {R"({"locked":false,"user":{"locked":true}})", false, false},
      {R"({"user":{"locked":null}})", std::nullopt, false},
      {R"({"user":null})", std::nullopt, false},
      {R"({})", std::nullopt, false},
      {R"({"user":{"locked":"yes"}})", std::nullopt, true},
      {R"({"user":"x"})", std::nullopt, true},
      // With a lock of its own the nested user is not looked at.
      {R"({"locked":true,"user":"x"})", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    if (c.fails) {
      EXPECT_THROW(Client::fromMap(parse(c.map)), TypeError);
    } else {
      EXPECT_EQ(Client::fromMap(parse(c.map)).locked, c.locked);
    }
  }
}

// Fractions are cut towards zero, so 3.9 gives 3 and -3.9 gives -3, where rounding down would give
// -4.
TEST(ClientRecordTest, NumbersAndFailingKeepsEarlierFields) {
  auto client = Client::fromMap(parse(R"({"cashControlUserGroup":3.9,"cashControlLimit":5})"));
  EXPECT_EQ(client.cashControlUserGroup, 3);
  EXPECT_DOUBLE_EQ(*client.cashControlLimit, 5.0);
  EXPECT_EQ(Client::fromMap(parse(R"({"cashControlUserGroup":-3.9})")).cashControlUserGroup, -3);

  // Fields are assigned as they are read, with no rollback. The string limit throws after id and
  // note were stored, so both keep their new values. Reading the limit earlier in updateFromMap
  // would break this.
  Client partial;
  EXPECT_THROW(partial.updateFromMap(parse(R"({"id":"c","note":"n","cashControlLimit":"5"})")),
               TypeError);
  EXPECT_EQ(partial.id, "c");
  EXPECT_EQ(partial.note, "n");
}

// In these rows a given status settles the answer: "resolved" counts as available without a limit,
// and "pending" as unavailable although a limit of 5 is there. Without a status, group 2 needs a
// limit: missing means unavailable, 5 means available. An empty record is not unavailable.
TEST(ClientRecordTest, CashControlLimitAvailability) {
  struct Case {
    const char* map;
    bool unavailable;
  } cases[] = {
      {R"({"cashControlLimitStatus":"resolved"})", false},
      {R"({"cashControlLimitStatus":"resolved","cashControlUserGroup":1})", false},
      {R"({"cashControlLimitStatus":"pending","cashControlLimit":5})", true},
      {R"({"cashControlUserGroup":2})", true},
      {R"({"cashControlUserGroup":2,"cashControlLimit":5})", false},
      {R"({})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    EXPECT_EQ(Client::fromMap(parse(c.map)).isCashControlLimitUnavailable(), c.unavailable);
  }
}

// The input keys are deliberately in another order than the output, which follows the record's
// own. Empty strings are not treated alike: costCenterId is dropped, but cashControlLimitStatus is
// written as "". An empty vCard stays as {}, and the group gains doesUpgrade, which is true unless
// the map says otherwise.
TEST(ClientRecordTest, WritesLockAfterTheMailFlagsAndNestedRecords) {
  auto client = Client::fromMap(parse(
      R"({"locked":true,"enableOrderConfirmationMailForOrders":false,"cashControlLimitStatus":"",)"
      R"("clientGroup":{"name":"3a"},"costCenterId":"","vCard":{},"id":"7"})"));
  EXPECT_EQ(client.toMap().dump(),
            R"({"id":"7","clientGroup":{"name":"3a","doesUpgrade":true},)"
            R"("cashControlLimitStatus":"","enableOrderConfirmationMailForOrders":false,)"
            R"("locked":true,"vCard":{}})");
}

// Wrong types are handled per key: the number inside idTree is skipped, a string grade or a string
// idTree leaves the field unset, but a string doesUpgrade throws.
TEST(ClientGroupRecordTest, ReadingRules) {
  auto group = ClientGroup::fromMap(parse(R"({"idTree":["a",1,"b"],"grade":"3"})"));
  EXPECT_TRUE(group.doesUpgrade);
  EXPECT_FALSE(group.grade);
  EXPECT_EQ(*group.idTree, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(ClientGroup::fromMap(parse(R"({"idTree":"a"})")).idTree);
  EXPECT_FALSE(ClientGroup::fromMap(parse(R"({"doesUpgrade":false})")).doesUpgrade);
  EXPECT_THROW(ClientGroup::fromMap(parse(R"({"doesUpgrade":"no"})")), TypeError);

  // Updating from JSON null is no error and leaves the earlier two-entry list in place.
  group.updateFromMap(nullptr);
  EXPECT_EQ(group.idTree->size(), 2u);
  // An empty idTree is not written at all, and grade 2 comes back as 2.0 because it is held as a
  // floating-point number.
  EXPECT_EQ(ClientGroup::fromMap(parse(R"({"idTree":[],"grade":2})")).toMap().dump(),
            R"({"grade":2.0,"doesUpgrade":true})");
}

// The dialog needs changed and denied to be present and false; the second row lacks denied and so
// stays hidden. The content is taken over only for a shown dialog, hence "" in that row although
// the map has a text. In the third row changed is true, so the string in denied is never
// type-checked.
TEST(ChangeContractTest, ShownOnlyWhenNeitherChangedNorDenied) {
  struct Case {
    const char* map;
    bool shown;
    const char* content;
  } cases[] = {
      {R"({"changed":false,"denied":false,"showChangeDialogInOrderSystem":true,"changeDialogContentApp":"<p>x</p>"})",
       true, "<p>x</p>"},
      {R"({"changed":false,"showChangeDialogInOrderSystem":true,"changeDialogContentApp":"<p>x</p>"})",
       false, ""},
      {R"({"changed":true,"denied":"ignored","showChangeDialogInOrderSystem":true})", false, ""},
      {R"({"changed":false,"denied":false,"showChangeDialogInOrderSystem":true})", true, ""},
      {R"({})", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    // The constructor argument is the link used as long as the map brings none, so a fresh notice
    // per row keeps both link defaults observable.
    ChangeContract notice("https://default.example");
    notice.updateFromMap(parse(c.map));
    EXPECT_EQ(notice.showChangeDialogInOrderSystem, c.shown);
    EXPECT_EQ(notice.changeDialogContentApp, c.content);
    EXPECT_EQ(notice.changeDialogContentAppLink, "https://default.example");
    EXPECT_EQ(notice.changeDialogContentAppLinkName, "Zur Webseite");
  }
  ChangeContract notice("https://default.example");
  EXPECT_EQ(notice.changeDialogContentAppLink, "https://default.example");
  // With changed false, denied has to be read, and the same kind of string that passed above now
  // throws.
  EXPECT_THROW(notice.updateFromMap(parse(R"({"changed":false,"denied":"no"})")), TypeError);
  EXPECT_THROW(notice.updateFromMap(parse(R"({"showChangeDialogInOrderSystem":1})")), TypeError);
  // This map has no flags, so the dialog is not shown: the old content survives, while the link is
  // replaced regardless.
  notice.changeDialogContentApp = "old";
  notice.updateFromMap(parse(
      R"({"changeDialogContentAppLink":"https://x.example","changeDialogContentApp":"new"})"));
  EXPECT_EQ(notice.changeDialogContentApp, "old");
  EXPECT_EQ(notice.changeDialogContentAppLink, "https://x.example");
}

// The three nested records are written as {} even when nothing was read for them, whereas an empty
// companyName disappears. A null imprintHtml reads as an empty string.
TEST(CompanyDataRecordTest, CardsAndAccountAlwaysPresent) {
  auto company =
      CompanyData::fromMap(parse(R"({"imprintHtml":null,"companyName":"","ustId":"DE1"})"));
  EXPECT_EQ(company.imprintHtml, "");
  EXPECT_EQ(company.toMap().dump(),
            R"({"vCard":{},"invoiceAddress":{},"bankAccount":{},"ustId":"DE1"})");
  // Type checks reach into the nested records: a string in place of the card fails, and so does a
  // number as iban inside the account.
  EXPECT_THROW(CompanyData::fromMap(parse(R"({"vCard":"x"})")), TypeError);
  EXPECT_THROW(CompanyData::fromMap(parse(R"({"bankAccount":{"iban":1}})")), TypeError);
}

// The text does not come back unchanged: the empty bic is left out.
TEST(BankAccountRecordTest, RoundTrip) {
  auto account = BankAccount::fromMap(
      parse(R"({"owner":{"names":[{"surname":"M"}]},"iban":"DE00","bic":"","bankCode":"1"})"));
  EXPECT_EQ(account.toMap().dump(),
            R"({"owner":{"names":[{"surname":"M"}]},"iban":"DE00","bankCode":"1"})");
}

// A bad value inside a part is dropped, but the part stays in its list. That is why the expected
// text has {} entries: the three dates of birth remain three, two of them empty.
TEST(VCardRecordTest, PartsAndTheirConstraints) {
  auto card = VCard::fromMap(parse(R"({
    "telephones":[{"type":["cell","CELL","pigeon","fax",3],"number":"01"}],
    "genders":[{"gender":"X","comment":"c"},{"gender":"F","comment":""}],
    "names":["plain text"],
    "dateOfBirths":[{"date":"2015-04-02"},{"date":"no date"},{"date":5}],
    "timeZones":[{"UTCOffset":60}],
    "geoLocations":[{"latitude":52,"longitude":"13"}],
    "emails":[{"type":"home","email":"a@b.example"}]
  })"));
  // Of five entries two remain: "CELL" adds no second entry, and the unknown word and the number
  // are skipped.
  EXPECT_EQ(*card.telephones[0].type(), (std::vector<std::string>{"cell", "fax"}));
  // An unknown gender is unset without losing its comment; an empty comment, as in the next part,
  // is not written.
  EXPECT_FALSE(card.genders[0].gender());
  EXPECT_EQ(card.genders[1].toJson().dump(), R"({"gender":"F"})");
  // A plain string in place of a name object yields an empty name instead of being skipped. The
  // size is asserted first because the next line indexes the list.
  ASSERT_EQ(card.names.size(), 1u);
  EXPECT_FALSE(card.names[0].surname);
  EXPECT_FALSE(card.dateOfBirths[1].date);
  EXPECT_FALSE(card.dateOfBirths[2].date);
  EXPECT_FALSE(card.emails[0].type);
  // The longitude is a string and is dropped, while the whole number 52 is kept and written as
  // 52.0.
  EXPECT_FALSE(card.geoLocations[0].longitude);
  EXPECT_EQ(
      card.toMap().dump(),
      R"({"names":[{}],"telephones":[{"type":["cell","fax"],"number":"01"}],)"
      R"("emails":[{"email":"a@b.example"}],"dateOfBirths":[{"date":"2015-04-02T00:00:00.000"},{},{}],)"
      R"("genders":[{"comment":"c"},{"gender":"F"}],"timeZones":[{"UTCOffset":60}],)"
      R"("geoLocations":[{"latitude":52.0}]})");

  // The constructors filter like the JSON readers do, so code that builds parts directly cannot
  // bring in unknown values either.
  VCardTelephone made({{"video", "smoke"}}, "1");
  EXPECT_EQ(*made.type(), std::vector<std::string>{"video"});
  EXPECT_FALSE(VCardGender("Q", std::nullopt).gender());
}

// These mistakes are not tolerated: an object where a list belongs, a number as surname or
// telephone number, and a fractional UTCOffset.
TEST(VCardRecordTest, MalformedListsAndPartsFail) {
  for (const char* text :
       {R"({"organizations":{"companyName":"x"}})", R"({"names":[{"surname":3}]})",
        R"({"timeZones":[{"UTCOffset":1.5}]})", R"({"telephones":[{"number":1}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(VCard::fromMap(parse(text)), TypeError);
  }
}

TEST(VCardRecordTest, DateOfBirthWithOffsetIsUtc) {
  // 10:00 at +02:00 is stored as 08:00 UTC and written with Z. A date without an offset, as in the
  // card above, is written without one.
  auto part = VCardDateOfBirth::fromJson(parse(R"({"date":"2015-04-02T10:00:00+02:00"})"));
  EXPECT_EQ(part.toJson().dump(), R"({"date":"2015-04-02T08:00:00.000Z"})");
  // Written back with milliseconds, also when microseconds were read.
  auto fine = VCardDateOfBirth::fromJson(parse(R"({"date":"2015-04-02T10:00:00.123456Z"})"));
  EXPECT_EQ(fine.toJson().dump(), R"({"date":"2015-04-02T10:00:00.123Z"})");
}

// Null and empty strings count as not set and are left out, but false is a set value and is
// written. The input order plays no part in the output.
TEST(RegistrationRecordTest, WritesWhatIsSetInDeclarationOrder) {
  auto registration = Registration::fromMap(parse(R"({
    "chipId":null,"invoiceOnline":false,"clientGroupInfo":"","schoolId":"s1",
    "startFoodDistribution":"2026-08-01","clientDateOfBirth":20150402,
    "cashControlLimit":"7","clientGroup":{"id":"g"},"acceptContract":true})"));
  // A number as date and a string as limit are ignored, unlike the string in acceptMandate below,
  // which throws.
  EXPECT_FALSE(registration.clientDateOfBirth);
  EXPECT_FALSE(registration.cashControlLimit);
  EXPECT_EQ(registration.toMap().dump(),
            R"({"schoolId":"s1","acceptContract":true,"clientGroup":{"id":"g","doesUpgrade":true},)"
            R"("startFoodDistribution":"2026-08-01T00:00:00.000","invoiceOnline":false})");
  EXPECT_THROW(Registration::fromMap(parse(R"({"acceptMandate":"yes"})")), TypeError);
}

// The bare string "c" is skipped, a missing amount becomes 0.0, and an object in place of the
// files list gives an empty list.
TEST(RegistrationInformationTest, ListsAndValidatedKeys) {
  auto info = RegistrationInformation::fromMap(parse(R"({
    "cashControlLimits":[{"label":"a"},{"label":"b","amount":7},"c"],
    "files":{"a":1},"requestChipId":true})"));
  ASSERT_EQ(info.cashControlLimits.size(), 2u);
  EXPECT_EQ(info.cashControlLimits[0].amount, 0.0);
  EXPECT_EQ(info.cashControlLimits[1].amount, 7.0);
  EXPECT_TRUE(info.files.empty());
  EXPECT_TRUE(info.requestChipId);
  // Inside a real list the rules are stricter: a number among the files or as a label throws. The
  // contract date has to be a whole number, so "2026" and 1.5 both fail.
  for (const char* text :
       {R"({"files":["a",1]})", R"({"changeContractDate":"2026"})", R"({"changeContractDate":1.5})",
        R"({"targetCompanyName":3})", R"({"cashControlLimits":[{"label":5}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(RegistrationInformation::fromMap(parse(text)), TypeError);
  }
  // A whole number too large for 32 bits is accepted as a date.
  EXPECT_NO_THROW(
      RegistrationInformation::fromMap(parse(R"({"changeContractDate":1767225600000})")));
}

// A null name becomes an empty string, while the card is checked down to its own lists.
TEST(SchoolRecordTest, NameAndCheckedCard) {
  EXPECT_EQ(School::fromMap(parse(R"({"name":null,"id":"s"})")).name, "");
  EXPECT_THROW(School::fromMap(parse(R"({"vCard":"x"})")), TypeError);
  EXPECT_THROW(School::fromMap(parse(R"({"vCard":{"names":3}})")), TypeError);
}

}  // namespace
}  // namespace mensalo
