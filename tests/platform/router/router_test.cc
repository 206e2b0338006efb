/*
 * Drives the router through its public calls and looks at the widgets it shows. One small route
 * table serves the tests: three pages inside a shared frame, one page outside it, and a route that
 * only redirects. Navigations are queued on the scheduler, so a test asks for the view, calls go,
 * push or pop, and settles the clock before it checks the state or the widget tree. The tests
 * cover matching, the page stack and its results, rebuilding, redirects and finding the router
 * from a widget.
 */
#include "mensalo/router/router.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "mensalo/async/virtual_clock.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// A frame that counts the locations it is told of, to show it stays while its pages change.
class CountingFrame : public Gtk::Box, public ShellFrame {
 public:
  explicit CountingFrame(Gtk::Widget& navigator) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    pack_start(navigator, true, true);
    ++built;
  }
  // Told of changes after it was built, not of the location it was built for: going from "/" to
  // "/a/items/7" leaves one entry.
  void locationChanged(const LocationState& state) override { seen.push_back(state.location()); }
  // Shared by every frame, so SetUp has to reset it before each test.
  static inline int built = 0;
  std::vector<std::string> seen;
};

// Makes a page whose text shows which route built it and with what id: "item:7" for "/a/items/7",
// "out:-" where the pattern has no id.
PageBuilder label(std::string text) {
  return [text](const LocationState& state) {
    auto page = std::make_unique<Gtk::Label>();
    page->set_text(text + ":" + (state.pathParameter("id") ? *state.pathParameter("id") : "-"));
    return page;
  };
}

// The order of the top-level routes matters: tests reach into them by index to swap builders, with
// "/out" at 0 and the shell at 1. Inside the shell, index 1 is the item page.
RouterConfig config(RouteRedirect redirect = {}) {
  RouterConfig c;
  c.redirect = std::move(redirect);
  ShellRoute shell;
  shell.key = "frame";
  shell.navigatorLabel = "frame-navigator";
  shell.builder = [](Gtk::Widget& navigator, const LocationState&) {
    return std::make_unique<CountingFrame>(navigator);
  };
  shell.routes = {Route{"/", "home", label("home"), {}},
                  Route{"/a/items/:id", "item", label("item"), {}},
                  Route{"/a/list", "list", label("list"), {}}};
  c.routes.push_back(Route{"/out", "out", label("out"), {}});
  c.routes.push_back(shell);
  // Has no builder, as its redirect sends every visit on to the list.
  c.routes.push_back(Route{
      "/jump", "", {}, [](const LocationState&) { return std::optional<std::string>("/a/list"); }});
  return c;
}

// The form in which paths are matched, which redirects read too.
TEST(NormalizedPathTest, DropsEmptySegments) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "/"},
      {"/", "/"},
      {"//", "/"},
      {"/login", "/login"},
      {"/login/", "/login"},
      {"/login//", "/login"},
      {"//login/x", "/login/x"},
      {"/a//b/", "/a/b"},
      {"a/b", "/a/b"},
  };
  for (const auto& [path, normalized] : cases)
    EXPECT_EQ(normalizedPath(path), normalized) << path;
}

class RouterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { WidgetTester::initGtk(); }
  void SetUp() override {
    // The router posts its work to the current scheduler, so the clock has to be in place before a
    // test builds one.
    Scheduler::setCurrent(&clock);
    CountingFrame::built = 0;
  }
  // The clock is a member and dies after this, so the global pointer must not keep its address.
  void TearDown() override { Scheduler::setCurrent(nullptr); }
  // Runs everything queued so far, including what that work queues in turn; navigations show no
  // effect before it.
  void settle() { clock.drain(); }
  VirtualClock clock;
};

