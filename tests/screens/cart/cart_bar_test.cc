/*
 * Tests the two places that show the cart's entry count: the bar that opens above the page content
 * and the button for the header. Each start method prepares the cart and signs in before it builds
 * the widget, so the first build already sees the entries. Later changes come through publishCart
 * or a week load, and the tests then read the count, the texts and the allocated size. Opening and
 * closing are stepped with clock.advance instead of real time.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>

#include "src/extensions/icon_glyphs.h"
#include "src/screens/cart/cart_status_button.h"
#include "src/widgets/cart_bar.h"
#include "src/widgets/minimal_batch.h"
#include "src/widgets/widget_theme.h"
#include "tests/screens/cart/cart_page.h"
#include "tests/services/calendar/calendar_service_test_access.h"

namespace mensalo {
namespace {

using test::WidgetTester;

Json cartWith(int entries) {
  Json list = Json::array();
  // Each entry has its own dish id and an amount of 1, so the number of entries equals the
  // argument.
  for (int i = 0; i < entries; ++i)
    list.push_back({{"dishId", "d" + std::to_string(i)}, {"amount", 1}});
  return {{"entries", list}};
}

class CartBarTest : public test::CartPageTest {
 protected:
  void start(int entries, int width = 500) {
    cartFor = [entries](const std::string&) { return cartWith(entries); };
    signInAndFollow();
    column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    bar = Gtk::make_managed<CartBar>();
    column->pack_start(*bar, false, false);
    // The label takes the remaining height, so the bar gets just the height it asks for and
    // barHeight measures its opening.
    column->pack_start(*Gtk::make_managed<Gtk::Label>("Kalender"), true, true);
    show(*column, width, 300);
  }
  void loadWeek() {
    auto loaded = calendar.loadWeek(customer, thisMonday);
    // The reply arrives through the test clock and the widgets react in the GTK main loop, so the
    // clock is drained before the events are pumped.
    clock.drain();
    WidgetTester::pump();
  }
  int barHeight() { return bar->get_allocated_height(); }

  test::AnimationsOnClock animations;
  Gtk::Box* column = nullptr;
  CartBar* bar = nullptr;
};

// A bar built over a filled cart starts fully open: the clock is not advanced here, so an opening
// animation would show as a fraction below 1.
TEST_F(CartBarTest, OpenAtOnceWithEntriesAndShowsTheCount) {
  start(2);
  EXPECT_EQ(bar->count(), 2);
  EXPECT_EQ(bar->openFraction(), 1);
  EXPECT_GT(barHeight(), 20);
  auto* count = dynamic_cast<MinimalBatch*>(Glib::wrap(named("cart_bar_count")));
  // The cast gives null if the named widget has another type, so the test stops here before using
  // the pointer.
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->get_text(), "2");
  EXPECT_EQ(count->density(), VisualDensity::compact);
  // Wrapping one side in std::string makes the comparison go by text instead of by pointer.
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(named("cart_bar_label"))),
            std::string("Artikel im Warenkorb"));
  EXPECT_NE(WidgetTester::findByText(root(), "WARENKORB"), nullptr);
  EXPECT_FALSE(bar->iconOnly());
  EXPECT_TRUE(bar->button().get_can_focus());
  // The visible caption is in capitals while the accessible name keeps normal spelling, so the two
  // are checked separately.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(bar->button().gobj()))),
               "Warenkorb");
  test::writeCheckedPng(root(), "cart_bar_light");
}

TEST_F(CartBarTest, ClosedAtZeroItOpensOverThreeHundredMilliseconds) {
  start(0);
  EXPECT_EQ(bar->openFraction(), 0);
  // GTK gives a shown widget at least one pixel.
  EXPECT_LE(barHeight(), 1);
  cartFor = [](const std::string&) { return cartWith(1); };
  // A cart change shows at once, not only with the next food days.
  publishCart(cartWith(1));
  EXPECT_EQ(bar->count(), 1);
  test::settleWith(clock, root());
  // Half of the 300 ms has passed. The wide bounds only require the bar to be on its way, whatever
  // the easing curve; another 160 ms make 310, past the end.
  clock.advance(150);
  WidgetTester::pump();
  EXPECT_GT(bar->openFraction(), 0.05);
  EXPECT_LT(bar->openFraction(), 0.95);
  clock.advance(160);
  test::settleWith(clock, root());
  EXPECT_EQ(bar->openFraction(), 1);
  EXPECT_GT(barHeight(), 20);
  // Emptied, it closes again.
  publishCart(cartWith(0));
  clock.advance(320);
  test::settleWith(clock, root());
  EXPECT_EQ(bar->openFraction(), 0);
  // GTK gives a shown widget at least one pixel.
  EXPECT_LE(barHeight(), 1);
}

TEST_F(CartBarTest, FoodDaysRecountToo) {
  start(1);
  // The cart grew behind the screen's back (fetched again with the food days of a load).
  CalendarServiceTestAccess::setCartSilently(calendar, Cart::fromMap(cartWith(3)));
  // The bar still counts one entry until the load's food days arrive. It must then read the
  // service's cart again and find three.
  loadWeek();
  EXPECT_EQ(bar->count(), 3);
}

TEST_F(CartBarTest, WideWindowsShowNoBar) {
  for (auto [width, hidden] :
       {std::pair{800, true}, std::pair{799, false}, std::pair{1200, true}}) {
    SCOPED_TRACE(width);
    // The first pass builds the window at 800 and the later ones resize it, so the bar has to
    // react to a change of width in both directions. The limit is inclusive: 800 hides the bar,
    // 799 shows it.
    if (!window) start(2, width);
    WidgetTester::resize(window->gobj(), width, 300);
    test::settleWith(clock, root());
    EXPECT_EQ(bar->hiddenByWidth(), hidden);
    EXPECT_EQ(barHeight() <= 1, hidden);
  }
}

// Pages show their children with show_all(); a bar hidden by the window's width or closed at zero
// items must still draw nothing of its strip.
class CartBarUndrawnTest : public CartBarTest,
                           public ::testing::WithParamInterface<std::pair<int, int>> {};

// Each case has just one reason to be hidden: 1200 wide with two entries, or 500 wide with none.
// The label must exist to be found by name, but may not be drawable, which in GTK means visible
// and mapped.
TEST_P(CartBarUndrawnTest, AHiddenOrClosedBarDrawsNoStripThroughShowAll) {
  const auto [width, entries] = GetParam();
  start(entries, width);
  column->show_all();
  test::settleWith(clock, root());
  EXPECT_LE(barHeight(), 1);
  EXPECT_FALSE(gtk_widget_is_drawable(named("cart_bar_label")));
  EXPECT_FALSE(bar->button().get_is_drawable());
}

INSTANTIATE_TEST_SUITE_P(WideOrEmpty, CartBarUndrawnTest,
                         ::testing::Values(std::pair{1200, 2}, std::pair{500, 0}));

TEST_F(CartBarTest, NarrowStripsShowTheIconOnly) {
  // At 230 there is no room for the text, yet the button must keep a size that can be hit. At 400
  // the text has to come back, so the choice is made anew on each resize.
  start(2, 230);
  test::settleWith(clock, root());
  EXPECT_TRUE(bar->iconOnly());
  EXPECT_GE(bar->button().get_allocated_width(), 40);
  EXPECT_GE(bar->button().get_allocated_height(), 36);
  test::writeCheckedPng(root(), "cart_bar_narrow");
  WidgetTester::resize(window->gobj(), 400, 300);
  test::settleWith(clock, root());
  EXPECT_FALSE(bar->iconOnly());
}

TEST_F(CartBarTest, Dark) {
  // The theme is shared by the whole test program, so it is chosen before the widgets are built
  // and set back to light for the tests that follow.
  test::useTheme(Brightness::dark);
  start(4);
  test::writeCheckedPng(root(), "cart_bar_dark");
  test::useTheme(Brightness::light);
}

// ---- the header button ----

class CartStatusButtonTest : public test::CartPageTest {
 protected:
  void start(int entries) {
    cartFor = [entries](const std::string&) { return cartWith(entries); };
    signInAndFollow();
    button = Gtk::make_managed<CartStatusButton>();
    // Aligning to the start keeps the button at its natural size instead of stretching it over the
    // 320 by 120 window.
    button->set_halign(Gtk::ALIGN_START);
    button->set_valign(Gtk::ALIGN_START);
    show(*button, 320, 120);
  }
  std::string title() { return gtk_label_get_text(GTK_LABEL(named("cart_status_button_title"))); }
  std::string subtitle() {
    return gtk_label_get_text(GTK_LABEL(named("cart_status_button_subtitle")));
  }
  CartStatusButton* button = nullptr;
};

TEST_F(CartStatusButtonTest, CountsTheEntriesAndRecountsOnEveryCartChange) {
  start(0);
  EXPECT_EQ(button->entryCount(), 0);
  EXPECT_EQ(title(), "Keine Artikel");
  EXPECT_EQ(subtitle(), "im Warenkorb");
  EXPECT_FALSE(button->countShown());
  EXPECT_EQ(button->avatarIcon(), icons::kShoppingCart);
  publishCart(cartWith(3));
  EXPECT_EQ(button->entryCount(), 3);
  // With entries the number moves out of the title into the circle, so the title is the bare word
  // and countShown turns true.
  EXPECT_EQ(title(), "Artikel");
  EXPECT_TRUE(button->countShown());
  EXPECT_GT(button->countDiameter(), 0);
  EXPECT_STREQ(CartStatusButton::targetFor(button->cartOffAtLastBuild()), "/login/cart");
  EXPECT_TRUE(button->get_can_focus());
  test::writeCheckedPng(root(), "cart_status_button_light");
}

TEST_F(CartStatusButtonTest, OrvColours) {
  start(2);
  const auto& c = button->colors();
  // The expected secondary colour is taken from the current scheme, so title and circle must
  // follow it, while the card, avatar and count text are compared with fixed values.
  const ColorScheme& s = WidgetTheme::current().colorScheme;
  EXPECT_EQ(c.card, Color(0xFF606500));
  EXPECT_EQ(c.avatarBackground, Color(0xFFFFFFFF));
  EXPECT_EQ(c.avatarIcon, Color(0xFF606500));
  EXPECT_EQ(c.title, s.secondary);
  EXPECT_EQ(c.subtitle, c.avatarBackground);
  EXPECT_EQ(c.countCircle, s.secondary);
  EXPECT_EQ(c.countText, Color(0xFF606500));
}

TEST_F(CartStatusButtonTest, WithoutCartItLeadsToTheSettings) {
  // Set before start because the button keeps the value it saw when it was built. The two entries
  // show that the setting wins over the count.
  settings->orderWithoutCart = true;
  start(2);
  EXPECT_TRUE(button->cartOffAtLastBuild());
  EXPECT_EQ(title(), "Warenkorb deaktiviert");
  EXPECT_EQ(subtitle(), "Bestellungen ohne Warenkorb");
  EXPECT_FALSE(button->countShown());
  EXPECT_EQ(button->avatarIcon(), icons::kShoppingCartOff);
  EXPECT_STREQ(CartStatusButton::targetFor(button->cartOffAtLastBuild()), "/login/settings");
  test::writeCheckedPng(root(), "cart_status_button_off");
}

TEST_F(CartStatusButtonTest, Dark) {
  test::useTheme(Brightness::dark);
  // Twelve entries put a number of two digits into the count circle.
  start(12);
  test::writeCheckedPng(root(), "cart_status_button_dark");
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
