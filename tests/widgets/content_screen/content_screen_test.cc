/*
 * Builds real content screens in windows of a fixed size, lets them settle on a virtual clock and
 * then compares widget positions and the screen's own getters with worked-out pixel values. The
 * cases cover the scrolling and the fixed layout, with and without a header, the keyboard
 * animation, the pinned scrollbar and scrolling to the focused control. Positions may be read only
 * after a resize or a change has been settled or pumped, as layout happens in between. The last
 * test leaves the screen out and checks the focus scrolling on two nested scrolled windows.
 */
#include <gmock/gmock.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>
#include <gtkmm/window.h>

#include "mensalo/async/virtual_clock.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/focus_chain.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

constexpr const char* kHeader = "assets/images/header/no_news.jpg";

// A child of exactly known height; the width of -1 leaves the width to the layout. The init call
// is needed here because a block is often built as an argument, before the Page whose base would
// do it exists. The widget is managed, so the container it is put into owns it.
Gtk::Widget* block(int height, const char* name = "block") {
  test::initComponentTests();
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_name(name);
  area->set_size_request(-1, height);
  return area;
}

// One screen alone in a window. The base is constructed before the members, so the toolkit is set
// up by the time the window member is created. The clock is declared before the window and
// therefore outlives it.
struct Page : test::ComponentTestInit {
  VirtualClock clock;
  Gtk::Window window;
  ContentScreen* screen = nullptr;

  Page(ContentScreenParams params, int width, int height) {
    // Managed, so the window owns the screen and the pointer is good for as long as the page
    // lives.
    screen = Gtk::make_managed<ContentScreen>(std::move(params));
    window.add(*screen);
    window.show_all();
    // The size is set after the window is shown, and settling comes last, so that a finished Page
    // already has its final layout and tests can measure at once.
    WidgetTester::resize(window.gobj(), width, height);
    settle();
  }
  GtkWidget* root() { return GTK_WIDGET(window.gobj()); }
  GtkWidget* find(const char* name) { return WidgetTester::findByName(root(), name); }
  // Call this after each change that affects the layout and before bounds(), or the old positions
  // are measured.
  void settle() { test::settleWith(clock, GTK_WIDGET(screen->gobj())); }
  // Relative to the window and not to the parent, so y values of nested widgets can be compared
  // with each other. The name must exist.
  GdkRectangle bounds(const char* name) { return test::boundsIn(find(name), root()); }
};

// Buttons one below the other, named button_0, button_1, ...
std::vector<Gtk::Widget*> buttons(int count) {
  // The buttons are created before any Page, as in block().
  test::initComponentTests();
  std::vector<Gtk::Widget*> list;
  for (int i = 0; i < count; ++i) {
    auto* button = Gtk::make_managed<Gtk::Button>("Button " + std::to_string(i));
    button->set_name("button_" + std::to_string(i));
    // At least 60 high each, so twelve of them need 720 or more and cannot fit a window of 400.
    button->set_size_request(-1, 60);
    list.push_back(button);
  }
  return list;
}

// Without a header the image stays unset, which is how a screen asks for none; the children move
// into the parameters.
ContentScreenParams params(bool scrollable, bool header, std::vector<Gtk::Widget*> children = {}) {
  ContentScreenParams p;
  p.scrollable = scrollable;
  if (header) p.headerImage = kHeader;
  p.title = "Imprint";
  p.children = std::move(children);
  return p;
}

TEST(ContentScreen, WithoutHeaderImageTheContentStartsAtTheTopInBothLayouts) {
  for (bool scrollable : {true, false}) {
    Page page(params(scrollable, false, {block(40)}), 600, 500);
    // 15 is the content's own top margin, so nothing else stands above it.
    EXPECT_EQ(page.bounds("content_screen_content").y, 15) << scrollable;
    EXPECT_EQ(page.screen->overlap(), 0);
    EXPECT_EQ(page.screen->sheetTop(), 0);
    EXPECT_EQ(page.screen->cornerRadius(), 0);
    EXPECT_EQ(page.screen->headerHeight(), 0);
    EXPECT_FALSE(page.screen->headerImagePath().has_value());
  }
}

