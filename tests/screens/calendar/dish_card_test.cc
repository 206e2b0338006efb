/*
 * Tests the calendar's dish card in a window: which order control it shows, how it lays its parts
 * out, and what it tells a screen reader. A case describes a dish as JSON flags; cardFor turns
 * them into the fixture's dish and input, puts a new card into the shared box and lets the page
 * settle. The card's orders land in the fixture's list, where a simulated press or step can be
 * checked. Later changes edit the same dish object and then call refresh, because the input points
 * at that object. The last test needs no card.
 */
#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "src/extensions/icon_glyphs.h"
#include "src/models/dish.h"
#include "src/models/food_day.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/circular_progress_indicator.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/shopping_cart_input.h"
#include "src/widgets/widget_theme.h"
#include "tests/screens/calendar/calendar_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Monday 2026-03-02, 00:00 in Berlin.
constexpr std::int64_t kMondayMs = 1772406000000;

// ATK may hand back a null name; it becomes an empty string, so a comparison fails plainly instead
// of building a std::string from null.
std::string accessibleName(Gtk::Widget& widget) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())));
  return name ? name : "";
}
std::string accessibleDescription(Gtk::Widget& widget) {
  const char* text =
      atk_object_get_description(gtk_widget_get_accessible(GTK_WIDGET(widget.gobj())));
  return text ? text : "";
}

// One card alone in the window, from a dish of the given flags.
class DishCardTest : public test::CalendarPageTest {
 protected:
  // Builds the dish from fixed defaults overlaid with the flags, then replaces the card in the
  // box. The returned reference and the card member are valid only until the next call, which
  // deletes the card. Orders are not cleared here; a test that checks several cards does that
  // itself.
  DishCard& cardFor(Json flags, PendingOrderEvent pending = {}) {
    Json map = {{"id", "dish-1"},
                {"name", "Gericht"},
                {"deliveryDate", kMondayMs},
                {"dishDescription", {{"textSections", Json::array({{{"text", "Linsen"}}})}}}};
    for (auto& [key, value] : flags.items())
      map[key] = value;
    // The dish is assigned into the same member each time, so its address holds, but its
    // description is replaced. Both pointers below are therefore set after this line; the
    // description is null when the dish has none.
    dish = FoodDayDish::fromMap(map);
    input.title = "Menü 1";
    input.dish = &dish;
    input.description = dish.dishDescription ? &*dish.dishDescription : nullptr;
    input.isDish = true;
    // Pending requests name these keys: the dish key for a request of this dish, the group key for
    // one of its whole meal group. Tests that write the keys out must use the same strings.
    input.dishKey = "day::g1::m1";
    input.mealGroupKey = "day::g1";
    input.cardId = *input.dishKey;
    input.languageCode = "de";
    input.l10n = lookupAppLocalizations("de");
    DishCardActions actions;
    actions.onOrder = [this](std::optional<int> amount) { orders.push_back(amount); };
    // The box goes into the window once, at 420 by 300; later calls in the same test reuse it. The
    // placement test relies on the width of 420.
    if (holder == nullptr) {
      holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      show(*holder, 420, 300);
    }
    // get_children returns its own list, so removing inside the loop does not upset it. Removing a
    // managed child only detaches it, hence the delete; without it old cards would pile up in
    // memory.
    for (Gtk::Widget* old : holder->get_children()) {
      holder->remove(*old);
      delete old;
    }
    card = Gtk::make_managed<DishCard>(input, std::move(actions), pending);
    holder->pack_start(*card, false, false);
    card->show_all();
    test::settleWith(clock, root());
    return *card;
  }

  FoodDayDish dish;
  DishCardInput input;
  DishCard* card = nullptr;
  Gtk::Box* holder = nullptr;
  // One entry per order, oldest first. The stepper sends the wanted total, so a step from 2
  // records 3.
  std::vector<std::optional<int>> orders;
};

