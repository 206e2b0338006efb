#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/spinner.h>
#include <gtkmm/togglebutton.h>

#include <string>
#include <vector>

#include "src/extensions/icon_glyphs.h"
#include "src/models/dish.h"
#include "src/models/food_day.h"
#include "src/services/pending_order_event.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/shopping_cart_input.h"
#include "src/widgets/widget_theme.h"
#include "tests/screens/calendar/calendar_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Monday 2026-03-02, 00:00 in Berlin.
constexpr std::int64_t kMondayMs = 1772406000000;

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
  DishCard& cardFor(Json flags, PendingOrderEvent pending = {}) {
    Json map = {{"id", "dish-1"},
                {"name", "Gericht"},
                {"deliveryDate", kMondayMs},
                {"dishDescription", {{"textSections", Json::array({{{"text", "Linsen"}}})}}}};
    for (auto& [key, value] : flags.items())
      map[key] = value;
    dish = FoodDayDish::fromMap(map);
    input.title = "Menü 1";
    input.dish = &dish;
    input.description = dish.dishDescription ? &*dish.dishDescription : nullptr;
    input.isDish = true;
    input.dishKey = "day::g1::m1";
    input.mealGroupKey = "day::g1";
    input.cardId = *input.dishKey;
    input.languageCode = "de";
    input.l10n = lookupAppLocalizations("de");
    DishCardActions actions;
    actions.onOrder = [this](std::optional<int> amount) { orders.push_back(amount); };
    if (holder == nullptr) {
      holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
      show(*holder, 420, 300);
    }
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
  std::vector<std::optional<int>> orders;
};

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
    EXPECT_EQ(shown.orderValue(), std::string("Linsen, Status: ") + c.status);
    EXPECT_NE(accessibleDescription(*button).find(shown.orderValue()), std::string::npos);
    EXPECT_NE(accessibleDescription(*button).find(l10n->screen_calendar_semantics_hint_meal()),
              std::string::npos);
    // A press orders exactly when the button is enabled.
    WidgetTester::click(GTK_WIDGET(button->gobj()));
    EXPECT_EQ(orders.size(), c.enabled ? 1u : 0u);
    orders.clear();
  }
}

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
    EXPECT_EQ(stepper->field().get_text(), c.shown);
    // In cart mode the first unit is put into the cart, the last one taken out of it.
    EXPECT_EQ(stepper->config().firstUnitIcon, icons::kAddShoppingCart);
    EXPECT_EQ(stepper->config().lastUnitIcon, icons::kRemoveShoppingCart);
  }
}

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