TEST_F(RouterTest, MatchesPatternsParametersAndQuery) {
  Router router(config());
  struct Case {
    std::string location;
    std::string fullPath;  // empty: no match
    std::string id;
  } cases[] = {
      {"/", "/", ""},
      {"/a/items/42?x=1&y=a+b", "/a/items/:id", "42"},
      {"/a/items/%34%32", "/a/items/:id", "42"},
      {"/a/list/", "/a/list", ""},
      {"/a/items", "", ""},
      {"/a/items/1/2", "", ""},
      {"/A/list", "", ""},
  };
  for (const auto& c : cases) {
    // The table holds the edges: "%34%32" is decoded to "42", a trailing slash is ignored, a
    // parameter takes exactly one segment, and upper and lower case differ.
    auto state = router.match(c.location);
    if (c.fullPath.empty()) {
      EXPECT_FALSE(state) << c.location;
      continue;
    }
    ASSERT_TRUE(state) << c.location;
    EXPECT_EQ(state->fullPath, c.fullPath) << c.location;
    EXPECT_EQ(state->pathParameter("id").value_or(""), c.id) << c.location;
  }
  // The first of two equal keys wins and "+" reads as a space, while location() gives back the
  // text as it was passed in.
  auto query = router.match("/a/items/42?x=1&y=a+b&x=2");
  EXPECT_EQ(query->queryParameter("x"), "1");
  EXPECT_EQ(query->queryParameter("y"), "a b");
  EXPECT_FALSE(query->queryParameter("z"));
  EXPECT_EQ(query->location(), "/a/items/42?x=1&y=a+b&x=2");
}

TEST_F(RouterTest, StartsAtInitialLocationWhenShownAndKeepsFrameAcrossPages) {
  Router router(config());
  Gtk::Window window;
  window.add(router.view());
  settle();
  ASSERT_TRUE(router.started());
  EXPECT_EQ(router.state().fullPath, "/");
  EXPECT_NE(WidgetTester::findByName(router.view(), "frame"), nullptr);
  EXPECT_NE(WidgetTester::findByName(router.view(), "home"), nullptr);

  router.go("/a/items/7");
  EXPECT_EQ(router.state().fullPath, "/") << "navigations apply on the next turn";
  settle();
  EXPECT_EQ(router.state().pathParameter("id"), "7");
  EXPECT_NE(WidgetTester::findByText(router.view(), "item:7"), nullptr);
  EXPECT_EQ(WidgetTester::findByName(router.view(), "home"), nullptr);
  EXPECT_EQ(CountingFrame::built, 1);
  // Glib::wrap gives back the C++ object that already belongs to the GTK widget, so the cast
  // reaches the frame built by the config.
  auto* frame = dynamic_cast<CountingFrame*>(
      Glib::wrap(GTK_WIDGET(WidgetTester::findByName(router.view(), "frame"))));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->seen, std::vector<std::string>{"/a/items/7"});

  router.go("/out");
  settle();
  EXPECT_EQ(WidgetTester::findByName(router.view(), "frame"), nullptr);
  EXPECT_NE(WidgetTester::findByText(router.view(), "out:-"), nullptr);
  // The frame was dropped on the way to "/out", so coming back builds a second one.
  router.go("/a/list");
  settle();
  EXPECT_EQ(CountingFrame::built, 2) << "leaving the area replaces the frame";
}

TEST_F(RouterTest, PushPopReplaceAndExtra) {
  Router router(config());
  // Asking for the view is enough to start the router at the next settle; no window is needed.
  router.view();
  settle();
  EXPECT_FALSE(router.canPop());
  // Wrapped in std::string on purpose: std::any would store a bare literal as a const char*, and
  // the cast below would throw.
  router.push("/out", std::string("payload"));
  settle();
  EXPECT_TRUE(router.canPop());
  EXPECT_EQ(std::any_cast<std::string>(router.state().extra), "payload");
  // Swaps the top of the stack and leaves "/" below it, which is why popping is still possible.
  router.replace("/a/list");
  settle();
  EXPECT_EQ(router.state().fullPath, "/a/list");
  EXPECT_TRUE(router.canPop());
  router.pop();
  settle();
  EXPECT_EQ(router.state().fullPath, "/");
  EXPECT_FALSE(router.canPop());
  router.pop();
  settle();
  EXPECT_EQ(router.state().fullPath, "/") << "the last page cannot be popped";
}