// Ordered or in-cart dishes get the filled box with a border of 2; orderable and locked ones the
// plain surface with a border of 1. Allowing several portions turns the box into a stepper, but
// only while the dish is orderable.
TEST_F(DishCardTest, TheOrderControlShowsTheStateOfTheDish) {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const Color contrast = calendarOrderForegroundColor(scheme.primary);
  const Color primary = scheme.primary;
  const Color surface = scheme.surface;
  struct Case {
    const char* name;
    Json flags;
    bool stepper;
    char32_t icon;
    Color fill;
    Color border;
    double borderWidth;
    bool enabled;
    bool cartBadge;
    const char* status;
  };
  // The combined flags show which one wins: a cancellation in the cart turns the check of an
  // ordered dish into a cross, and a dish that is not orderable is locked even with several
  // portions allowed and an amount of 2. Absent flags count as not orderable.
  const std::vector<Case> cases = {
      {"orderable", {{"isOrderable", true}}, false, 0, surface, primary, 1, true, false, ""},
      {"ordered, not cancelable",
       {{"isOrderable", true}, {"ordered", true}, {"isCancelable", false}},
       false,
       icons::kCheck,
       primary,
       contrast,
       2,
       false,
       false,
       "bestellt"},
      {"ordered, cancelable",
       {{"isOrderable", true}, {"ordered", true}, {"isCancelable", true}},
       false,
       icons::kCheck,
       primary,
       contrast,
       2,
       true,
       false,
       "bestellt"},
      {"in the cart for an order",
       {{"isOrderable", true}, {"inCartForOrder", true}},
       false,
       icons::kCheck,
       primary,
       contrast,
       2,
       true,
       true,
       "Bestellung im Warenkorb"},
      {"in the cart for a cancellation",
       {{"isOrderable", true},
        {"ordered", true},
        {"isCancelable", true},
        {"inCartForCancellation", true}},
       false,
       icons::kClose,
       primary,
       contrast,
       2,
       true,
       true,
       "Abbestellung im Warenkorb"},
      {"not orderable",
       {{"isOrderable", false}},
       false,
       icons::kLockOutline,
       surface,
       primary,
       1,
       false,
       false,
       "gesperrt"},
      {"flags absent", Json::object(), false, icons::kLockOutline, surface, primary, 1, false,
       false, "gesperrt"},
      {"several portions, no longer orderable",
       {{"isOrderable", false}, {"allowMultipleDishOrders", true}, {"amount", 2}},
       false,
       icons::kLockOutline,
       surface,
       primary,
       1,
       false,
       false,
       "gesperrt"},
      {"several portions",
       {{"isOrderable", true}, {"allowMultipleDishOrders", true}},
       true,
       0,
       Color(),
       Color(),
       0,
       true,
       false,
       ""},
  };
  auto l10n = lookupAppLocalizations("de");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DishCard& shown = cardFor(c.flags);
    // The stepper row only checks which control exists; its colours and other button fields are
    // placeholders. The continue keeps it away from the null order button.
    if (c.stepper) {
      EXPECT_EQ(shown.orderButton(), nullptr);
      ASSERT_NE(shown.stepper(), nullptr);
      continue;
    }
    EXPECT_EQ(shown.stepper(), nullptr);
    OrderButton* button = shown.orderButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->icon(), c.icon);
    EXPECT_EQ(button->fill(), c.fill);
    EXPECT_EQ(button->border(), c.border);
    EXPECT_EQ(button->borderWidth(), c.borderWidth);
    EXPECT_EQ(button->get_sensitive(), c.enabled);
    EXPECT_EQ(button->cartBadge(), c.cartBadge);
    EXPECT_EQ(button->get_allocated_width(), 50);
    EXPECT_EQ(button->get_allocated_height(), 50);
    // "Speise vom 2. März 2026", then the dish and its status.
    EXPECT_EQ(accessibleName(*button),
              l10n->screen_calendar_semantics_label_meal_from("2. März 2026"));
    // The value uses the description's text, Linsen, and not the dish's name, Gericht. An
    // orderable dish has an empty status, so its value ends right after the label.
    EXPECT_EQ(shown.orderValue(), std::string("Linsen, Status: ") + c.status);
    EXPECT_NE(accessibleDescription(*button).find(shown.orderValue()), std::string::npos);
    EXPECT_NE(accessibleDescription(*button).find(l10n->screen_calendar_semantics_hint_meal()),
              std::string::npos);
    // The hint is the screen reader's; the pointer's tooltip says why a locked box takes no tap,
    // and an open one has none.
    if (c.enabled) {
      EXPECT_FALSE(button->get_has_tooltip()) << button->get_tooltip_text();
    } else {
      EXPECT_TRUE(button->get_has_tooltip());
      // An ordered dish that is locked cannot be cancelled, an unordered one cannot be added. The
      // row with an amount of 2 has no ordered flag, so it expects the message about adding.
      EXPECT_EQ(button->get_tooltip_text(),
                c.flags.value("ordered", false)
                    ? l10n->service_calendar_error_message_could_not_cancel_order()
                    : l10n->service_calendar_error_message_could_not_add_order());
    }
    // A press orders exactly when the button is enabled.
    WidgetTester::click(GTK_WIDGET(button->gobj()));
    EXPECT_EQ(orders.size(), c.enabled ? 1u : 0u);
    orders.clear();
  }
}