TEST(ContentScreen, ContentOverlapsTheHeaderWhoseHeightFollowsTheWindow) {
  // 800 high: the header is 250, the scrolling content begins 30 above its lower edge.
  Page scrolling(params(true, true, {block(40)}), 600, 800);
  // 0.3125 * 800 = 250. The content begins at 250 - 30 = 220, and its margin of 15 puts it at 235.
  EXPECT_DOUBLE_EQ(scrolling.screen->headerHeight(), 250);
  EXPECT_EQ(scrolling.bounds("content_screen_header").y, 0);
  EXPECT_EQ(scrolling.bounds("content_screen_content").y, 220 + 15);
  EXPECT_EQ(scrolling.screen->cornerRadius(), 30);
  // The fixed layout's sheet starts at 212 - 30 whatever the window's height.
  Page fixed(params(false, true, {block(40)}), 600, 800);
  EXPECT_EQ(fixed.bounds("content_screen_sheet").y, 182);
  EXPECT_EQ(fixed.bounds("content_screen_content").y, 182 + 15);
}

TEST(ContentScreen, TheHeaderFollowsTheViewNotTheWindowsTitleBar) {
  test::initComponentTests();
  VirtualClock clock;
  Gtk::Window window;
  Gtk::HeaderBar bar;
  bar.set_title("Mensalo");
  bar.set_size_request(-1, 60);
  window.set_titlebar(bar);
  Gtk::Box view;
  // The screen sits in a box below a title bar, so the window is clearly higher than the view and
  // the two possible bases for the header's height give different results.
  auto* screen = Gtk::make_managed<ContentScreen>(params(true, true, {block(40)}));
  view.pack_start(*screen, true, true);
  window.add(view);
  window.show_all();
  WidgetTester::resize(window.gobj(), 600, 860);
  test::settleWith(clock, GTK_WIDGET(screen->gobj()));
  const int viewHeight = view.get_allocated_height();
  // Guards the test itself: if the bar took no room, the next check would pass for the window's
  // height as well.
  ASSERT_LT(viewHeight, gtk_widget_get_allocated_height(GTK_WIDGET(window.gobj())) - 50);
  EXPECT_DOUBLE_EQ(screen->headerHeight(), 0.3125 * viewHeight);
}

TEST(ContentScreen, WideWindowTakesTheDesktopHeaderImage) {
  // 600 / 800 = 0.75 is well below the desktop ratio of 1.3, which 1300 / 1000 just reaches. The
  // same screen has to swap its image on a resize, without being built anew, and its header grows
  // to 0.3125 * 1000 = 312.5.
  Page page(params(true, true), 600, 800);
  EXPECT_EQ(page.screen->headerImagePath(), std::optional<std::string>(kHeader));
  WidgetTester::resize(page.window.gobj(), 1300, 1000);
  page.settle();
  EXPECT_EQ(page.screen->headerImagePath(),
            std::optional<std::string>("assets/images/header/no_news_desktop.jpg"));
  EXPECT_DOUBLE_EQ(page.screen->headerHeight(), 312.5);
}

// The two layouts animate different values: the scrolling one raises the overlap from 30 to 250,
// the fixed one lowers the sheet top from 182 to 0. One test body covers both through these end
// points.
struct KeyboardCase {
  bool scrollable;
  double shown;     // overlap or sheet top with the header shown
  double keyboard;  // with the keyboard up
};

class ContentScreenKeyboard : public ::testing::TestWithParam<KeyboardCase> {};