TEST_F(RouterTest, PushForResultCompletesWithThePoppedValueAfterTheUnderlyingPageIsBack) {
  Router router(config());
  router.view();
  settle();
  // Kept to check by address that the same widget returns, not a new page for the same location.
  Gtk::Widget* home = router.currentPage();
  Future<std::any> chosen = router.pushForResult("/out");
  settle();
  EXPECT_FALSE(chosen.isReady());
  bool homeShownWhenDone = false;
  chosen.then([&](const Future<std::any>&) {
    // Evaluated at the moment of completion: the page must be current and already back in the
    // widget tree when the caller learns the result.
    homeShownWhenDone = router.currentPage() == home && home->get_parent() != nullptr;
  });
  router.pop(std::string("picked"));
  settle();
  ASSERT_TRUE(chosen.isReady());
  EXPECT_EQ(std::any_cast<std::string>(chosen.value()), "picked");
  EXPECT_TRUE(homeShownWhenDone);

  // Leaving without a value, or being replaced, completes with an empty value.
  Future<std::any> popped = router.pushForResult("/out");
  settle();
  router.pop();
  settle();
  ASSERT_TRUE(popped.isReady());
  EXPECT_FALSE(popped.value().has_value());
  Future<std::any> replaced = router.pushForResult("/out");
  settle();
  // Clears the pushed page away without a pop, and the waiting future must still be completed.
  router.go("/a/list");
  settle();
  ASSERT_TRUE(replaced.isReady());
  EXPECT_FALSE(replaced.value().has_value());
}

// After a change every page shows (a language): the frame and the shown page are built anew at
// once, the pages below when they are back on top, each for its own location and extra, and a
// result still waited for completes as before.
TEST_F(RouterTest, RenewBuildsTheFrameAndEveryPageOfTheStackAnew) {
  std::string word = "alt";
  int builds = 0;
  RouterConfig c = config();
  auto& shell = std::get<ShellRoute>(c.routes[1]);
  // Replaced before the config moves into the router. The text is made of word, id and extra, as
  // in "neu:2:y", so it shows both when a page was built and from what.
  shell.routes[1].builder = [&](const LocationState& state) {
    ++builds;
    auto page = std::make_unique<Gtk::Label>();
    page->set_text(word + ":" + *state.pathParameter("id") + ":" +
                   (state.extra.has_value() ? std::any_cast<std::string>(state.extra) : ""));
    return page;
  };
  Router router(std::move(c));
  Gtk::Window window;
  window.add(router.view());
  // Queued before the router has started, so "/a/items/1" becomes the bottom of the stack.
  router.go("/a/items/1", std::string("x"));
  settle();
  Future<std::any> result = router.pushForResult("/a/items/2", std::string("y"));
  settle();
  router.push("/a/items/3");
  settle();
  // One build for each of the three pages; after renew the top page makes it 4, and the two pops
  // make it 5 and 6.
  ASSERT_EQ(builds, 3);
  ASSERT_EQ(CountingFrame::built, 1);

  word = "neu";
  router.renew();
  settle();
  EXPECT_EQ(CountingFrame::built, 2) << "the frame is built anew";
  EXPECT_EQ(builds, 4) << "only the page on top is built at once";
  EXPECT_NE(WidgetTester::findByText(router.view(), "neu:3:"), nullptr);
  EXPECT_EQ(WidgetTester::findByText(router.view(), "alt:3:"), nullptr);
  EXPECT_EQ(router.state().pathParameter("id"), "3");

  router.pop();
  settle();
  EXPECT_NE(WidgetTester::findByText(router.view(), "neu:2:y"), nullptr);
  // The pop above removed page 3, which nobody waits for; the result belongs to page 2 and comes
  // with the next pop.
  EXPECT_FALSE(result.isReady());
  router.pop(std::string("picked"));
  settle();
  EXPECT_NE(WidgetTester::findByText(router.view(), "neu:1:x"), nullptr);
  ASSERT_TRUE(result.isReady());
  EXPECT_EQ(std::any_cast<std::string>(result.value()), "picked");
  EXPECT_EQ(builds, 6);
  EXPECT_EQ(CountingFrame::built, 2) << "the new frame stays across its pages";
  EXPECT_FALSE(router.canPop());
}