// In the cart, cartAmount wins over the amount already ordered: 2 ordered and 5 in the cart show
// 5. A cancellation shows 0, so zero must count as a value and not as missing.
TEST_F(DishCardTest, StepperShowsTheCartAmountWhileTheDishIsInTheCart) {
  struct Case {
    Json flags;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{
           {{{"amount", 2}}, "2"},
           {{{"amount", 2}, {"inCartForOrder", true}, {"cartAmount", 5}}, "5"},
           {{{"amount", 2}, {"inCartForCancellation", true}, {"cartAmount", 0}}, "0"},
       }) {
    SCOPED_TRACE(c.shown);
    Json flags = {{"isOrderable", true}, {"allowMultipleDishOrders", true}};
    for (auto& [key, value] : c.flags.items())
      flags[key] = value;
    ShoppingCartInput* stepper = cardFor(flags).stepper();
    ASSERT_NE(stepper, nullptr);
    EXPECT_EQ(stepper->shownText(), c.shown);
    // In cart mode the first unit is put into the cart, the last one taken out of it.
    EXPECT_EQ(stepper->config().firstUnitIcon, icons::kAddShoppingCart);
    EXPECT_EQ(stepper->config().lastUnitIcon, icons::kRemoveShoppingCart);
  }
}

// The stepper keeps the user's number while the request is pending, then takes the plan's. Both
// rows step from 2 to 3; a refused request leaves the plan at 2 and the display falls back, a
// taken one sets 3.
TEST_F(DishCardTest, AfterTheRequestTheStepperShowsTheAmountThePlanHolds) {
  struct Case {
    const char* name;
    // The amount the plan holds once the request has ended.
    std::int64_t after;
    const char* shown;
  };
  for (const Case& c : std::vector<Case>{{"refused", 2, "2"}, {"taken", 3, "3"}}) {
    SCOPED_TRACE(c.name);
    orders.clear();
    DishCard& shown =
        cardFor({{"isOrderable", true}, {"allowMultipleDishOrders", true}, {"amount", 2}});
    ShoppingCartInput* stepper = shown.stepper();
    ASSERT_NE(stepper, nullptr);
    stepper->increment();
    // The order is checked once the test clock has moved on 600 ms, and it must be a single one
    // for the total of 3, not for the difference of 1.
    clock.advance(600);
    ASSERT_EQ(orders, (std::vector<std::optional<int>>{3}));
    // While the request runs the user's amount stays.
    shown.refresh(input, PendingOrderEvent({*input.dishKey}, {}, {}, {}));
    EXPECT_EQ(stepper->shownText(), "3");
    dish.amount = c.after;
    shown.refresh(input, PendingOrderEvent());
    EXPECT_EQ(stepper->shownText(), c.shown);
  }
}

