/*
 * Shows the news screen in a GTK window while the test decides when the backend answers. The
 * constructor stores the reply of a get.caller.news call in held; a test signs a customer in,
 * calls open() and later completes the newest reply with answerNews() or an error. Signing in
 * starts a news load of its own, so a test either answers it, which gives the screen a cached
 * list, or clears held to begin without one. Layout and timers run only when pumped, so settle()
 * or settleUntil() has to stand between an action and its check.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/ui/html_view.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/news/news_image_frame.h"
#include "src/screens/news/news_screen.h"
#include "src/services/news_service.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/content_screen.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/fake_channels.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// A red 1x1 picture.
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg"
    "==";

// The number runs through id, title and text: newsItem(2) has the id "n-2" and the title
// "Nachricht 2", so a position in a list and the item's id can be compared directly.
Json newsItem(int i, std::optional<std::string> image = std::nullopt) {
  Json item = {{"id", "n-" + std::to_string(i)},
               {"title", "Nachricht " + std::to_string(i)},
               {"longText", "<p>Text der Nachricht " + std::to_string(i) +
                                " mit <a href=\" https://www.mensalo.example/n \">Link</a>.</p>"
                                "<p>Zweiter Absatz, damit die Karte etwas Höhe hat.</p>"}};
  // Without a picture the key is absent rather than empty, which is a case of its own for the
  // placeholder.
  if (image) item["imageBase64"] = *image;
  return item;
}

// Items are numbered from 0, so two lists repeat the same ids and a longer one only adds to the
// end: manyNews(8) holds what manyNews(2) holds and six more.
Json manyNews(int n) {
  Json list = Json::array();
  for (int i = 0; i < n; ++i)
    list.push_back(newsItem(i, std::string(kPng)));
  return list;
}

// The provider holds plain pointers to the services of this fixture, so the window has to be gone
// before the members are. The members screen and window refer to what the latest open() made;
// GTK's containers own the widgets themselves.
class NewsScreenTest : public testing::AuthFixture {
 public:
  // GTK has to run before open() creates the first widget; once for the suite is enough.
  static void SetUpTestSuite() { WidgetTester::initGtk(); }

  NewsScreenTest() {
    // Animations end at once, so a scroll position can be read without waiting for a movement. The
    // switch is static and outlives the fixture, which is why the destructor turns it off again.
    AnimatedValue::setJumpToEnd(true);
    answer("get.caller.news", [this](const Ctx&, Reply r) { held.push_back(r); });
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    provider->newsService = &news;
  }
  ~NewsScreenTest() override {
    // Destroyed in the body, while news and the members the provider points to still exist. A test
    // that never opened a screen has no window.
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    AnimatedValue::setJumpToEnd(false);
  }

  // The id and the index are the two forms in which a link can name an item. The default width of
  // 1280 lies in the wide layout, which starts at 1100. A second call builds another window, and
  // named() and scroll() then look only at that one.
  NewsScreen& open(std::optional<std::string> id = {}, std::optional<std::int64_t> index = {},
                   int width = 1280, int height = 720) {
    auto* host = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    // Installed before the screen is packed, so the services are in place when the screen gets its
    // parent.
    ServiceProvider::install(*host, provider);
    screen = Gtk::manage(new NewsScreen(std::move(id), index));
    host->pack_start(*screen, true, true);
    window = WidgetTester::showInWindow(*host, width, height);
    settle();
    return *screen;
  }

  // Work run by the clock can queue GTK events, and their handlers can schedule work again, so the
  // two take turns three times. It does not wait for events still to come; settleUntil() does
  // that.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      clock.drain();
      WidgetTester::pump();
    }
  }

  // The frame clock lays out new widgets on its own time: waits for it, at most a moment.
  template <typename P>
  bool settleUntil(P pred) {
    for (int round = 0; round < 50; ++round) {
      settle();
      if (pred()) return true;
      WidgetTester::waitForEvent(20);
    }
    // What the last wait brought in has not been tested yet, so the predicate gets one more try.
    return pred();
  }

  // A picture of the window once its layout is done.
  void snapshot(const std::string& name) {
    // Has a queued resize handled first, so that the picture and the size it is compared with
    // belong to the same layout.
    gtk_container_check_resize(GTK_CONTAINER(window));
    settle();
    std::string path = WidgetTester::writePng(GTK_WIDGET(window), name);
    EXPECT_TRUE(test::isDrawnPicture(path, gtk_widget_get_allocated_width(GTK_WIDGET(window)),
                                     gtk_widget_get_allocated_height(GTK_WIDGET(window))));
  }

  // Takes the newest reply, so a test that left the sign-in's reply in held still answers the
  // latest load. The reply stays in held afterwards. When held is empty the assertion leaves only
  // this helper, and the test goes on.
  void answerNews(Json list) {
    ASSERT_FALSE(held.empty());
    held.back()->result(std::move(list));
    settle();
  }

  // Gives null when no widget has the name, so the tests use it to check for absence too.
  GtkWidget* named(const std::string& name) {
    return WidgetTester::findByName(GTK_WIDGET(window), name);
  }
  Glib::RefPtr<Gtk::Adjustment> scroll() { return screen->content()->scrollController(); }

  NewsService news{service};
  std::vector<Reply> held;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  // Declared after texts, from which it is built: members are constructed in the order of their
  // declaration.
  ScopedAppLocalizations catalogue{texts};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  NewsScreen* screen = nullptr;
  GtkWindow* window = nullptr;
};

// One row of the table: the link's id and index, and the position in the list they must lead to,
// or -1 for none.
struct LinkCase {
  std::optional<std::string> id;
  std::optional<std::int64_t> index;
  std::int64_t expected;
};

// An id that matches wins over the index: {"n-3", 0} gives 3. When the id is missing, blank or
// unknown, the index counts if it lies within the list: with four items {"n-9", 3} gives 3, while
// 4 and -1 both give -1.
TEST(NewsDeepLinks, IdFirstThenAnIndexInRange) {
  std::vector<News> list;
  for (int i = 0; i < 4; ++i)
    list.push_back(News::fromMap(newsItem(i)));
  // Blanks around the id in the list itself: the row "n-2" shows that they are ignored on this
  // side as well as in the link.
  list[2].id = "  n-2 ";
  const std::vector<LinkCase> cases = {
      {"n-1", std::nullopt, 1},
      {"  n-1\t", std::nullopt, 1},
      {"n-2", std::nullopt, 2},
      {"n-9", 3, 3},
      {"n-9", std::nullopt, -1},
      {std::nullopt, 0, 0},
      {std::nullopt, 3, 3},
      {std::nullopt, 4, -1},
      {std::nullopt, -1, -1},
      {"   ", 1, 1},
      {"n-3", 0, 3},
      {std::nullopt, std::nullopt, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.value_or("(none)") + " / " +
                 (c.index ? std::to_string(*c.index) : std::string("(none)")));
    EXPECT_EQ(NewsScreen::resolveInitialNewsIndex(c.id, c.index, list), c.expected);
  }
  // In an empty list even index 0 is out of range.
  EXPECT_EQ(NewsScreen::resolveInitialNewsIndex("n-0", 0, {}), -1);
}

TEST_F(NewsScreenTest, ShowsALoadingCardUntilTheNewsArrive) {
  auto user = signedInCustomer();
  held.clear();  // the sign-in's own load
  auto& s = open();
  EXPECT_TRUE(s.loadingNews());
  EXPECT_TRUE(named("news_loading_card"));
  answerNews(manyNews(3));
  EXPECT_FALSE(s.loadingNews());
  EXPECT_FALSE(named("news_loading_card"));
  // Cards are numbered from 0, so this is the last of the three.
  ASSERT_TRUE(named("news_card_2"));
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(named("news_card_title_0"))), std::string("Nachricht 0"));
  EXPECT_TRUE(WidgetTester::findByText(GTK_WIDGET(window), "News"));
}

TEST_F(NewsScreenTest, CachedNewsShowAtOnceAndALinkedCachedItemIsScrolledToWithoutWaiting) {
  auto user = signedInCustomer();
  // Completes the sign-in's load before the screen exists; this is the list the screen finds in
  // the cache.
  answerNews(manyNews(12));
  held.clear();
  auto& s = open(std::string("n-6"));
  EXPECT_TRUE(s.loadingNews());  // the fresh list is still on its way
  EXPECT_FALSE(named("news_loading_card"));
  ASSERT_TRUE(named("news_card_11"));
  EXPECT_TRUE(settleUntil([&] { return s.initialJumpHandled(); }));
  ASSERT_GT(scroll()->get_value(), 0);

  // The card's top sits just below the top of the view.
  int x = 0, y = 0;
  // Gives the card's top relative to the visible area, with the scrolling already taken into
  // account.
  ASSERT_TRUE(s.cardAt(6)->translate_coordinates(*s.content(), 0, 0, x, y));
  const double page = scroll()->get_page_size();
  // The alignment is a share of the height left over beside the card: with a page of 700 and a
  // card of 200, the top stands at 500 times kJumpAlignment. Two pixels of tolerance cover
  // rounding.
  const double expected = NewsScreen::kJumpAlignment * (page - s.cardAt(6)->get_allocated_height());
  EXPECT_NEAR(y, expected, 2);
  snapshot("news_screen_deep_link");

  // A later list does not move the view again.
  const double at = scroll()->get_value();
  answerNews(manyNews(12));
  EXPECT_DOUBLE_EQ(scroll()->get_value(), at);
}

TEST_F(NewsScreenTest, ALinkThatTheCachedListMissesWaitsForTheFreshList) {
  auto user = signedInCustomer();
  answerNews(manyNews(2));
  held.clear();
  auto& s = open(std::nullopt, 6);
  // The cached list has only positions 0 and 1, so index 6 leaves the jump open. The fresh list of
  // eight has that position.
  EXPECT_FALSE(s.initialJumpHandled());
  answerNews(manyNews(8));
  EXPECT_TRUE(settleUntil([&] { return s.initialJumpHandled(); }));
  EXPECT_GT(scroll()->get_value(), 0);
}

TEST_F(NewsScreenTest, ALinkThatNothingMatchesIsDroppedOnceLoaded) {
  auto user = signedInCustomer();
  held.clear();
  auto& s = open(std::string("missing"), 12);
  answerNews(manyNews(5));
  // Handled means given up here: neither the id nor index 12 fits a list of five, and the view
  // stays at the top.
  EXPECT_TRUE(settleUntil([&] { return s.initialJumpHandled(); }));
  EXPECT_EQ(scroll()->get_value(), 0);
}

// While the cards wait to be rebuilt for the window's width, a linked item's jump waits for that
// rebuild, not frame by frame: each of those frames drew the whole screen again.
TEST_F(NewsScreenTest, AJumpWaitingForTheRelayoutDoesNotRedrawEveryFrame) {
  auto user = signedInCustomer();
  held.clear();
  // Built by hand because open() ends with settle(), which would drain the clock and run the
  // relayout that must stay pending.
  auto* host = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  ServiceProvider::install(*host, provider);
  screen = Gtk::manage(new NewsScreen(std::string("n-3"), std::nullopt));
  host->pack_start(*screen, true, true);
  int draws = 0;
  // Only counts: returning false lets the normal drawing go on. The last argument connects the
  // handler ahead of the default one, which could otherwise end the signal first.
  screen->signal_draw().connect(
      [&draws](const Cairo::RefPtr<Cairo::Context>&) {
        ++draws;
        return false;
      },
      false);
  // Shown at its width without running the scheduler: the relayout for that width is pending.
  window = WidgetTester::showInWindow(*host, 1280, 720);
  // The drawing done while the window was first shown does not count.
  draws = 0;
  // These waits handle events but never drain the clock, so the relayout stays pending through all
  // 15 of them.
  for (int i = 0; i < 15; ++i)
    WidgetTester::waitForEvent(20);
  EXPECT_LE(draws, 1);
  // Once the relayout has run and the list is there, the jump is made.
  settle();
  answerNews(manyNews(8));
  EXPECT_TRUE(settleUntil([&] { return screen->initialJumpHandled(); }));
  EXPECT_GT(scroll()->get_value(), 0);
}

TEST_F(NewsScreenTest, AFailedLoadEndsTheLoadingCardWithTheError) {
  auto user = signedInCustomer();
  held.clear();
  auto& s = open();
  // The backend's own message travels in the keyword arguments and must appear word for word.
  held.back()->error("mensalo.error.news", Json::array(),
                     {{"userMessage", "Die News sind gerade nicht verfügbar."}});
  settle();
  EXPECT_FALSE(s.loadingNews());
  EXPECT_FALSE(named("news_loading_card"));
  ASSERT_TRUE(named("news_load_error"));
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(named("news_load_error_text"))),
            std::string("Die News sind gerade nicht verfügbar."));
  snapshot("news_screen_load_error");

  // Without a message of the backend the catalogue's text stands in.
  held.clear();
  // A second screen in a new window; held was emptied, so its last entry is this screen's request.
  auto& other = open();
  held.back()->error("wamp.error.runtime_error");
  settle();
  EXPECT_EQ(*other.loadError(), texts->screen_login_dialog_error_server_issues_text());
}

TEST_F(NewsScreenTest, TheWideLayoutStartsAtExactly1100Pixels) {
  auto user = signedInCustomer();
  answerNews(manyNews(1));
  open(std::nullopt, std::nullopt, 1100, 700);
  // A widget has a width of 1 until its first layout, so a larger one means that the picture has
  // its place. It is looked up by name each time because a relayout builds the cards anew.
  auto laidOut = [this] {
    GtkWidget* p = named("news_card_image_0");
    return p != nullptr && gtk_widget_get_allocated_width(p) > 1;
  };
  ASSERT_TRUE(settleUntil(laidOut));
  GtkWidget* picture = named("news_card_image_0");
  EXPECT_EQ(gtk_widget_get_allocated_width(picture), NewsScreen::kWidePictureWidth);
  EXPECT_NEAR(gtk_widget_get_allocated_height(picture), 180, 1);
  snapshot("news_screen_wide_1100");

  WidgetTester::resize(window, 1099, 700);
  // The wide picture may still be there just after the resize, so being laid out is not enough:
  // its width must have changed too.
  ASSERT_TRUE(settleUntil([&] {
    return laidOut() && gtk_widget_get_allocated_width(named("news_card_image_0")) !=
                            NewsScreen::kWidePictureWidth;
  }));
  // Looked up again, since the earlier pointer belonged to the card of the wide layout.
  picture = named("news_card_image_0");
  EXPECT_GT(gtk_widget_get_allocated_width(picture), NewsScreen::kWidePictureWidth);
  EXPECT_NEAR(gtk_widget_get_allocated_height(picture),
              gtk_widget_get_allocated_width(picture) / NewsImageFrame::kAspectRatio, 1);
  snapshot("news_screen_narrow_1099");
}

TEST_F(NewsScreenTest, WithoutASignedInUserNothingIsShown) {
  auto& s = open();
  EXPECT_FALSE(s.loadingNews());
  EXPECT_FALSE(named("news_loading_card"));
  EXPECT_FALSE(named("news_card_0"));
  // No request went out either, so the screen is not silently waiting for a list.
  EXPECT_TRUE(held.empty());
}

TEST_F(NewsScreenTest, AnEnvironmentSwitchEmptiesTheScreen) {
  auto user = signedInCustomer();
  answerNews(manyNews(3));
  open();
  answerNews(manyNews(3));
  ASSERT_TRUE(named("news_card_0"));
  // The cards must go without the loading card taking their place.
  service.setMode(AppMode::local);
  settle();
  EXPECT_FALSE(named("news_card_0"));
  EXPECT_FALSE(named("news_loading_card"));
}

TEST_F(NewsScreenTest, PicturesFromDataUrlsOrBareBase64AndThePlaceholderOtherwise) {
  auto user = signedInCustomer();
  held.clear();
  open();
  // In order: a data URL, bare Base64, text that is not Base64, no picture at all, and a data URL
  // with nothing after its prefix. Only the first two can be decoded.
  answerNews(Json::array({newsItem(0, std::string("data:image/png;base64,") + kPng),
                          newsItem(1, std::string(kPng)), newsItem(2, std::string("%%%")),
                          newsItem(3), newsItem(4, std::string("data:image/png;base64,"))}));
  auto frame = [&](int i) {
    return dynamic_cast<NewsImageFrame*>(Glib::wrap(named("news_card_image_" + std::to_string(i))));
  };
  EXPECT_FALSE(frame(0)->showsPlaceholder());
  EXPECT_FALSE(frame(1)->showsPlaceholder());
  EXPECT_TRUE(frame(2)->showsPlaceholder());
  EXPECT_TRUE(frame(3)->showsPlaceholder());
  EXPECT_TRUE(frame(4)->showsPlaceholder());
  // Decoded at the width shown.
  EXPECT_EQ(frame(0)->decodedWidth(), gtk_widget_get_allocated_width(GTK_WIDGET(frame(0)->gobj())));
}

TEST_F(NewsScreenTest, LinksOpenOnlyThroughTheUrlPolicy) {
  test::FakeChannels channels;
  channels.onSuccess(embedding::channels::kUrlLauncher, "launch", true);
  auto user = signedInCustomer();
  held.clear();
  open();
  Json items = Json::array({newsItem(0)});
  // Only the first link is a web address, and it has blanks around it; the others use a script, a
  // mail with an attachment and a local file.
  items[0]["longText"] =
      "<p><a href=\" https://www.mensalo.example/n \">Web</a></p>"
      "<p><a href=\"javascript:alert(1)\">Skript</a></p>"
      "<p><a href=\"mailto:a@mensalo.example?attach=/etc/passwd\">Anhang</a></p>"
      "<p><a href=\"file:///etc/passwd\">Datei</a></p>";
  answerNews(items);
  auto* body = dynamic_cast<ui::HtmlView*>(Glib::wrap(named("news_card_body_0")));
  ASSERT_TRUE(body);
  // The card's text is laid out on the frame clock's time, after the list arrives.
  EXPECT_TRUE(settleUntil([&] { return body->get_allocated_height() > 1; }));
  const int w = body->get_allocated_width();
  const int h = body->get_allocated_height();
  // Taps down the left edge in steps of 3 pixels, so each paragraph's link is hit without knowing
  // where its line lies. One link can be hit several times, which is why the calls are not
  // counted.
  for (int y = 2; y < h; y += 3)
    body->tapAt(10, y);
  settle();
  auto launched = channels.callsTo(embedding::channels::kUrlLauncher, "launch");
  // Without this check the loop below would pass when nothing was launched at all.
  ASSERT_FALSE(launched.empty()) << w << "x" << h;
  for (const auto& call : launched) {
    // The address arrives without the blanks of the href.
    EXPECT_EQ(call.arguments["url"], "https://www.mensalo.example/n");
  }
}

}  // namespace
}  // namespace mensalo
