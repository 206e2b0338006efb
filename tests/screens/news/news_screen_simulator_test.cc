/*
 * Shows the news screen with data from a simulated backend, checks the loaded cards and writes
 * pictures of the result. The fixture fills a service provider with its own services, and open
 * installs it on a box, puts the screen inside and waits until the news and the initial jump are
 * done. The tests sign in first, because the screen loads through that session.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/news/news_image_frame.h"
#include "src/screens/news/news_screen.h"
#include "src/services/news_service.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/content_screen.h"
#include "tests/services/features/simulator_fixture.h"
#include "tests/support/picture_check.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// The news screen of a demo customer against the simulator over loopback, as pictures.
class NewsScreenSimulatorTest : public testing::SimulatorFixture {
 public:
  static void SetUpTestSuite() { WidgetTester::initGtk(); }

  NewsScreenSimulatorTest() {
    // A global switch: animations jump to their final value, so pictures do not catch them
    // halfway. The destructor resets it for later tests in the same process.
    AnimatedValue::setJumpToEnd(true);
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    provider->newsService = &news;
  }
  ~NewsScreenSimulatorTest() override {
    // Destroys the widgets while the services they use still exist, since members go only after
    // this body. The window is null if open was never called.
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    AnimatedValue::setJumpToEnd(false);
  }

  NewsScreen& open(std::optional<std::string> id, int width, int height) {
    auto* host = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
    ServiceProvider::install(*host, provider);
    screen = Gtk::manage(new NewsScreen(std::move(id), std::nullopt));
    host->pack_start(*screen, true, true);
    window = WidgetTester::showInWindow(*host, width, height);
    // Waits for the fourth card too, not just for the end of loading. This is EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(pumpUntil(clock, [&] {
      WidgetTester::pump();
      return !screen->loadingNews() && screen->cardAt(3) != nullptr && screen->initialJumpHandled();
    }));
    for (int i = 0; i < 5; ++i) {
      gtk_container_check_resize(GTK_CONTAINER(window));
      settle(20);
      WidgetTester::pump();
    }
    return *screen;
  }

  NewsService news{service};
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  // Declared after texts, from which it is initialised.
  ScopedAppLocalizations catalogue{texts};
  std::shared_ptr<ServiceProvider> provider = std::make_shared<ServiceProvider>();
  NewsScreen* screen = nullptr;
  GtkWindow* window = nullptr;
};

TEST_F(NewsScreenSimulatorTest, TheDemoNewsWithPicturesAndText) {
  auto user = signIn("10001", "Mensa-Demo-1");
  auto& s = open(std::nullopt, 1280, 900);
  ASSERT_EQ(s.newsList().size(), 4u);
  // Only the first three of the four cards are checked for a loaded picture.
  for (int i = 0; i < 3; ++i) {
    auto* frame = dynamic_cast<NewsImageFrame*>(Glib::wrap(
        WidgetTester::findByName(GTK_WIDGET(window), "news_card_image_" + std::to_string(i))));
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->showsPlaceholder()) << i;
  }
  EXPECT_TRUE(WidgetTester::findByText(GTK_WIDGET(window), "Sommerfest mit Grillbuffet"));
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "news_screen_simulator_wide"), 1280, 900));
}

TEST_F(NewsScreenSimulatorTest, NarrowWithADeepLinkToTheLastPicture) {
  auto user = signIn("10001", "Mensa-Demo-1");
  auto& s = open(std::string("news-303"), 760, 900);
  EXPECT_TRUE(s.initialJumpHandled());
  EXPECT_GT(s.content()->scrollController()->get_value(), 0);
  int x = 0, y = 0;
  ASSERT_TRUE(s.cardAt(2)->translate_coordinates(*s.content(), 0, 0, x, y));
  const double page = s.content()->scrollController()->get_page_size();
  // The card's top lies at a fraction of the free height: with a page of 800, a card of 400 and an
  // alignment of 0.5 it would be 200.
  EXPECT_NEAR(y, NewsScreen::kJumpAlignment * (page - s.cardAt(2)->get_allocated_height()), 2);
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "news_screen_simulator_narrow_link"), 760, 900));
}

}  // namespace
}  // namespace mensalo
