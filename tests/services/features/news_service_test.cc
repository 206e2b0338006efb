/*
 * Checks how the news service loads, caches and emits a user's news when the user, the session or
 * the environment changes while loads are open. The fixture holds each reply of the news procedure
 * until a test answers it by index, in order of request; a sign-in already makes the first
 * request. Emitted lists are logged as joined titles, so an empty string stands for an empty list
 * and an empty log for no emission.
 */
#include <gtest/gtest.h>

#include "src/services/news_service.h"
#include "tests/services/auth/auth_fixture.h"

namespace mensalo {
namespace {

Json newsMap(const std::string& id, const std::string& title) {
  return {{"id", id}, {"title", title}, {"longText", "<p>" + title + "</p>"}};
}

class NewsServiceTest : public testing::AuthFixture {
 protected:
  NewsServiceTest() {
    answer("get.caller.news", [this](const Ctx& c, Reply r) { held.push_back({c.authid, r}); });
    listener = news.news().listen([this](const std::vector<News>& list) {
      std::string titles;
      for (const auto& n : list)
        titles += (titles.empty() ? "" : ",") + n.title.value_or("?");
      emitted.push_back(titles);
    });
  }

  struct Held {
    std::string authid;
    Reply reply;
  };

  void answerHeld(std::size_t index, Json args) {
    held.at(index).reply->result(std::move(args));
    clock.drain();
  }

