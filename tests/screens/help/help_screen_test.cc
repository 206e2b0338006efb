/*
 * Checks how help entries are parsed and sorted from a backend reply, and how the screen shows,
 * opens and reloads them. The fixture replaces the screen's public call with one that records the
 * request and hands out an unfulfilled future, so the screen stays in its loading state until a
 * test calls answer(). The usual order is therefore open, look at the loading state, answer, then
 * look at the list.
 */
#include <gtest/gtest.h>
#include <gtkmm/revealer.h>

#include "src/screens/help/help_screen.h"
#include "tests/screens/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

Json helpReply(std::vector<std::pair<std::string, std::string>> entries) {
  Json models = Json::array();
  for (const auto& [id, title] : entries)
    models.push_back(
        {{"id", id}, {"title", title}, {"question", "Frage " + id}, {"answer", "Antwort " + id}});
  return Json{{"success", true}, {"data", {{"models", models}}}};
}

TEST(HelpEntries, SortedByTitleWithCaseIgnored) {
  Json reply = helpReply({{"1", "Zahlung"},
                          {"2", "bestellen"},
                          {"3", "Abmelden"},
                          {"4", "Bestellen"},
                          {"5", "Ärger"}});
  reply["data"]["models"].push_back({{"id", "6"}});  // no title: sorts as the empty text
  reply["data"]["models"].push_back("no map");
  // Titles 2 and 4 are equal once case is ignored, so they keep the order of the reply. "Ärger"
  // comes after "Zahlung", because its first letter is not sorted as an A. The plain string in the
  // list is dropped without failing the rest.
  auto entries = HelpScreen::entriesFrom(reply);
  ASSERT_TRUE(entries);
  std::vector<std::string> ids;
  for (const auto& e : *entries)
    ids.push_back(e.id.value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"6", "3", "2", "4", "1", "5"}));
  // A refusal, missing data, models that are no list and a reply that is no map each give no
  // result, which a caller can tell from an empty list.
  for (const Json& bad : {Json{{"success", false}}, Json{{"success", true}},
                          Json{{"success", true}, {"data", {{"models", "x"}}}}, Json("x")}) {
    EXPECT_FALSE(HelpScreen::entriesFrom(bad)) << bad.dump();
  }
}

class HelpScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  std::unique_ptr<HelpScreen> screen() {
    auto help = std::make_unique<HelpScreen>();
    help->publicCall = [this](const std::string& procedure, const Json& kwargs) {
      calls.push_back(procedure + " " + kwargs.dump());
      held.emplace_back();
      return held.back().future();
    };
    return help;
  }
  // Fulfils the oldest waiting call first. The promise is taken out of the list before its value
  // is set, so a new call made in response can append to the list without disturbing it.
  void answer(Json reply) {
    ASSERT_FALSE(held.empty());
    Promise<Json> next = held.front();
    held.erase(held.begin());
    next.setValue(std::move(reply));
    settle();
  }
  std::vector<std::string> calls;
  std::vector<Promise<Json>> held;
};

TEST_F(HelpScreenTest, ListsTheEntriesAndOpensAnAnswerOnATap) {
  auto& help = open(screen());
  EXPECT_TRUE(help.isLoading());
  EXPECT_TRUE(named("help_loading"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "public.list.help {\"target\":\"app\",\"offset\":0,\"count\":100}");
  answer(helpReply({{"h-2", "Rechnungen"}, {"h-1", "bestellen"}}));
  EXPECT_FALSE(named("help_loading"));
  ASSERT_EQ(help.helpEntries().size(), 2u);
  EXPECT_EQ(help.helpEntries()[0].id, "h-1");
  auto* answer0 = dynamic_cast<Gtk::Revealer*>(Glib::wrap(allNamed("help_answer_section")[0]));
  ASSERT_TRUE(answer0);
  EXPECT_FALSE(answer0->get_reveal_child());
  tap("help_entry_0");
  EXPECT_TRUE(help.helpEntries()[0].expanded);
  EXPECT_TRUE(answer0->get_reveal_child());
  EXPECT_FALSE(help.helpEntries()[1].expanded);
  // A change of theme loads the entries again; the pictures show the second entry open.
  snapshots("help_screen", [&] {
    while (!held.empty())
      answer(helpReply({{"h-2", "Rechnungen"}, {"h-1", "bestellen"}}));
    if (!help.helpEntries()[1].expanded) tap("help_entry_1");
    advanceClock(400);
  });
  // One load on opening and three more while the pictures are taken.
  EXPECT_EQ(calls.size(), 4u);
}

TEST_F(HelpScreenTest, AFailedReloadKeepsTheEntriesAndSaysSo) {
  auto& help = open(screen());
  answer(helpReply({{"h-1", "Bestellen"}}));
  // The second load is left waiting on purpose: isLoading() must be true again before the refusal
  // arrives.
  unawaited(help.loadHelp());
  settle();
  EXPECT_TRUE(help.isLoading());
  answer(Json{{"success", false}, {"error-code", 111}});
  EXPECT_FALSE(help.isLoading());
  ASSERT_EQ(help.helpEntries().size(), 1u);
  EXPECT_TRUE(named("help_entry_0"));
  EXPECT_TRUE(textShown(texts->screen_help_error_title_could_not_load()));
}

}  // namespace
}  // namespace mensalo::testing