// The event takes four sets: dishes with a running request, dishes whose loader is due, and the
// same two for meal groups. A request blocks input even before its loader is due. Once due, the
// loader takes the place of an empty box or a lock, but sits as a small badge beside the check of
// an ordered dish.
TEST_F(DishCardTest, APendingRequestShowsItsLoaderAndTakesNoInput) {
  const std::string dishKey = "day::g1::m1";
  const std::string groupKey = "day::g1";
  struct Case {
    const char* name;
    Json flags;
    PendingOrderEvent pending;
    OrderButton::Loader loader;
    char32_t icon;
  };
  const Json orderable = {{"isOrderable", true}};
  const Json ordered = {{"isOrderable", true}, {"ordered", true}, {"isCancelable", true}};
  const std::vector<Case> cases = {
      {"pending, loader not yet due", orderable, PendingOrderEvent({dishKey}, {}, {}, {}),
       OrderButton::Loader::none, 0},
      {"loader instead of the empty icon", orderable,
       PendingOrderEvent({dishKey}, {dishKey}, {}, {}), OrderButton::Loader::full, 0},
      {"small loader beside the ordered mark", ordered,
       PendingOrderEvent({dishKey}, {dishKey}, {}, {}), OrderButton::Loader::badge, icons::kCheck},
      {"the meal group's request", orderable, PendingOrderEvent({}, {}, {groupKey}, {groupKey}),
       OrderButton::Loader::full, 0},
      {"loader instead of the lock",
       {{"isOrderable", false}},
       PendingOrderEvent({dishKey}, {dishKey}, {}, {}),
       OrderButton::Loader::full,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderButton* button = cardFor(c.flags, c.pending).orderButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->loader(), c.loader);
    EXPECT_EQ(button->icon(), c.icon);
    EXPECT_FALSE(button->cartBadge());
    EXPECT_FALSE(button->acceptsTap());
    WidgetTester::click(GTK_WIDGET(button->gobj()));
    EXPECT_TRUE(orders.empty());
    auto* full = WidgetTester::findByName(GTK_WIDGET(button->gobj()), "order_loader");
    auto* badge = WidgetTester::findByName(GTK_WIDGET(button->gobj()), "order_badge_loader");
    EXPECT_EQ(WidgetTester::isShown(full), c.loader == OrderButton::Loader::full);
    EXPECT_EQ(WidgetTester::isShown(badge), c.loader == OrderButton::Loader::badge);
  }

  // A stepper waits dimmed under its loader.
  DishCard& stepperCard = cardFor({{"isOrderable", true}, {"allowMultipleDishOrders", true}},
                                  PendingOrderEvent({}, {}, {groupKey}, {groupKey}));
  ASSERT_NE(stepperCard.stepper(), nullptr);
  EXPECT_FALSE(stepperCard.stepper()->get_sensitive());
  EXPECT_DOUBLE_EQ(stepperCard.stepper()->get_opacity(), 0.4);
  EXPECT_TRUE(WidgetTester::isShown(GTK_WIDGET(stepperCard.stepperLoader()->gobj())));
  // The same card is refreshed, not rebuilt: the end of the request must undo the dimming, the
  // block and the loader on the existing widgets.
  stepperCard.refresh(input, PendingOrderEvent());
  EXPECT_TRUE(stepperCard.stepper()->get_sensitive());
  EXPECT_DOUBLE_EQ(stepperCard.stepper()->get_opacity(), 1.0);
  EXPECT_FALSE(WidgetTester::isShown(GTK_WIDGET(stepperCard.stepperLoader()->gobj())));
}

TEST_F(DishCardTest, TheCo2RowAppearsOnlyWithAValue) {
  EXPECT_EQ(cardFor({{"isOrderable", true}}).co2Button(), nullptr);
  EXPECT_EQ(cardFor({{"isOrderable", true}, {"co2Per100g", 0.2}}).co2Button(), nullptr);
  EXPECT_EQ(cardFor({{"isOrderable", true}, {"co2Per100g", 0}, {"dishWeight", 0.4}}).co2Button(),
            nullptr);
  Gtk::Button* co2 =
      cardFor({{"isOrderable", true}, {"co2Per100g", 0.2}, {"dishWeight", 0.4}}).co2Button();
  ASSERT_NE(co2, nullptr);
  EXPECT_EQ(accessibleName(*co2),
            lookupAppLocalizations("de")->screen_calendar_co2_footprint_title());
  // The text area is one button named by what it opens.
  EXPECT_EQ(accessibleName(card->textArea()),
            lookupAppLocalizations("de")->screen_calendar_button_label_nutrition_information());
  EXPECT_EQ(card->text().text(),
            "Menü 1\nLinsen\n\uE88E " +
                lookupAppLocalizations("de")->screen_calendar_button_label_nutrition_information());
  test::writeCheckedPng(root(), "calendar_dish_card_co2");
}