  NewsService news{service};
  std::vector<Held> held;
  std::vector<std::string> emitted;
  // Declared last and so destroyed first: the listener's callback writes to emitted, which must
  // still exist while it can run.
  Subscription listener;
};

TEST_F(NewsServiceTest, ASignedInUserLoadsAndCachesItsNews) {
  auto user = signedInCustomer();
  ASSERT_EQ(held.size(), 1u);
  answerHeld(0, Json::array({newsMap("n1", "Sommerfest"), newsMap("n2", "Neue Karte")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{"Sommerfest,Neue Karte"}));
  auto cached = news.cachedNews(user);
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->at(1).id, "n2");
}

TEST_F(NewsServiceTest, RefreshWithTheCacheEmitsTheCachedListThenTheLoadedOne) {
  auto user = signedInCustomer();
  answerHeld(0, Json::array({newsMap("n1", "Alt")}));
  emitted.clear();
  // The future completes with the loaded list, not with the cached one, so it is still open after
  // the first emission.
  auto refreshed = news.refresh(user, true);
  clock.drain();
  EXPECT_EQ(emitted, (std::vector<std::string>{"Alt"}));
  EXPECT_FALSE(refreshed.isReady());
  answerHeld(1, Json::array({newsMap("n1", "Alt"), newsMap("n3", "Neu")}));
  EXPECT_TRUE(refreshed.hasValue());
  EXPECT_EQ(emitted, (std::vector<std::string>{"Alt", "Alt,Neu"}));

  // Without the cache only the loaded list comes; an empty reply is a list too.
  emitted.clear();
  unawaited(news.refresh(user));
  clock.drain();
  EXPECT_TRUE(emitted.empty());
  answerHeld(2, Json::array());
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
  EXPECT_TRUE(news.cachedNews(user)->empty());
}

// A reply without positional arguments brings no list: nothing is emitted and the news shown stay;
// an empty list of them is a list, which empties the news.
TEST_F(NewsServiceTest, AReplyWithoutPositionalArgumentsKeepsTheNews) {
  struct Case {
    const char* name;
    Json args;
    Json kwargs;
    std::vector<std::string> emitted;
    std::size_t cached;
  };
  // Args are null, not an empty array, where the reply has no positional part. WAMP puts
  // positional arguments before keyword arguments, so a reply with keywords alone still brings an
  // empty list and empties the news.
  const Case cases[] = {
      {"no arguments", nullptr, Json::object(), {}, 1},
      {"keyword arguments alone", nullptr, Json{{"total", 0}}, {""}, 0},
      {"an empty list", Json::array(), Json::object(), {""}, 0},
  };
  auto user = signedInCustomer();
  for (const Case& c : cases) {
    unawaited(news.refresh(user));
    clock.drain();
    // Refills the cache with one item so that each case starts alike; back() is the newest
    // request, whose index differs from case to case.
    held.back().reply->result(Json::array({newsMap("n1", "Alt")}));
    clock.drain();
    emitted.clear();
    auto loading = news.refresh(user);
    clock.drain();
    held.back().reply->result(c.args, c.kwargs);
    clock.drain();
    EXPECT_TRUE(loading.hasValue()) << c.name;
    EXPECT_EQ(emitted, c.emitted) << c.name;
    EXPECT_EQ(news.cachedNews(user)->size(), c.cached) << c.name;
  }
}

TEST_F(NewsServiceTest, AFailedLoadEmitsNothingAndKeepsTheCache) {
  auto user = signedInCustomer();
  answerHeld(0, Json::array({newsMap("n1", "Alt")}));
  emitted.clear();
  auto failing = news.refresh(user);
  clock.drain();
  held[1].reply->error("mensalo.error.news");
  clock.drain();
  EXPECT_TRUE(failing.hasError());
  auto notAMap = news.refresh(user);
  clock.drain();
  // An item that is text instead of a map fails the whole load, and the cached list stays.
  answerHeld(2, Json::array({"text"}));
  EXPECT_TRUE(notAMap.hasError());
  EXPECT_TRUE(emitted.empty());
  EXPECT_EQ(news.cachedNews(user)->at(0).title, "Alt");
}

TEST_F(NewsServiceTest, AnotherProfileShowsAnEmptyListFirstAndNeverTheOldNews) {
  auto first = signedInCustomer();
  answerHeld(0, Json::array({newsMap("n1", "Für 4711")}));
  // The held replies by index: 0 is the first profile's sign-in load, 1 this refresh, 2 the load
  // that the second sign-in starts.
  auto late = news.refresh(first);
  clock.drain();
  emitted.clear();
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
  // The first profile's late reply is kept for it but not shown to the second one.
  answerHeld(1, Json::array({newsMap("n1", "Für 4711, neu")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
  EXPECT_EQ(news.cachedNews(first)->at(0).title, "Für 4711, neu");
  answerHeld(2, Json::array({newsMap("n9", "Für 4712")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{"", "Für 4712"}));
  // The cached list of a profile that is not current is not shown either.
  unawaited(news.refresh(first, true));
  clock.drain();
  EXPECT_EQ(emitted.size(), 2u);
}

TEST_F(NewsServiceTest, AnEnvironmentChangeEmptiesTheCacheAndDropsLoadsUnderWay) {
  auto user = signedInCustomer();
  answerHeld(0, Json::array({newsMap("n1", "Alt")}));
  unawaited(news.refresh(user));
  clock.drain();
  emitted.clear();
  service.setMode(AppMode::local);
  clock.drain();
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
  EXPECT_FALSE(news.cachedNews(user));
  // This reply belongs to the environment left behind, so it may neither be shown nor fill the
  // cache that the change of mode emptied.
  answerHeld(1, Json::array({newsMap("n1", "Aus der alten Umgebung")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
  EXPECT_FALSE(news.cachedNews(user));
}

TEST_F(NewsServiceTest, WithoutASessionNothingIsLoaded) {
  auto offline = profile("4799", std::nullopt);
  auto refreshed = news.refresh(offline, true);
  clock.drain();
  // Having nothing to load counts as success: the future completes without a request, an emission
  // or a cache entry.
  EXPECT_TRUE(refreshed.hasValue());
  EXPECT_TRUE(held.empty());
  EXPECT_TRUE(emitted.empty());
  EXPECT_FALSE(news.cachedNews(offline));
}

}  // namespace
}  // namespace mensalo
