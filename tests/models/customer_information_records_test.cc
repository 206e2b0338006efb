/*
 * Checks the JSON reading rules of the invoice, feedback, news and help records, with feedback
 * also written back. The tests update an already filled record a second time, or compare defaults
 * and errors, to show what a missing key does. That differs by record: invoice and help replace
 * their values, while feedback keeps some and clears others.
 */
#include <gtest/gtest.h>

#include "src/models/feedback.h"
#include "src/models/help.h"
#include "src/models/invoice.h"
#include "src/models/news.h"
#include "tests/models/json_text.h"

namespace mensalo {
namespace {

using test::parse;

// A missing type and a null type both read as "credit".
TEST(InvoiceTest, TypeDefaultsToCredit) {
  EXPECT_EQ(Invoice::fromMap(parse(R"({})")).type, "credit");
  EXPECT_EQ(Invoice::fromMap(parse(R"({"type":null})")).type, "credit");
  auto invoice =
      Invoice::fromMap(parse(R"({"type":"invoice","grossPrice":12,"accountingFrom":1})"));
  EXPECT_EQ(invoice.type, "invoice");
  EXPECT_DOUBLE_EQ(*invoice.grossPrice, 12.0);
  // An update replaces the whole invoice rather than merging: the empty map turns the type back to
  // "credit" and clears accountingFrom.
  invoice.updateFromMap(parse(R"({})"));
  EXPECT_EQ(invoice.type, "credit");
  EXPECT_FALSE(invoice.accountingFrom);
  EXPECT_THROW(Invoice::fromMap(parse(R"({"invoicePath":1})")), TypeError);
  EXPECT_THROW(Invoice::fromMap(parse(R"({"accountingTo":1.5})")), TypeError);
}

// A rating is present from the start, so even an empty feedback writes "rating":1.
TEST(FeedbackTest, DefaultsMessagesAndWriting) {
  auto feedback = Feedback::fromMap(Json::object());
  EXPECT_EQ(feedback.rating, 1);
  EXPECT_EQ(feedback.toMap().dump(), R"({"rating":1})");

  feedback.updateFromMap(
      parse(R"({"key":"k","messages":[{"message":"Hallo","sendAt":5}],"done":true,"sender":""})"));
  EXPECT_EQ(
      feedback.toMap().dump(),
      R"({"key":"k","done":true,"sender":"","messages":[{"sendAt":5,"message":"Hallo"}],"rating":1})");
  // Without their keys, key and messages keep their values but done is cleared. Emptying the
  // messages takes an explicit empty list, as the next update shows.
  feedback.updateFromMap(parse(R"({"rating":4})"));
  EXPECT_EQ(feedback.messages->size(), 1u);
  EXPECT_FALSE(feedback.done);
  EXPECT_EQ(feedback.key, "k");
  feedback.updateFromMap(parse(R"({"messages":[]})"));
  EXPECT_TRUE(feedback.messages->empty());
  for (const char* bad : {R"({"messages":["x"]})", R"({"rating":"5"})", R"({"topics":[1]})",
                          R"({"createdAt":"today"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Feedback::fromMap(parse(bad)), TypeError);
  }
}

// Topics nest to further levels, and type checks follow them: the bad entry here sits two levels
// down.
TEST(FeedbackTopicTest, NestedTopics) {
  auto topic = FeedbackTopic::fromMap(
      parse(R"({"name":"a","subTopic":[{"name":"b","subTopic":[{"name":"c"}]}]})"));
  EXPECT_EQ(topic.subTopic->at(0).subTopic->at(0).name, "c");
  EXPECT_THROW(FeedbackTopic::fromMap(parse(R"({"subTopic":[{"subTopic":["x"]}]})")), TypeError);
}

// A translation is used only if it fills what the original fills. In the first row the original
// has a long text and the translation's is empty, so "T" stays; in the second both are empty, so
// "E" is chosen. A blank title counts as missing, "EN_gb" finds "en", and a German reader gets the
// original even where a "de" entry exists.
TEST(NewsTest, ContentForPicksCompleteTranslations) {
  struct Case {
    const char* news;
    const char* tag;
    const char* title;
  } cases[] = {
      {R"({"title":"T","shortText":"S","longText":"L","translations":{"en":{"title":"E","shortText":"ES","longText":""}}})",
       "en", "T"},
      {R"({"title":"T","shortText":"S","longText":"","translations":{"en":{"title":"E","shortText":"ES","longText":""}}})",
       "en", "E"},
      {R"({"title":"T","shortText":"S","translations":{"en":{"title":"E","shortText":"ES"}}})",
       "EN_gb", "E"},
      {R"({"title":"T","translations":{"de":{"title":"D"}}})", "de-AT", "T"},
      {R"({"title":"T","translations":{"en":{"title":" "}}})", "en", "T"},
      {R"({"title":"T","translations":["x"]})", "en", "T"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.news);
    EXPECT_EQ(News::fromMap(parse(c.news)).contentFor(c.tag).title, c.title);
  }
  // Translations that are not an object read as none. A translation also drops a numeric title
  // silently, while the news item itself throws for a numeric text.
  EXPECT_FALSE(News::fromMap(parse(R"({"translations":["x"]})")).translations);
  auto loose = NewsTranslation::fromMap(parse(R"({"title":5,"shortText":"s"})"));
  EXPECT_FALSE(loose.title);
  EXPECT_THROW(News::fromMap(parse(R"({"longText":1})")), TypeError);
}

TEST(HelpTest, ReplacesAndChecksTarget) {
  Help help;
  help.updateFromMap(parse(R"({"title":"t","question":"q","answer":"a","target":"x"})"));
  EXPECT_EQ(help.answer, "a");
  EXPECT_FALSE(help.expanded);
  // The second map has no answer, so the first one's is cleared, not kept.
  help.updateFromMap(parse(R"({"title":"t"})"));
  EXPECT_FALSE(help.answer);
  EXPECT_THROW(help.updateFromMap(parse(R"({"target":1})")), TypeError);
}

}  // namespace
}  // namespace mensalo