TEST_F(RouterTest, RedirectsGlobalThenPerRouteAndStopsLoops) {
  bool signedIn = false;
  std::vector<std::string> evaluated;
  Router router(config([&](const LocationState& state) -> std::optional<std::string> {
    evaluated.push_back(state.location());
    // A prefix test. "/out" does not begin with "/a/", so the second evaluation returns nothing
    // and the chain ends there.
    if (!signedIn && state.matchedLocation.rfind("/a/", 0) == 0) return "/out";
    if (state.matchedLocation == "/loop1") return "/loop2";
    if (state.matchedLocation == "/loop2") return "/loop1";
    return std::nullopt;
  }));
  router.view();
  settle();
  router.go("/a/list");
  settle();
  EXPECT_EQ(router.state().fullPath, "/out");

  signedIn = true;
  // The global redirect lets "/jump" pass, the route's own one leads to the list, and being signed
  // in keeps it there.
  router.go("/jump");
  settle();
  EXPECT_EQ(router.state().fullPath, "/a/list") << "the route's own redirect";

  signedIn = false;
  evaluated.clear();
  // Runs the redirects again for the location already shown: "/a/list" is sent to "/out", which is
  // then evaluated itself, hence two entries.
  router.refresh();
  settle();
  EXPECT_EQ(router.state().fullPath, "/out");
  EXPECT_EQ(evaluated, (std::vector<std::string>{"/a/list", "/out"}));

  // The two locations point at each other, so the router has to give up and show its error page.
  router.go("/loop1");
  settle();
  ASSERT_TRUE(router.lastError());
  EXPECT_NE(WidgetTester::findByName(router.view(), "router_error_page"), nullptr);

  router.go("/nowhere");
  settle();
  EXPECT_NE(WidgetTester::findByName(router.view(), "router_error_page"), nullptr);
}

TEST_F(RouterTest, OfFindsTheRouterOfTheViewElseTheDefault) {
  Router first(config());
  Router second(config());
  Router::setDefault(&second);
  first.view();
  settle();
  EXPECT_EQ(Router::of(*first.currentPage()), &first);
  // Sits in no router's view, so only the default can answer for it.
  Gtk::Label loose;
  EXPECT_EQ(Router::of(loose), &second);
  // Has to happen before second goes out of scope, as the default is a plain pointer.
  Router::setDefault(nullptr);
  EXPECT_EQ(Router::of(loose), nullptr);
}

TEST_F(RouterTest, NavigationsQueuedFromABuilderRunInOrder) {
  RouterConfig c = config();
  // Captured by reference and filled in once the router exists; the builder first runs at "/out",
  // well after that.
  Router* self = nullptr;
  std::get<Route>(c.routes[0]).builder = [&self](const LocationState&) {
    // Asks for the next page while the current one is still being built. The request has to wait
    // its turn, and the same settle then carries it out.
    self->go("/a/list");
    return std::make_unique<Gtk::Label>("out");
  };
  Router router(std::move(c));
  self = &router;
  router.view();
  settle();
  router.go("/out");
  settle();
  EXPECT_EQ(router.state().fullPath, "/a/list");
}

}  // namespace
}  // namespace mensalo