TEST_P(ContentScreenKeyboard, HeaderGivesWayOver220MsEaseInOutAndComesBack) {
  const KeyboardCase c = GetParam();
  // Declared before the page, so it is in place while the page is built and is taken down after
  // it.
  test::AnimationsOnClock animations;
  Page page(params(c.scrollable, true, {block(40)}), 600, 800);
  // Reads the getter afresh on each call, so the same expression follows the value through the
  // animation.
  auto moving = [&]() { return c.scrollable ? page.screen->overlap() : page.screen->sheetTop(); };
  // The first build showed the targets at once.
  EXPECT_EQ(moving(), c.shown);
  EXPECT_EQ(page.screen->cornerRadius(), 30);

  // A bottom inset above zero stands for the keyboard being up; zero puts it away again.
  page.screen->setViewInsetsBottom(300);
  // 112 of 220 ms is just past the middle, where the value has to lie between its end points. The
  // expected position comes from the same curve function, and the radius must run along it in
  // step.
  WidgetTester::pump(page.clock, 112);
  // Frame by frame on the ease-in-out curve.
  const double progress = ui::transform(ui::Curve::easeInOut, 112.0 / 220.0);
  EXPECT_NEAR(moving(), c.shown + (c.keyboard - c.shown) * progress, 0.01);
  EXPECT_NEAR(page.screen->cornerRadius(), 30 * (1 - progress), 0.01);
  // 224 ms in total, beyond the 220 of the animation, so the end values are compared exactly and
  // not within a tolerance.
  WidgetTester::pump(page.clock, 112);
  EXPECT_EQ(moving(), c.keyboard);
  EXPECT_EQ(page.screen->cornerRadius(), 0);

  page.screen->setViewInsetsBottom(0);
  WidgetTester::pump(page.clock, 64);
  // Slow at the start: after 64 of 220 ms less than a quarter of the way.
  const double quarter = c.keyboard + (c.shown - c.keyboard) * 0.25;
  // For the scrolling layout a quarter of the way back is 250 - 220 * 0.25 = 195, so the overlap
  // must have left 250 by more than 1 but still be above 195. A linear run would already have
  // covered 64 / 220 = 29 percent and fail.
  EXPECT_GT(std::abs(moving() - c.keyboard), 1);
  EXPECT_LT(std::abs(moving() - c.keyboard), std::abs(quarter - c.keyboard));
  // 64 + 160 = 224 ms, again past the end.
  WidgetTester::pump(page.clock, 160);
  EXPECT_EQ(moving(), c.shown);
  EXPECT_EQ(page.screen->cornerRadius(), 30);
  // The getters have reached their targets; settling lets the widgets be laid out there before
  // their position is measured.
  page.settle();
  const char* moved = c.scrollable ? "content_screen_content" : "content_screen_sheet";
  EXPECT_EQ(page.bounds(moved).y, c.scrollable ? 220 + 15 : 182);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ContentScreenKeyboard,
                         ::testing::Values(KeyboardCase{true, 30, 250},
                                           KeyboardCase{false, 182, 0}));

// 370 is 400 minus the paddings of 15 above and below. A block of 370 just fits and one of 371 is
// the smallest that overflows, so the pair pins the limit to the pixel.
struct OverflowCase {
  int contentHeight;
  bool overflowing;
};

class ContentScreenOverflow : public ::testing::TestWithParam<OverflowCase> {};

TEST_P(ContentScreenOverflow, ScrollbarAndItsGapOnlyWhileTheContentOverflows) {
  const OverflowCase c = GetParam();
  ContentScreenParams p;
  p.children = {block(c.contentHeight)};
  // 400 high without header and title: 370 of the content's own fit between the paddings.
  Page page(std::move(p), 600, 400);
  EXPECT_EQ(page.screen->pinnedScrollbarVisible(), c.overflowing);
  EXPECT_EQ(WidgetTester::isShown(page.find("content_screen_scrollbar_strip")), c.overflowing);
  // The left padding of 15 stays. The right one grows from 15 to 25 with the scrollbar, so the
  // block is 570 wide without it and 560 with it.
  EXPECT_EQ(page.bounds("block").width, 600 - 15 - (c.overflowing ? 25 : 15));
}

INSTANTIATE_TEST_SUITE_P(Heights, ContentScreenOverflow,
                         ::testing::Values(OverflowCase{100, false}, OverflowCase{370, false},
                                           OverflowCase{371, true}, OverflowCase{2000, true}));