// The card places its controls itself: the text at the padding, taking what the order button
// leaves; the CO2 row under the text; the order button in the top right corner; the stepper row
// at the right end below, its loader over the stepper's end.
TEST_F(DishCardTest, TheCardPlacesItsControls) {
  struct Case {
    const char* name;
    Json flags;
    PendingOrderEvent pending;
  };
  const Json co2 = {{"co2Per100g", 0.2}, {"dishWeight", 0.4}};
  const std::vector<Case> cases = {
      {"order button", {{"isOrderable", true}}, {}},
      {"order button and CO2 row",
       {{"isOrderable", true}, {"co2Per100g", 0.2}, {"dishWeight", 0.4}},
       {}},
      {"stepper, CO2 row and loader",
       {{"isOrderable", true},
        {"allowMultipleDishOrders", true},
        {"co2Per100g", 0.2},
        {"dishWeight", 0.4}},
       PendingOrderEvent({}, {}, {"day::g1"}, {"day::g1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DishCard& shown = cardFor(c.flags, c.pending);
    GtkWidget* cardWidget = GTK_WIDGET(shown.gobj());
    const int width = shown.get_allocated_width();
    ASSERT_EQ(width, 420);
    const GdkRectangle text = test::boundsIn(GTK_WIDGET(shown.textArea().gobj()), cardWidget);
    EXPECT_EQ(text.x, 15);
    EXPECT_EQ(text.y, 15);
    // Beside the order button the text gets 420 - 15 - 50 - 15 - 15 = 325 pixels: both paddings,
    // the button and the gap. With a stepper, which sits in a row below, it keeps 420 - 30 = 390.
    EXPECT_EQ(text.width, shown.orderButton() ? width - 15 - 50 - 15 - 15 : width - 30);
    EXPECT_GT(text.height, 0);
    // Height of the text plus the CO2 row, without the padding above. The row adds its own height
    // and a gap of 4; the stepper's place and the card's height are measured from the sum.
    int column = text.height;
    if (Gtk::Button* row = shown.co2Button()) {
      const GdkRectangle box = test::boundsIn(GTK_WIDGET(row->gobj()), cardWidget);
      EXPECT_EQ(box.x, 15);
      EXPECT_EQ(box.y, 15 + text.height + 4);
      // Info mark 14, gap 5, picture 100: 119 pixels in all. The picture therefore starts at 14 +
      // 5 = 19 within the row.
      EXPECT_EQ(box.width, 14 + 5 + 100);
      EXPECT_EQ(box.height,
                static_cast<int>(std::ceil(shown.co2Indicator()->geometry().markerHeight)));
      EXPECT_EQ(shown.co2Indicator()->originX(), 19);
      column += 4 + box.height;
    }
    int bottom = 15 + column;
    if (OrderButton* button = shown.orderButton()) {
      const GdkRectangle box = test::boundsIn(GTK_WIDGET(button->gobj()), cardWidget);
      EXPECT_EQ(box.x, width - 15 - 50);
      EXPECT_EQ(box.y, 15);
      // The button's 50 pixels set the least height. A column of 30 gives 15 + 50 and a card of
      // 80; a column of 70 gives 15 + 70 and a card of 100.
      bottom = 15 + std::max(column, 50);
    }
    if (ShoppingCartInput* stepper = shown.stepper()) {
      const GdkRectangle box = test::boundsIn(GTK_WIDGET(stepper->gobj()), cardWidget);
      EXPECT_EQ(box.x + box.width, width - 15);
      EXPECT_EQ(box.y, 15 + column + 15);
      ASSERT_NE(shown.stepperLoader(), nullptr);
      const GdkRectangle loader =
          test::boundsIn(GTK_WIDGET(shown.stepperLoader()->gobj()), cardWidget);
      EXPECT_EQ(loader.width, 20);
      EXPECT_EQ(loader.x + loader.width, box.x + box.width - 8);
      EXPECT_EQ(loader.y + loader.height / 2, box.y + box.height / 2);
      bottom = box.y + box.height;
    }
    EXPECT_EQ(shown.get_allocated_height(), bottom + 15);
  }
  test::writeCheckedPng(root(), "calendar_dish_card_stepper_loader");

  // Right to left, the row runs from the right.
  struct RightToLeft {
    // The default direction is global to the process. The destructor sets it back even when an
    // assertion leaves the test early, so later tests run left to right again.
    RightToLeft() { gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL); }
    ~RightToLeft() { gtk_widget_set_default_direction(GTK_TEXT_DIR_LTR); }
  } rightToLeft;
  // Built after the switch so that its widgets start out right to left. The button moves to x =
  // 15; text and CO2 row end at 420 - 15 = 405.
  DishCard& mirrored = cardFor({{"isOrderable", true}, {"co2Per100g", 0.2}, {"dishWeight", 0.4}});
  GtkWidget* cardWidget = GTK_WIDGET(mirrored.gobj());
  const int width = mirrored.get_allocated_width();
  EXPECT_EQ(test::boundsIn(GTK_WIDGET(mirrored.orderButton()->gobj()), cardWidget).x, 15);
  const GdkRectangle text = test::boundsIn(GTK_WIDGET(mirrored.textArea().gobj()), cardWidget);
  EXPECT_EQ(text.x + text.width, width - 15);
  const GdkRectangle row = test::boundsIn(GTK_WIDGET(mirrored.co2Button()->gobj()), cardWidget);
  EXPECT_EQ(row.x + row.width, width - 15);
  EXPECT_EQ(mirrored.co2Indicator()->originX(), 0);
  test::writeCheckedPng(root(), "calendar_dish_card_right_to_left");
}

// Tab goes through a card's controls in reading order, each named for a screen reader.
TEST_F(DishCardTest, TabGoesThroughTheCardInReadingOrder) {
  auto l10n = lookupAppLocalizations("de");
  const std::string text = l10n->screen_calendar_button_label_nutrition_information();
  const std::string co2 = l10n->screen_calendar_co2_footprint_title();
  const std::string order = l10n->screen_calendar_semantics_label_meal_from("2. März 2026");
  cardFor({{"isOrderable", true}, {"co2Per100g", 0.2}, {"dishWeight", 0.4}});
  EXPECT_TRUE(WidgetTester::hasTabStops(
      window->gobj(), {{"push button", text}, {"push button", co2}, {"push button", order}}));
  // The accessible objects are made when asked for; what they say follows a refresh.
  dish.ordered = true;
  dish.isCancelable = true;
  // The first accessible texts were made for an open, unordered dish; this catches texts that are
  // set once and not updated.
  card->refresh(input, PendingOrderEvent());
  EXPECT_NE(accessibleDescription(*card->orderButton()).find("bestellt"), std::string::npos);
  EXPECT_NE(accessibleDescription(card->textArea()).find("Linsen"), std::string::npos);

  cardFor({{"isOrderable", true}, {"allowMultipleDishOrders", true}});
  const auto stops = WidgetTester::walkTab(window->gobj());
  ASSERT_GE(stops.size(), 2u);
  EXPECT_EQ(stops[0].name, text);
  // Then the stepper's own controls.
  EXPECT_NE(stops[1].name, text);
}

// The CO2 row tells its amount to a screen reader; its tip opens while the pointer is over the
// picture (not over the info mark) and a press dismisses it.
TEST_F(DishCardTest, TheCo2RowTipsItsAmountOverThePicture) {
  cardFor({{"isOrderable", true}, {"co2Per100g", 0.2}, {"dishWeight", 0.4}});
  Gtk::Button* row = card->co2Button();
  ASSERT_NE(row, nullptr);
  Co2IndicatorFace* face = card->co2Indicator();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->level(), 2);
  EXPECT_EQ(face->tooltipMessage(), "0,8 kg CO\u2082");
  EXPECT_EQ(accessibleDescription(*row), "0,8 kg CO\u2082");
  GtkWidget* widget = GTK_WIDGET(row->gobj());
  const int middle = row->get_allocated_height() / 2;
  // x = 5 lies in the info mark, which is 14 wide; 19 + 50 = 69 is the middle of the picture,
  // which runs from 19 to 119.
  test::motionAt(widget, 5, middle);
  EXPECT_FALSE(face->tooltipShown());
  test::motionAt(widget, 19 + 50, middle);
  EXPECT_TRUE(face->tooltipShown());
  test::writeCheckedPng(root(), "calendar_dish_card_co2_tip");
  test::pressAt(widget, 19 + 50, middle);
  EXPECT_FALSE(face->tooltipShown());
  test::releaseAt(widget, 19 + 50, middle);
}

// Black or white, whichever has the higher contrast ratio to the fill. The two greys sit close to
// the tie: 0x77 gives about 4.7 for black and 4.5 for white, 0x73 about 4.4 for black and 4.7 for
// white. A plain cut at half brightness would give white for both.
TEST(CalendarOrderColor, TheContrastColourReadsBestOnTheFill) {
  struct Case {
    Color fill;
    Color expected;
  };
  for (const Case& c : std::vector<Case>{{Color(0xFFFFFFFF), Color(0xFF000000)},
                                         {Color(0xFF000000), Color(0xFFFFFFFF)},
                                         {Color(0xFFFFEB3B), Color(0xFF000000)},
                                         {Color(0xFF1565C0), Color(0xFFFFFFFF)},
                                         // Both ratios about 4.5: black wins just above.
                                         {Color(0xFF777777), Color(0xFF000000)},
                                         {Color(0xFF737373), Color(0xFFFFFFFF)}}) {
    SCOPED_TRACE(c.fill.value);
    EXPECT_EQ(calendarOrderForegroundColor(c.fill), c.expected);
  }
}

}  // namespace
}  // namespace mensalo
