/*
 * Tests the customer's home at two levels. The first group calls the pure functions in namespace
 * home with plain values: grid and news measures, routes, texts, meal plan weeks and groups. The
 * second builds the real screen in a window, with its services answered by stub procedures on a
 * virtual clock. There a test sets the stub data first, then calls open() or reload(), and lets
 * settle() carry replies and layout through before it looks at widgets or recorded calls. The last
 * part takes pictures of both layouts for each tenant and brightness.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "src/config/tenant_config.h"
#include "src/extensions/date_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/client.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/change_client_group_dialog.h"
#include "src/screens/account/change_contract_dialog.h"
#include "src/screens/home/dashboard_entry_point_screen.h"
#include "src/screens/home/dashboard_home_parts.h"
#include "src/screens/home/dashboard_home_rules.h"
#include "src/screens/home/dashboard_screen.h"
#include "src/screens/home/meal_plan_download_dialog.h"
#include "src/screens/management_dashboard/management_dashboard_screen.h"
#include "src/services/feedback_service.h"
#include "src/services/news_service.h"
#include "src/services/util_service.h"
#include "src/themes/tenant_themes.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/widget_theme.h"
#include "tests/services/calendar/calendar_fixture.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::berlinDay;

// ---- measures, routes and texts ----

struct NarrowCase {
  int width;
  int gridColumns;
  int cardHeight;
  bool compact;
  bool allCards;
};

TEST(DashboardHomeRules, NarrowGridFollowsTheWidth) {
  // The pairs sit on both sides of a limit. From 479 to 480 the cards stop being compact and grow
  // from 45 to 55; from 629 to 630 a third column appears together with the full set of cards.
  const NarrowCase cases[] = {
      {300, 1, 45, true, false},  {420, 2, 45, true, false},  {479, 2, 45, true, false},
      {480, 2, 55, false, false}, {629, 2, 55, false, false}, {630, 3, 55, false, true},
      {700, 3, 55, false, true},  {1000, 4, 55, false, true},
  };
  for (const NarrowCase& c : cases) {
    SCOPED_TRACE(c.width);
    const auto m = home::narrowMetrics(c.width, 0);
    EXPECT_EQ(m.gridColumns, c.gridColumns);
    EXPECT_EQ(m.cardHeight, c.cardHeight);
    EXPECT_EQ(m.compact, c.compact);
    EXPECT_EQ(m.allCards, c.allCards);
  }
}

TEST(DashboardHomeRules, NewsPagesSideBySide) {
  // Three pictures share the width: 900 / 3 = 300, at 16:9 that is 168.75 high, and the slot adds
  // 50 for 218.75. A single item takes the whole width instead, and below 800 even five news are
  // shown one at a time.
  auto five = home::narrowMetrics(900, 5);
  EXPECT_EQ(five.newsPerPage, 3);
  EXPECT_DOUBLE_EQ(five.imageHeight, 168.75);
  EXPECT_DOUBLE_EQ(five.newsSlotHeight, 218.75);
  auto one = home::narrowMetrics(900, 1);
  EXPECT_EQ(one.newsPerPage, 1);
  EXPECT_DOUBLE_EQ(one.imageHeight, 900.0 * 9 / 16);
  EXPECT_EQ(home::narrowMetrics(799, 5).newsPerPage, 1);
}

TEST(DashboardHomeRules, WideColumnsMakeRoomForTheScrollbar) {
  // Three columns share what is left after 60 of spacing: (1160 - 60) / 3 = 366.67. The scrollbar
  // takes 10 more, which gives 363.33. A width smaller than the spacing must give 0, not a
  // negative column.
  EXPECT_NEAR(home::wideColumnWidth(1160, false), 366.67, 0.01);
  EXPECT_NEAR(home::wideColumnWidth(1160, true), 363.33, 0.01);
  EXPECT_DOUBLE_EQ(home::wideColumnWidth(40, false), 0);
  // A column of 366.67 gives a 16:9 picture 206.25 high, and the slot adds 300 below it. The arrow
  // is centred on the picture by taking 16 from half its height, and the indicator starts 20 above
  // the picture's lower edge.
  const auto news = home::wideNewsMetrics(1100.0 / 3, 4);
  EXPECT_EQ(news.pages, 1);
  EXPECT_NEAR(news.imageHeight, 206.25, 0.01);
  EXPECT_NEAR(news.slotHeight, 506.25, 0.01);
  EXPECT_NEAR(news.arrowTop, 206.25 / 2 - 16, 0.01);
  EXPECT_NEAR(news.indicatorTop, 186.25, 0.01);
  EXPECT_DOUBLE_EQ(home::wideNewsMetrics(0, 0).imageHeight, 0);
}

News newsItem(std::optional<std::string> id, std::string title = "Neu") {
  News n;
  n.id = std::move(id);
  n.title = std::move(title);
  return n;
}

// The id is trimmed and percent-encoded, so "a b&c" cannot break the query apart. A blank id is
// left out while the index stays, and a missing or negative index is left out too. For the current
// news, an index beyond the list is held to the last item: 7 of two becomes 1.
TEST(DashboardHomeRules, NewsRoutes) {
  const News spaced = newsItem(" 42 ");
  EXPECT_EQ(home::newsRoute(&spaced, 2), "/login/news?newsId=42&newsIndex=2");
  const News odd = newsItem("a b&c");
  EXPECT_EQ(home::newsRoute(&odd, std::nullopt), "/login/news?newsId=a%20b%26c");
  const News blank = newsItem("  ");
  EXPECT_EQ(home::newsRoute(&blank, 0), "/login/news?newsIndex=0");
  EXPECT_EQ(home::newsRoute(nullptr, -1), "/login/news");
  EXPECT_EQ(home::currentNewsRoute({}, 3), "/login/news");
  const std::vector<News> two{newsItem("1"), newsItem("2")};
  EXPECT_EQ(home::currentNewsRoute(two, 7), "/login/news?newsId=2&newsIndex=1");
}

TEST(DashboardHomeRules, NewsIndexIsHeldToTheList) {
  // The arguments are the index and the number of news. With no news the result is 0, not -1.
  EXPECT_EQ(home::clampNewsIndex(3, 2), 1);
  EXPECT_EQ(home::clampNewsIndex(3, 0), 0);
  EXPECT_EQ(home::clampNewsIndex(1, 5), 1);
}

TEST(DashboardHomeRules, NewsTexts) {
  // Tags are removed and a non-breaking space entity vanishes without leaving a blank, hence
  // "GutenAppetit". A blank short text falls back to the long one.
  EXPECT_EQ(home::newsContentText("<p>Guten&nbsp;Appetit</p>", "lang"), "GutenAppetit");
  EXPECT_EQ(home::newsContentText("  ", " <b>Lang</b> "), "Lang");
  EXPECT_EQ(home::newsContentText(std::nullopt, std::nullopt), "");
  EXPECT_EQ(home::newsTitleText("  Titel ", "News", "x"), "Titel");
  EXPECT_EQ(home::newsTitleText(" ", "", "News"), "News");
  EXPECT_EQ(home::newsImageText("data:image/png;base64,QUJD"), "QUJD");
  EXPECT_EQ(home::newsImageText("QUJD"), "QUJD");
  // The trimmed id names the widget; the position in the list stands in when there is no id.
  EXPECT_EQ(home::newsKeySuffix(newsItem(" 7 "), 2), "7");
  EXPECT_EQ(home::newsKeySuffix(newsItem(std::nullopt), 2), "2");
  // The colon is added only where the translation does not already end in one, and the result
  // always ends in a single space for the dish that follows.
  EXPECT_EQ(home::todaysMealPrefix("Heute gibt es"), "Heute gibt es: ");
  EXPECT_EQ(home::todaysMealPrefix("Today's meal:"), "Today's meal: ");
}

// Without a client or without any name there is no value at all, which differs from an empty name.
// A blank given name is skipped, so the surname stands without a leading space.
TEST(DashboardHomeRules, WelcomeName) {
  User user(UserArgs{.username = "1"});
  EXPECT_EQ(home::welcomeName(&user), std::nullopt);
  user.client = Client::fromMap(Json{{"id", "c"}, {"vCard", {{"names", Json::array()}}}});
  EXPECT_EQ(home::welcomeName(&user), std::nullopt);
  user.client = Client::fromMap(
      Json{{"id", "c"},
           {"vCard", {{"names", Json::array({{{"givenName", " "}, {"surname", "Meyer"}}})}}}});
  EXPECT_EQ(home::welcomeName(&user), "Meyer");
}

TEST(DashboardHomeRules, RouteCardsOfTheGrid) {
  const auto de = lookupAppLocalizations("de");
  // The short list is the start of the long one: profile and invoices, as shown where the grid has
  // no room for all cards.
  const std::vector<DashboardCardData> two = home::dashboardCards(de, false);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].route, "/profiles");
  EXPECT_EQ(two[0].title, "Profil");
  EXPECT_EQ(two[0].subtitle, "wechseln");
  EXPECT_EQ(two[1].route, "/invoicing");
  EXPECT_EQ(two[1].icon, U'\uEF63');

  const std::vector<DashboardCardData> all = home::dashboardCards(de, true);
  std::vector<std::string> routes;
  std::vector<char32_t> icons;
  for (const auto& card : all) {
    routes.push_back(card.route);
    icons.push_back(card.icon);
  }
  EXPECT_EQ(routes, (std::vector<std::string>{"/profiles", "/invoicing", "/customer_data", "/news",
                                              "/settings", "/help", "/feedback", ""}));
  EXPECT_EQ(icons, (std::vector<char32_t>{U'\uEA21', U'\uEF63', U'\uF0D3', U'\uEB81', U'\uE8B8',
                                          U'\uE8FD', U'\uE87F', U'\uE9BA'}));
  // The last card carries an empty route in the list above and is recognised as the sign-out card,
  // so it must not be treated as a place to go to.
  EXPECT_TRUE(all.back().isSignOut());
  EXPECT_EQ(all.back().title, "Abmelden");
  // The help and sign-out icons point the other way in right-to-left text.
  EXPECT_TRUE(all[5].mirrored && all[7].mirrored);
  EXPECT_FALSE(all[4].mirrored);
  // Without a catalogue the texts are empty, never missing.
  EXPECT_EQ(home::dashboardCards(nullptr, false)[0].subtitle, "");
}

TEST(DashboardHomeRules, FoodCardPictureOfEachTenant) {
  struct Case {
    Tenant tenant;
    std::string asset;
    bool dedicated;
    double zoom;
  };
  const Case cases[] = {
      {Tenant::vik, "assets/images/header/dashboard_no_food.jpg", true, 1},
      // The others show their first branding picture, brought close about its top centre.
      {Tenant::orv, "assets/" + *TenantConfig::of(Tenant::orv).branding.loginBackground, false,
       1.7},
      {Tenant::plattora, "assets/" + *TenantConfig::of(Tenant::plattora).branding.loginBackground,
       false, 1.7},
  };
  // The expected paths come from the tenant's own configuration with the "assets/" prefix put
  // before them, so a changed branding picture does not break this test.
  for (const Case& c : cases) {
    SCOPED_TRACE(TenantConfig::of(c.tenant).key);
    const auto picture = home::foodInfoPicture(TenantConfig::of(c.tenant).branding);
    EXPECT_EQ(picture.asset, c.asset);
    EXPECT_EQ(picture.dedicated, c.dedicated);
    EXPECT_DOUBLE_EQ(picture.zoom, c.zoom);
  }
}

struct WeekCase {
  TZDateTime today;
  std::string firstTitle;
  std::string firstCaption;
  int checkIndex;
  std::string checkTitle;
  std::string checkCaption;
};

TEST(DashboardHomeRules, MealPlanWeeks) {
  const WeekCase cases[] = {
      // A Wednesday in week 5: weeks 5 to 17.
      {berlinDay(2025, 1, 29), "KW 5", "27.1.2025 - 31.1.2025", 12, "KW 17",
       "21.4.2025 - 25.4.2025"},
      // The week before the clocks go back: the next option is still a Monday at midnight.
      {berlinDay(2025, 10, 22), "KW 43", "20.10.2025 - 24.10.2025", 1, "KW 44",
       "27.10.2025 - 31.10.2025"},
      // 29 December 2025 is a Monday of week 1 of 2026.
      {berlinDay(2025, 12, 29), "KW 1", "29.12.2025 - 2.1.2026", 1, "KW 2", "5.1.2026 - 9.1.2026"},
  };
  for (const WeekCase& c : cases) {
    // The list has the current week and the twelve after it. From Monday 27 January 2025, twelve
    // weeks on is 21 April, which turns week 5 into week 17. The caption runs from Monday to
    // Friday.
    const auto options = home::buildMealPlanWeekOptions(c.today, "de");
    ASSERT_EQ(options.size(), 13u);
    EXPECT_EQ(options[0].title, c.firstTitle);
    EXPECT_EQ(options[0].caption, c.firstCaption);
    EXPECT_EQ(options[c.checkIndex].title, c.checkTitle);
    EXPECT_EQ(options[c.checkIndex].caption, c.checkCaption);
    for (const auto& option : options) {
      const auto local = option.monday.localTime();
      // Rounding down to the day changes nothing only at local midnight. Adding seven times 24
      // hours to Monday 20 October 2025 would land on Sunday at 23:00, because that week has an
      // extra hour, and both checks would fail.
      EXPECT_EQ(local, date::floor<date::days>(local)) << option.caption;
      EXPECT_EQ(date::weekday(date::floor<date::days>(local)), date::Monday);
    }
  }
  // The language decides the order of day and month as well as the separators.
  EXPECT_EQ(home::weekRangeCaption(berlinDay(2025, 2, 3), "en"), "2/3/2025 - 2/7/2025");
}

MealGroup group(std::optional<std::string> mealGroupId, std::optional<std::string> id,
                std::string name) {
  MealGroup g;
  g.mealGroupId = std::move(mealGroupId);
  g.id = std::move(id);
  g.name = std::move(name);
  return g;
}

TEST(DashboardHomeRules, OfferedMealGroups) {
  FoodDay today;
  today.mealsGroups = std::vector<MealGroup>{group(std::nullopt, std::nullopt, "Ohne"),
                                             group("mg-1", std::nullopt, "Menü 1")};
  // A group with neither id is left out, since there would be nothing to ask a plan for. Today's
  // groups are enough here, so no other days are passed.
  auto offered = home::availableMealPlanGroups(&today, {});
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].name, "Menü 1");

  std::vector<std::shared_ptr<FoodDay>> days;
  for (int i = 0; i < 2; ++i) {
    auto day = std::make_shared<FoodDay>();
    day->mealsGroups = std::vector<MealGroup>{group(std::nullopt, "A", "A" + std::to_string(i)),
                                              group("B", "b-rec", "B" + std::to_string(i))};
    days.push_back(day);
  }
  // Without today the groups are gathered from the loaded days. Each of the two appears on both
  // days but is offered once, under the name seen first: "A0" and not "A1". Either kind of id is
  // enough for a group to be offered.
  offered = home::availableMealPlanGroups(nullptr, days);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].name, "A0");
  EXPECT_EQ(offered[1].name, "B0");
}

// ---- the screen ----

// The home of a signed-in customer in a window's dialog layer below a service provider, with
// its services against the in-process router on the virtual clock (Monday 2026-03-02).
class HomeTest : public testing::CalendarFixture {
 protected:
  HomeTest() {
    test::useTheme(Brightness::light);
    // The handler reads failNews and newsReply when a request arrives, so a test can change them
    // between two loads without registering a new answer.
    answer("get.caller.news", [this](const Ctx&, Reply r) {
      if (failNews) {
        r->error("mensalo.error.news");
      } else {
        r->result(newsReply);
      }
    });
    answer("get.caller.feedback.unread.message.count",
           [this](const Ctx&, Reply r) { r->result(Json::array({unread})); });
    answer("set.caller.upgrade.client.group", [](const Ctx&, Reply r) { r->result(); });
    answer("get.caller.meal.plan.pdf", [](const Ctx&, Reply r) {
      r->result(Json::array(), {{"file", "JVBERi0xLjQK"}});
    });
    // Sign-in comes before the screen exists, so the first load already finds a customer. The
    // client's name is what the welcome text of the wide layout shows.
    customer = signedInCustomer();
    customer->client = Client::fromMap(
        Json{{"id", "client/1"},
             {"vCard", {{"names", Json::array({{{"givenName", "Mia"}, {"surname", "Meyer"}}})}}}});
    // Most tests want no account notice; those that do set it again.
    service.changeContract.reset();
    service.upgradeClientGroups.clear();
    settings->languageCode = "de";
    provider = std::make_shared<ServiceProvider>();
    provider->settings = settings;
    provider->tenant = Tenant::orv;
    provider->authenticationService = &service;
    provider->settingsService = &settingsService;
    provider->calendarService = &calendar;
    provider->newsService = &news;
    provider->feedbackService = &feedback;
    // The provider is installed on the frame around the dialog host, so both the screen and the
    // dialogs opened above it sit below it.
    ServiceProvider::install(frame, provider);
    frame.pack_start(host, true, true);
    window.add(frame);
  }
  // Dialogs go first, then the screen they were opened from. The fixture's services are still
  // alive in this body, so the last settle() can run work that was already queued. The theme is
  // global and is set back to light for the next test.
  ~HomeTest() override {
    while (host.openCount() > 0)
      host.popTop();
    if (entry != nullptr) {
      static_cast<Gtk::Container&>(host).remove(*entry);
      delete entry;
    }
    settle();
    test::useTheme(Brightness::light);
  }

  // Ids count from 0 and titles from 1: the first item is "n0" with the title "Nachricht 1".
  static Json newsJson(int count) {
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
      list.push_back({{"id", "n" + std::to_string(i)},
                      {"title", "Nachricht " + std::to_string(i + 1)},
                      {"shortText", "<p>Kurz&nbsp;und gut</p>"}});
    }
    return list;
  }

  // Builds a new entry screen and overwrites the pointer to the last one. A test that opens twice
  // must remove and delete the earlier screen itself. Stub data and tenant have to be in place
  // before this call, since the first load runs inside it.
  DashboardScreen& open(int width = 700, int height = 900, std::string role = "user") {
    entry = new DashboardEntryPointScreen(role);
    host.add(*entry);
    window.set_default_size(width, height);
    window.show_all();
    WidgetTester::resize(window.gobj(), width, height);
    settle();
    return home();
  }
  // Needs an opened entry that shows the customer's home. With a management role the cast gives
  // null, and the reference would be invalid.
  DashboardScreen& home() { return *dynamic_cast<DashboardScreen*>(entry->shown()); }
  void resize(int width, int height = 900) {
    WidgetTester::resize(window.gobj(), width, height);
    settle();
  }
  // Lets animations (the cart bar's slide) run to their end.
  void runAnimations() {
    // Twenty steps of 50 ms make one second of virtual time. Settling after each step lets the
    // frames in between be drawn.
    for (int i = 0; i < 20; ++i) {
      clock.advance(50);
      settle();
    }
  }
  void settle() {
    // One round is not enough: layout can post work, that work can bring a reply, and the reply
    // can change the layout again. The clock is drained and not moved forward, so timed animations
    // need runAnimations() or an explicit advance.
    for (int i = 0; i < 8; ++i) {
      gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
      clock.drain();
      WidgetTester::pump();
    }
  }
  GtkWidget* find(const std::string& name) {
    return WidgetTester::findByName(GTK_WIDGET(window.gobj()), name);
  }
  // A widget can be in the tree and still be hidden by the current layout, so finding it does not
  // prove that the customer sees it.
  bool shown(const std::string& name) {
    GtkWidget* w = find(name);
    return w != nullptr && WidgetTester::isShown(w);
  }
  std::string topDialog() {
    if (host.openCount() == 0) return "";
    GtkWidget* top = WidgetTester::findByName(GTK_WIDGET(host.gobj()), "default_dialog");
    (void)top;
    for (const char* name : {ChangeContractDialog::kName, ChangeClientGroupDialog::kName,
                             MealPlanDownloadDialog::kName})
      if (find(name) != nullptr) return name;
    return "other";
  }
  std::string labelText(GtkWidget* w) { return gtk_label_get_text(GTK_LABEL(w)); }
  // The home opened with one client group offered, and that group chosen in its dialog.
  void openAndChooseTheOfferedGroup() {
    // The group must be offered before open(), because the home asks about it as part of its first
    // load.
    service.upgradeClientGroups = {ClientGroup::fromMap(Json{{"id", "group/7"}, {"name", "7a"}})};
    open();
    ASSERT_NE(find(ChangeClientGroupDialog::kName), nullptr);
    ChangeClientGroupDialogResult answer;
    answer.newClientGroup = service.upgradeClientGroups.front();
    // Closing with a result takes the same way out as a choice made in the dialog. The dialog is
    // looked up again by name, and the result holds the offered group itself.
    UtilService::closeDialog(*Glib::wrap(find(ChangeClientGroupDialog::kName)), answer);
    settle();
  }

  // Members are built in this order: GTK must be ready before the window, the box and the host
  // below, and the texts must be loaded before the catalogue that publishes them.
  test::ComponentTestInit gtkReady;
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  NewsService news{service};
  FeedbackService feedback{service};
  Json newsReply = newsJson(3);
  bool failNews = false;
  int unread = 0;
  std::shared_ptr<ServiceProvider> provider;
  Gtk::Window window;
  Gtk::Box frame{Gtk::ORIENTATION_VERTICAL};
  DialogHost host;
  // Owned by the fixture and null until open(); the destructor deletes it.
  DashboardEntryPointScreen* entry = nullptr;
};

TEST_F(HomeTest, RoleChoosesTheScreen) {
  struct RoleCase {
    std::optional<std::string> role;
    bool management;
  };
  // Blanks around the role and its case do not matter, and both spellings of the super
  // administrator count. An empty, missing or unknown role leads to the customer's home, never to
  // the management screen.
  const RoleCase cases[] = {{" Admin ", true}, {"SUPER_ADMIN", true}, {"superadmin", true},
                            {"", false},       {std::nullopt, false}, {"client", false}};
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.role.value_or("(none)"));
    DashboardEntryPointScreen screen(c.role);
    EXPECT_EQ(dynamic_cast<ManagementDashboardScreen*>(screen.shown()) != nullptr, c.management);
    EXPECT_EQ(dynamic_cast<DashboardScreen*>(screen.shown()) != nullptr, !c.management);
  }
  DashboardEntryPointScreen admin(std::string("admin"));
  Screen* dashboard = admin.shown();
  admin.setRole(std::string(" SuperAdmin "));
  // Going from one management role to another must keep the same object, because a new screen
  // would lose its state and load again.
  EXPECT_EQ(admin.shown(), dashboard);
  admin.setRole(std::string("client"));
  EXPECT_NE(dynamic_cast<DashboardScreen*>(admin.shown()), nullptr);
}

TEST_F(HomeTest, SameRoleKeepsTheHomeAndItsState) {
  DashboardScreen& first = open();
  ASSERT_EQ(first.state().newsList.size(), 3u);
  // Page 2 is something only this screen object knows. If the change from "user" to "client" built
  // a new home, the index would be back at 0.
  first.onNewsCarouselPageChanged(2);
  entry->setRole(std::string("client"));
  settle();
  EXPECT_EQ(&home(), &first);
  EXPECT_EQ(home().state().newsIndex, 2);
  EXPECT_EQ(home().currentNewsRoute(), "/login/news?newsId=n2&newsIndex=2");
}

TEST_F(HomeTest, FirstLoadKeepsTheCacheLaterSignInsClearIt) {
  open();
  EXPECT_EQ(foodPlanRequests.size(), 1u);
  EXPECT_TRUE(home().state().today);
  // The week is loaded: a reload that keeps the cache asks nothing.
  home().reload(false);
  settle();
  EXPECT_EQ(foodPlanRequests.size(), 1u);
  // Another customer signs in (a profile switch): the week is fetched afresh.
  signedInCustomer(kSecond, "Second-Pass-2");
  settle();
  EXPECT_EQ(foodPlanRequests.size(), 2u);
  // No reload is called here: the home reacts to the sign-in by itself. Only a lower bound is
  // checked for the news, as their exact number of calls does not matter to this test.
  EXPECT_GE(callCount("get.caller.news"), 2u);
}

TEST_F(HomeTest, ContractNoticeOpensOnceAndNotOnResizeOrSettings) {
  ChangeContract notice(TenantConfig::changeContractLink());
  notice.showChangeDialogInOrderSystem = true;
  service.changeContract = notice;
  // The notice is set before opening, as the check runs with the first load. The later resize to
  // 1200 crosses into the wide layout, which must not count as a new visit.
  open();
  EXPECT_EQ(host.openCount(), 1);
  EXPECT_EQ(home().noticeChecks(), 1);
  EXPECT_NE(find(ChangeContractDialog::kName), nullptr);
  host.popTop();
  settle();
  resize(1200);
  auto changed = std::make_shared<ServiceProvider>(*provider);
  // The copied provider still points to the shared settings, so they get a copy of their own.
  // Otherwise the new language would also appear in the old provider, and old and new could not be
  // told apart.
  changed->settings = std::make_shared<Settings>(*settings);
  changed->settings->languageCode = "en";
  ServiceProvider::install(frame, changed);
  settle();
  EXPECT_EQ(host.openCount(), 0);
  // A reload asks again while the notice is there.
  home().reload();
  settle();
  EXPECT_EQ(host.openCount(), 1);
}

TEST_F(HomeTest, ChosenClientGroupIsSentOnceAndNotAskedAgain) {
  openAndChooseTheOfferedGroup();
  EXPECT_EQ(callCount("set.caller.upgrade.client.group"), 1u);
  EXPECT_EQ(lastKwargs["set.caller.upgrade.client.group"]["upgradeToClientGroupId"], "group/7");
  home().reload();
  resize(500);
  settle();
  EXPECT_EQ(host.openCount(), 0);
}

// A refused change is told in the card's own words, not the backend's.
TEST_F(HomeTest, RefusedClientGroupShowsTheFixedText) {
  // Registered after the constructor's answer for the same procedure and before the screen opens,
  // so this refusal is the one the home receives.
  answer("set.caller.upgrade.client.group", [](const Ctx&, Reply r) {
    r->error("wamp.error.runtime_error", Json::array(),
             {{"userMessage", "Gruppe 7a ist bereits voll"}});
  });
  openAndChooseTheOfferedGroup();
  EXPECT_EQ(callCount("set.caller.upgrade.client.group"), 1u);
  ASSERT_EQ(host.openCount(), 1);
  EXPECT_NE(
      WidgetTester::findByText(GTK_WIDGET(window.gobj()), "Konnte Benutzergruppe nicht ändern!"),
      nullptr);
  EXPECT_EQ(WidgetTester::findByText(GTK_WIDGET(window.gobj()), "Gruppe 7a ist bereits voll"),
            nullptr);
}

TEST_F(HomeTest, ClosedClientGroupDialogStaysClosedOnResize) {
  service.upgradeClientGroups = {ClientGroup::fromMap(Json{{"id", "group/7"}, {"name", "7a"}})};
  open();
  ASSERT_EQ(host.openCount(), 1);
  host.popTop();
  settle();
  // The two widths lie on either side of 1100, so the home switches to the wide layout and back.
  // Closing without a choice must neither bring the question back nor send a change.
  resize(1300);
  resize(600);
  EXPECT_EQ(host.openCount(), 0);
  EXPECT_EQ(callCount("set.caller.upgrade.client.group"), 0u);
}

TEST_F(HomeTest, NewsIndexFollowsAShrinkingList) {
  newsReply = newsJson(5);
  DashboardScreen& screen = open();
  const DashboardScreenState& state = screen.state();
  // The index is 3 of five news. With two left it is held to the last one, 1, and with none it
  // falls to 0 and the route loses its query.
  screen.onNewsCarouselPageChanged(3);
  newsReply = newsJson(2);
  screen.reload();
  settle();
  EXPECT_EQ(state.newsIndex, 1);
  newsReply = Json::array();
  screen.reload();
  settle();
  EXPECT_EQ(screen.state().newsIndex, 0);
  EXPECT_EQ(screen.currentNewsRoute(), "/login/news");
}

TEST_F(HomeTest, FailedNewsLoadEndsTheLoadingText) {
  // The placeholder belongs to the wide layout, hence 1280. The failure is switched on before the
  // second sign-in, because that sign-in starts the load.
  DashboardScreen& screen = open(1280);
  failNews = true;
  // Another customer, whose news were never loaded: the load fails.
  signedInCustomer(kSecond, "Second-Pass-2");
  settle();
  EXPECT_TRUE(screen.state().newsList.empty());
  EXPECT_FALSE(screen.state().isNewsLoading);
  GtkWidget* text = find("dashboard_news_desktop_placeholder_text");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(labelText(text), "Aktuell gibt es keine News");
}

TEST_F(HomeTest, NarrowCardsFollowTheWidth) {
  struct Case {
    int width;
    bool allCards;
  };
  open(420);
  // 1099 is the last narrow width and 1100 the first wide one. Between 420 and 700 the number of
  // cards changes but the layout stays narrow.
  for (const Case& c : {Case{420, false}, Case{700, true}, Case{1099, true}}) {
    SCOPED_TRACE(c.width);
    resize(c.width);
    EXPECT_FALSE(home().wide());
    EXPECT_TRUE(shown("dashboard_grid_card_/profiles"));
    EXPECT_TRUE(shown("dashboard_grid_card_/invoicing"));
    EXPECT_EQ(shown("dashboard_grid_card_/feedback"), c.allCards);
    EXPECT_EQ(shown("dashboard_sign_out_card"), c.allCards);
    EXPECT_TRUE(shown("dashboard_news_mobile_slot"));
  }
  resize(1100);
  EXPECT_TRUE(home().wide());
  EXPECT_TRUE(shown("dashboard_welcome_text"));
  EXPECT_EQ(labelText(find("dashboard_welcome_text")), "Herzlich willkommen, Mia Meyer");
  EXPECT_FALSE(shown("dashboard_news_mobile_slot"));
}

TEST_F(HomeTest, NarrowNewsStripFollowsTheNumberOfNews) {
  DashboardScreen& screen = open(900);
  EXPECT_EQ(screen.narrowMetrics().newsPerPage, 3);
  // The slot of 218.75 is rounded to 219 pixels. With one item the picture alone is 506.25 high
  // and the slot 556.25, which becomes 556.
  EXPECT_EQ(gtk_widget_get_allocated_height(find("dashboard_news_mobile_slot")), 219);
  newsReply = newsJson(1);
  screen.reload();
  settle();
  EXPECT_EQ(screen.narrowMetrics().newsPerPage, 1);
  EXPECT_EQ(gtk_widget_get_allocated_height(find("dashboard_news_mobile_slot")),
            static_cast<int>(std::lround(900.0 * 9 / 16 + 50)));
}

TEST_F(HomeTest, FeedbackCardShowsTheUnreadCount) {
  unread = 2;
  feedback.refresh(customer);
  settle();
  open(700);
  ASSERT_TRUE(shown("New-Messages-Link"));
  EXPECT_EQ(labelText(find("dashboard_feedback_badge_count")), "2");
  EXPECT_NE(WidgetTester::findByText(find("New-Messages-Link"), "2 neue Nachrichten"), nullptr);
  EXPECT_NE(WidgetTester::findByText(find("New-Messages-Link"), "liegen für Sie vor"), nullptr);
  // At zero the narrow layout drops the card altogether, while the wide one keeps it and says that
  // there are no new messages.
  unread = 0;
  feedback.refresh(customer);
  settle();
  EXPECT_FALSE(shown("New-Messages-Link"));
  resize(1200);
  ASSERT_TRUE(shown("New-Messages-Link"));
  EXPECT_NE(WidgetTester::findByText(find("New-Messages-Link"), "Keine neuen Nachrichten"),
            nullptr);
}

TEST_F(HomeTest, TodaysOrdersShowTheOrderedDishes) {
  weekFor = [](const TZDateTime& monday) {
    Json week = testing::weekMap(monday);
    // Only the first group of Monday, which is today on the virtual clock, gets orders. The second
    // group stays without one, so both kinds of card are seen side by side.
    for (auto& meal : week["foodDays"][0]["mealsGroups"][0]["meals"]) {
      meal["dish"]["ordered"] = true;
      meal["dish"]["dishDescription"] = {
          {"textSections",
           Json::array({{{"text", "Gericht " + meal["mealId"].get<std::string>()}}})}};
    }
    return week;
  };
  open(700);
  auto cards = WidgetTester::findAllByName(GTK_WIDGET(window.gobj()), "dashboard_order_card");
  ASSERT_EQ(cards.size(), 2u);
  auto* rich = dynamic_cast<DishRichText*>(
      Glib::wrap(WidgetTester::findByName(cards[0], "dashboard_order_list_subtitle")));
  ASSERT_NE(rich, nullptr);
  // Both ordered dishes share one card: the prefix stands once at the front, and a blank line
  // separates the dishes.
  EXPECT_EQ(rich->text(), "Heute gibt es: Gericht m1\n\nGericht m2");
  EXPECT_NE(WidgetTester::findByText(cards[1], "Für Linie 2 liegt heute keine Bestellung vor."),
            nullptr);
}

TEST_F(HomeTest, MealPlanOfTheSecondChosenGroupIsDownloadedAfterTheDialogCloses) {
  open(700);
  WidgetTester::click(find("dashboard_meal_plan_tile"));
  settle();
  ASSERT_NE(find(MealPlanDownloadDialog::kName), nullptr);
  WidgetTester::click(find("meal_plan_group_0"));
  settle();
  EXPECT_NE(find("meal_plan_week_12"), nullptr);
  // Going back and choosing another group must replace the first choice. The request below
  // therefore has to name "g2" and not the group tapped first.
  WidgetTester::click(find("meal_plan_back"));
  settle();
  WidgetTester::click(find("meal_plan_group_1"));
  settle();
  test::writeCheckedPng(GTK_WIDGET(window.gobj()), "home_meal_plan_dialog_weeks");
  WidgetTester::click(find("meal_plan_week_1"));
  settle();
  EXPECT_EQ(find(MealPlanDownloadDialog::kName), nullptr);
  ASSERT_EQ(callCount("get.caller.meal.plan.pdf"), 1u);
  const Json& sent = lastKwargs["get.caller.meal.plan.pdf"];
  EXPECT_EQ(sent["mealGroupId"], "g2");
  // Week 1 is the one after the current week: Monday 2 March plus seven days. Only the date part
  // is compared, which leaves time and offset out of it.
  EXPECT_EQ(sent["monday"].get<std::string>().substr(0, 10), "2026-03-09");
}

TEST_F(HomeTest, MealPlanWithoutGroupsExplainsWhy) {
  weekFor = [](const TZDateTime& monday) {
    Json week = testing::weekMap(monday);
    // Every day loses its groups, not just today, because the groups of other loaded days would
    // otherwise be offered instead.
    for (auto& day : week["foodDays"])
      day["mealsGroups"] = Json::array();
    return week;
  };
  open(700);
  WidgetTester::click(find("dashboard_meal_plan_tile"));
  settle();
  EXPECT_EQ(find(MealPlanDownloadDialog::kName), nullptr);
  EXPECT_NE(WidgetTester::findByText(GTK_WIDGET(window.gobj()),
                                     "Für diesen Tag ist leider keine Essenversorgung geplant."),
            nullptr);
}

TEST_F(HomeTest, WideLayoutScrollbarAppearsOnlyWhenTheColumnsOverflow) {
  // At 2000 high the columns fit; at 500 the same width overflows, so height alone brings the
  // scrollbar.
  DashboardScreen& screen = open(1160, 2000);
  EXPECT_TRUE(screen.wide());
  EXPECT_FALSE(screen.state().desktopScrollbarVisible);
  EXPECT_FALSE(shown("dashboard_desktop_scrollbar"));
  resize(1160, 500);
  settle();
  EXPECT_TRUE(screen.state().desktopScrollbarVisible);
  EXPECT_TRUE(shown("dashboard_desktop_scrollbar"));
  // A visible scrollbar makes the columns narrower, which can change their height in turn. The
  // number of repeated refreshes must stay within its limit.
  EXPECT_LE(screen.state().scrollbarRefreshRetries, DashboardScreen::kMaxScrollbarRetries);
}

TEST_F(HomeTest, FoodCardShowsTheTenantsOwnPictureOnlyForVik) {
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    SCOPED_TRACE(TenantConfig::of(tenant).key);
    provider->tenant = tenant;
    // The tenant is changed in place on the provider, so each pass builds a fresh screen that
    // reads it. The first pass has no screen to remove yet.
    if (entry != nullptr) {
      static_cast<Gtk::Container&>(host).remove(*entry);
      delete entry;
      entry = nullptr;
    }
    open(1280, 800);
    ASSERT_TRUE(home().wide());
    EXPECT_EQ(shown("dashboard_food_info_dedicated_image"), tenant == Tenant::vik);
    EXPECT_EQ(shown("dashboard_food_info_branding_image"), tenant != Tenant::vik);
  }
}

TEST_F(HomeTest, EveryControlIsReachedByTabAndNamed) {
  open(700);
  // The name of a card joins its title and subtitle with a comma, so a screen reader says both.
  // This is the narrow set, with the cart button and all eight cards.
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window.gobj(), {{"push button", "Warenkorb"},
                      {"push button", "Mein Essen bestellen, Hier verwalte ich meinen Speiseplan"},
                      {"push button", "Speiseplan, Download"},
                      {"push button", "Profil, wechseln"},
                      {"push button", "Rechnung, Download"},
                      {"push button", "Kundendaten, Daten zum Profil"},
                      {"push button", "News, anzeigen"},
                      {"push button", "Einstellungen, der App"},
                      {"push button", "Hilfe, Fragen zur Bestellung"},
                      {"push button", "Feedback, Danke für Ihre Meinung"},
                      {"push button", "Abmelden, Sicher vom Profil abmelden"}}));
  // The wide layout has other controls: the arrows of the news carousel are reachable, and the
  // message card stays even with nothing unread.
  resize(1280);
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window.gobj(), {{"push button", "Rechnung, Download"},
                      {"push button", "Keine neuen Nachrichten, liegen für Sie vor"},
                      {"push button", "Mein Essen bestellen, Hier verwalte ich meinen Speiseplan"},
                      {"push button", "Speiseplan-PDF, Download"},
                      {"push button", "Vorherige Seite"},
                      {"push button", "Nächste Seite"},
                      {"push button", "News, anzeigen"}}));
}

// Both layouts for each tenant, light and dark, as a customer sees them.
struct LookCase {
  Tenant tenant;
  Brightness brightness;
};

// Used for the picture files and for the test names. It must be unique for each case and contain
// only letters, digits and underscores, which is what test names allow.
std::string lookName(const LookCase& c) {
  const Tenant t = c.tenant;
  return std::string(t == Tenant::orv   ? "orv"
                     : t == Tenant::vik ? "vik"
                                        : "plattora") +
         (c.brightness == Brightness::dark ? "_dark" : "_light");
}

class HomeLook : public HomeTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(HomeLook, NarrowAndWide) {
  const LookCase& c = GetParam();
  // useTheme() knows only the brightness, so the tenant's theme is set after it. All of this comes
  // before open(), so the screen is built with its final colours. One unread message makes the
  // narrow layout show its message card.
  test::useTheme(c.brightness);
  provider->tenant = c.tenant;
  ServiceProvider::setBrightnessAt(frame, c.brightness);
  WidgetTheme::setCurrent(TenantThemes::getTheme(c.tenant, c.brightness));
  unread = 1;
  feedback.refresh(customer);
  settle();
  const std::string suffix = lookName(c);
  open(700, 1000);
  // A picture taken earlier could catch the cart bar halfway through its slide.
  runAnimations();
  test::writeCheckedPng(GTK_WIDGET(window.gobj()), "home_narrow_" + suffix);
  resize(1280, 800);
  runAnimations();
  test::writeCheckedPng(GTK_WIDGET(window.gobj()), "home_wide_" + suffix);
}

INSTANTIATE_TEST_SUITE_P(Tenants, HomeLook,
                         ::testing::Values(LookCase{Tenant::orv, Brightness::light},
                                           LookCase{Tenant::orv, Brightness::dark},
                                           LookCase{Tenant::plattora, Brightness::light},
                                           LookCase{Tenant::plattora, Brightness::dark},
                                           LookCase{Tenant::vik, Brightness::light},
                                           LookCase{Tenant::vik, Brightness::dark}),
                         [](const auto& info) { return lookName(info.param); });

}  // namespace
}  // namespace mensalo