TEST(ContentScreen, ContentThatGrowsLaterShowsTheScrollbarAndScrollingRebuildsNothing) {
  test::initComponentTests();
  // The list keeps its place in the screen and grows from inside, so the screen is told nothing
  // directly and has to notice the new extent by itself.
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  list->pack_start(*block(50), false, false);
  ContentScreenParams p;
  p.children = {list};
  Page page(std::move(p), 600, 400);
  EXPECT_FALSE(page.screen->pinnedScrollbarVisible());
  // The epoch counts rebuilds of the scrollbar. Only its change is compared, because how many
  // rebuilds the first layout takes is no part of the rule.
  const int epochBefore = page.screen->pinnedScrollbarEpoch();

  list->pack_start(*block(900, "late"), false, false);
  // The late block starts hidden, and a hidden child takes no room, so without this call nothing
  // would overflow.
  list->show_all();
  page.settle();
  EXPECT_TRUE(page.screen->pinnedScrollbarVisible());
  EXPECT_GT(page.screen->pinnedScrollbarEpoch(), epochBefore);
  EXPECT_NE(WidgetTester::findByName(page.root(), "pinned_scrollbar_track"), nullptr);

  // Scrolling moves the content but changes no extent.
  const int epoch = page.screen->pinnedScrollbarEpoch();
  page.screen->scrollController()->set_value(300);
  page.settle();
  EXPECT_EQ(page.screen->pinnedScrollbarEpoch(), epoch);
  EXPECT_DOUBLE_EQ(page.screen->scrollController()->get_value(), 300);
}

// The header's scroll extent is 250 but the content begins at 220. That difference of 30 is
// scrolled while the content stands still.
TEST(ContentScreen, HeaderScrollsAwayAndTheContentWaitsAtTheTopUntilItsFullHeightHasPassed) {
  std::vector<Gtk::Widget*> children;
  test::initComponentTests();
  // Far more lines than 800 pixels hold, so that the largest offset below, 300, can be reached.
  for (int i = 0; i < 60; ++i)
    children.push_back(Gtk::make_managed<Gtk::Label>("Paragraph " + std::to_string(i + 1)));
  Page page(params(true, true, children), 600, 800);
  auto scroll = page.screen->scrollController();
  // The header counts its full 250 as scroll extent, the content its own height and margins.
  const int content = gtk_widget_get_allocated_height(page.find("content_screen_content"));
  // The upper bound comes from the full header height. With the visible 220 instead, it would be
  // 30 short and the end of the content out of reach.
  EXPECT_DOUBLE_EQ(scroll->get_upper(), 250 + content + 2 * 15);
  // Offset 100 gives 235 - 100 = 135. From 220 to 250 the content rests at 15, and 300 is 50
  // beyond that, so it stands at -35. The last case goes back to 0 and checks that the way up
  // restores the start.
  struct Case {
    double offset;
    int contentTop;
  } cases[] = {
      {100, 220 + 15 - 100},  // the header scrolls away with the content
      {220, 15},              // the header's span has gone
      {230, 15},              // past the span, within the full height: the content waits
      {250, 15},
      {300, 15 - 50},  // beyond the full height it scrolls on
      {0, 220 + 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    scroll->set_value(c.offset);
    page.settle();
    // An adjustment clamps values beyond its range, so this stops the test before positions are
    // compared for an offset that was never reached.
    ASSERT_DOUBLE_EQ(scroll->get_value(), c.offset);
    // The header sits at the top of the scrolled area.
    EXPECT_EQ(page.bounds("content_screen_header").y, -static_cast<int>(c.offset));
    EXPECT_EQ(page.bounds("content_screen_content").y, c.contentTop);
  }
}

TEST(ContentScreen, PicturesInLightAndDark) {
  test::initComponentTests();
  for (Brightness b : {Brightness::light, Brightness::dark}) {
    // The theme is set before the widgets are built. It outlasts the page, which is why light is
    // put back at the end.
    test::useTheme(b);
    const std::string suffix = b == Brightness::light ? "_light" : "_dark";
    std::vector<Gtk::Widget*> children;
    for (int i = 0; i < 30; ++i) {
      auto* label = Gtk::make_managed<Gtk::Label>("Line " + std::to_string(i + 1) +
                                                  " of a page that scrolls under its header");
      label->set_xalign(0);
      children.push_back(label);
    }
    Page scrolling(params(true, true, children), 600, 800);
    test::writeSettledPng(scrolling.root(), "content_screen_scrolling" + suffix);
    EXPECT_TRUE(scrolling.screen->pinnedScrollbarVisible());

    auto* text = Gtk::make_managed<Gtk::Label>("A fixed sheet over the header");
    text->set_xalign(0);
    Page fixed(params(false, true, {text}), 600, 500);
    test::writeSettledPng(fixed.root(), "content_screen_fixed" + suffix);
  }
  test::useTheme(Brightness::light);
}

TEST(ContentScreen, EachControlTheKeyboardReachesScrollsIntoViewWithAndWithoutAHeader) {
  for (bool header : {false, true}) {
    // With a header the buttons start lower and the view has further to scroll, so both variants
    // are run with the same twelve buttons.
    Page page(params(true, header, buttons(12)), 600, 400);
    GtkWindow* window = page.window.gobj();
    WidgetTester::activate(window);
    // The failing stops are compared as a list and not as a count, so a failure names them.
    EXPECT_THAT(WidgetTester::stopsOutOfView(window), ::testing::IsEmpty()) << header;
    // Back up from the last one, with the header scrolling back in above the content.
    gtk_widget_grab_focus(page.find("button_11"));
    // Lets the view follow the focus down to the last button before the way back begins.
    WidgetTester::pump();
    for (int i = 10; i >= 0; --i) {
      // The second argument walks backwards, from button_10 to button_0. The assert on the focus
      // comes first because the visibility check would mean little on another widget.
      WidgetTester::pressTab(window, true);
      GtkWidget* focus = gtk_window_get_focus(window);
      ASSERT_EQ(focus, page.find(("button_" + std::to_string(i)).c_str())) << header << i;
      EXPECT_TRUE(WidgetTester::shownWhole(focus)) << header << " button " << i;
    }
    // A control already in view leaves the view where it is.
    const double offset = page.screen->scrollController()->get_value();
    // One step forward and one back between button_0 and button_1 must end at the same offset.
    WidgetTester::pressTab(window);
    WidgetTester::pressTab(window, true);
    EXPECT_EQ(page.screen->scrollController()->get_value(), offset) << header;
  }
}

// A row of buttons in a view that scrolls sideways, inside a view that scrolls down.
struct NestedViews : test::ComponentTestInit {
  Gtk::Window window;
  Gtk::ScrolledWindow outer, inner;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 0}, row{Gtk::ORIENTATION_HORIZONTAL, 0};
  NestedViews() {
    // A policy of never makes a view take its content's size in that direction. Each view thus
    // scrolls along one axis, and neither can do the other's part.
    outer.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    inner.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
    column.pack_start(*block(500, "spacer"), false, false);
    for (int i = 0; i < 8; ++i) {
      auto* button = Gtk::make_managed<Gtk::Button>("Button " + std::to_string(i));
      button->set_size_request(120, 40);
      row.pack_start(*button, false, false);
    }
    inner.add(row);
    column.pack_start(inner, false, false);
    outer.add(column);
    window.add(outer);
    // Set on the outer view alone, yet the inner one has to move too.
    focus::keepFocusInView(outer);
    window.show_all();
    WidgetTester::resize(window.gobj(), 300, 200);
    WidgetTester::activate(window.gobj());
  }
};

TEST(FocusInView, NestedViewsBothMoveToShowTheControl) {
  NestedViews views;
  // From the first button, which the window focuses as it opens, to the last.
  for (int i = 1; i < 8; ++i) {
    WidgetTester::pressTab(views.window.gobj());
    EXPECT_TRUE(WidgetTester::shownWhole(gtk_window_get_focus(views.window.gobj()))) << i;
  }
  // Being visible could also come from a window that grew to fit; both offsets above zero show
  // that the views really scrolled.
  EXPECT_GT(views.outer.get_vadjustment()->get_value(), 0);
  EXPECT_GT(views.inner.get_hadjustment()->get_value(), 0);
}

}  // namespace
}  // namespace mensalo
