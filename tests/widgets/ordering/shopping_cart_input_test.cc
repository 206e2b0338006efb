#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/virtual_clock.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/shopping_cart_input.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

std::string nameOf(Gtk::Widget& widget) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(widget.gobj()));
  return name ? name : "";
}

// A stepper for a dish with `amount` portions in a window, with a second focusable control to
// leave the field for, on the virtual clock.
struct Stepper : test::ComponentTestInit {
  VirtualClock clock;
  std::vector<double> reports;
  Gtk::Window window;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL, 12};
  Gtk::Button elsewhere{"Weiter"};
  std::unique_ptr<ShoppingCartInput> input;

  explicit Stepper(double amount, std::optional<char32_t> firstUnit = std::nullopt) {
    AppLocalizations::setCurrent(lookupAppLocalizations("de"));
    input = std::make_unique<ShoppingCartInput>(config(amount, firstUnit), "dish_7_amount");
    column.set_border_width(16);
    column.pack_start(*input, false, false);
    column.pack_start(elsewhere, false, false);
    window.add(column);
    window.show_all();
    WidgetTester::resize(window.gobj(), 240, 140);
    WidgetTester::activate(window.gobj());
    WidgetTester::pump();
  }
  ~Stepper() {
    input.reset();
    clock.drain();
    AppLocalizations::setCurrent(nullptr);
  }

  ShoppingCartInputConfig config(double amount, std::optional<char32_t> firstUnit = std::nullopt) {
    ShoppingCartInputConfig c;
    c.amount = amount;
    c.lastUnitIcon = icons::kRemoveShoppingCart;
    c.firstUnitIcon = firstUnit;
    c.onAmountChanged = [this](double value) { reports.push_back(value); };
    return c;
  }
  std::string shown() { return input->field().get_text(); }
  void tapPlus() { WidgetTester::click(GTK_WIDGET(input->plusButton().gobj())); }
  void type(const std::string& text) {
    WidgetTester::typeText(GTK_WIDGET(input->field().gobj()), text);
  }
  void leaveField() {
    elsewhere.grab_focus();
    WidgetTester::pump();
  }
  // A rebuild by the host with the data's amount.
  void rebuild(double amount) { input->update(config(amount)); }
};

TEST(ShoppingCartInput, TypedTextIsCheckedShownAndReported) {
  struct Case {
    const char* typed;
    const char* shownWhileTyping;
    std::optional<double> reported;
  };
  const std::vector<Case> cases = {
      {"12", "12", 12},
      {"0042", "42", 42},
      {"1a", "1a", std::nullopt},
      {"-3", "-3", std::nullopt},
      {"2.5", "2.5", std::nullopt},
      {"2147483648", "2147483648", std::nullopt},
      {"2147483647", "2147483647", 2147483647},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    Stepper s(3);
    s.type(c.typed);
    EXPECT_EQ(s.shown(), c.shownWhileTyping);
    EXPECT_EQ(s.input->hasInvalidInput(), !c.reported.has_value());
    // Invalid text shows the data's amount behind it; nothing is reported however long one waits.
    if (!c.reported) {
      EXPECT_EQ(s.input->currentAmount(), 3);
    }
    s.clock.advance(999);
    EXPECT_TRUE(s.reports.empty());
    s.clock.advance(1);
    if (c.reported) {
      EXPECT_EQ(s.reports, std::vector<double>{*c.reported});
    } else {
      s.clock.advance(5000);
      EXPECT_TRUE(s.reports.empty());
      // Leaving the field puts the data's amount back and still reports nothing.
      s.leaveField();
      EXPECT_EQ(s.shown(), "3");
      EXPECT_FALSE(s.input->hasInvalidInput());
      EXPECT_TRUE(s.reports.empty());
    }
  }
}

TEST(ShoppingCartInput, LeavingTheFieldOrEnterReportsAtOnce) {
  {
    Stepper s(0);
    s.type("12");
    s.leaveField();
    EXPECT_EQ(s.reports, std::vector<double>{12});
    // The timer went with the report: nothing follows.
    s.clock.advance(2000);
    EXPECT_EQ(s.reports.size(), 1u);
  }
  {
    Stepper s(0);
    s.type("7");
    WidgetTester::pressKey(s.window.gobj(), GDK_KEY_Return);
    EXPECT_EQ(s.reports, std::vector<double>{7});
  }
  {
    // A click outside the control commits and takes the focus from the field.
    Stepper s(0);
    s.type("5");
    test::pressAt(GTK_WIDGET(s.elsewhere.gobj()), 5, 5);
    test::releaseAt(GTK_WIDGET(s.elsewhere.gobj()), 5, 5);
    EXPECT_EQ(s.reports, std::vector<double>{5});
    EXPECT_FALSE(s.input->field().has_focus());
  }
}

TEST(ShoppingCartInput, ThreeQuickTapsReportTheLastAmountOnce) {
  Stepper s(0);
  for (const char* expected : {"1", "2", "3"}) {
    s.tapPlus();
    EXPECT_EQ(s.shown(), expected);
    s.clock.advance(150);
  }
  // 500 ms after the third tap, not after the first.
  s.clock.advance(349);
  EXPECT_TRUE(s.reports.empty());
  s.clock.advance(1);
  EXPECT_EQ(s.reports, std::vector<double>{3});
  s.clock.advance(2000);
  EXPECT_EQ(s.reports.size(), 1u);
}

TEST(ShoppingCartInput, HoldingMinusStepsDownToZeroAndReportsOnce) {
  Stepper s(5);
  GtkWidget* minus = GTK_WIDGET(s.input->minusButton().gobj());
  const int cx = gtk_widget_get_allocated_width(minus) / 2;
  const int cy = gtk_widget_get_allocated_height(minus) / 2;
  test::pressAt(minus, cx, cy);
  s.clock.advance(ShoppingCartInput::kLongPressMs);
  EXPECT_TRUE(s.input->repeating());
  s.clock.advance(70);
  EXPECT_EQ(s.shown(), "4");
  s.clock.advance(70 * 3);
  EXPECT_EQ(s.shown(), "1");
  EXPECT_TRUE(s.reports.empty());
  s.clock.advance(70 * 10);
  // It stopped by itself at the lower end.
  EXPECT_EQ(s.shown(), "0");
  EXPECT_FALSE(s.input->repeating());
  EXPECT_FALSE(s.input->minusButton().get_sensitive());
  s.clock.advance(1000);
  EXPECT_EQ(s.reports, std::vector<double>{0});
  test::releaseAt(minus, cx, cy);
  s.clock.advance(1000);
  EXPECT_EQ(s.reports.size(), 1u);
}

TEST(ShoppingCartInput, ReleasingTheButtonEndsTheRepetition) {
  Stepper s(5);
  GtkWidget* plus = GTK_WIDGET(s.input->plusButton().gobj());
  test::pressAt(plus, 5, 5);
  s.clock.advance(ShoppingCartInput::kLongPressMs + 70 * 3);
  EXPECT_EQ(s.shown(), "8");
  test::releaseAt(plus, 5, 5);
  EXPECT_FALSE(s.input->repeating());
  s.clock.advance(70 * 5);
  // The release was no further step.
  EXPECT_EQ(s.shown(), "8");
  s.clock.advance(500);
  EXPECT_EQ(s.reports, std::vector<double>{8});
}

TEST(ShoppingCartInput, APendingReportBeatsAPushedAmountALaterOneReplacesIt) {
  Stepper s(2);
  s.tapPlus();
  s.rebuild(7);
  EXPECT_EQ(s.shown(), "3");
  s.clock.advance(500);
  EXPECT_EQ(s.reports, std::vector<double>{3});
  s.rebuild(9);
  EXPECT_EQ(s.shown(), "9");
}

TEST(ShoppingCartInput, WhileTheAnswerIsOutstandingARebuildWithTheSameDataKeepsTheUsersAmount) {
  Stepper s(2);
  s.tapPlus();
  s.tapPlus();
  s.clock.advance(500);
  ASSERT_EQ(s.reports, std::vector<double>{4});
  // The backend has not answered: the host rebuilds with the data unchanged.
  s.rebuild(2);
  EXPECT_EQ(s.shown(), "4");
  s.rebuild(2);
  EXPECT_EQ(s.shown(), "4");
  // The answer changes the data: the control follows it, whatever it is.
  s.rebuild(3);
  EXPECT_EQ(s.shown(), "3");
  EXPECT_EQ(s.input->currentAmount(), 3);
  // A refusal the host knows of shows the data again.
  s.tapPlus();
  s.clock.advance(500);
  s.input->followData();
  EXPECT_EQ(s.shown(), "3");
  // Typing is not interrupted by a rebuild.
  s.type("1x");
  s.rebuild(6);
  EXPECT_EQ(s.shown(), "1x");
}

TEST(ShoppingCartInput, APendingReportIsSentWhenTheControlGoesAway) {
  Stepper s(1);
  s.tapPlus();
  s.column.remove(*s.input);
  s.input.reset();
  EXPECT_TRUE(s.reports.empty());
  s.clock.drain();
  EXPECT_EQ(s.reports, std::vector<double>{2});
  s.clock.advance(1000);
  EXPECT_EQ(s.reports.size(), 1u);
}

TEST(ShoppingCartInput, RemovingItDuringALongPressStopsTheRepetition) {
  Stepper s(1);
  test::pressAt(GTK_WIDGET(s.input->plusButton().gobj()), 5, 5);
  s.clock.advance(ShoppingCartInput::kLongPressMs + 70);
  s.column.remove(*s.input);
  s.input.reset();
  EXPECT_EQ(s.clock.pendingTimers(), 0u);
}

TEST(ShoppingCartInput, IconsBoundsAndNamesFollowTheAmount) {
  {
    Stepper s(0, icons::kAddShoppingCart);
    EXPECT_EQ(s.input->plusIcon(), icons::kAddShoppingCart);
    EXPECT_FALSE(s.input->minusButton().get_sensitive());
    EXPECT_EQ(nameOf(s.input->field()), "Keine Menge");
    s.tapPlus();
    EXPECT_EQ(s.input->plusIcon(), icons::kAdd);
    EXPECT_EQ(s.input->minusIcon(), icons::kRemoveShoppingCart);
    EXPECT_TRUE(s.input->minusButton().get_sensitive());
    s.tapPlus();
    EXPECT_EQ(s.input->minusIcon(), icons::kRemove);
    EXPECT_EQ(nameOf(s.input->field()), "Die aktuelle Menge ist 2");
    EXPECT_EQ(nameOf(s.input->plusButton()), "Menge um 1 erhöhen");
    EXPECT_EQ(nameOf(s.input->minusButton()), "Menge um 1 veringern");
    // Reachable by Tab: minus, field, plus.
    EXPECT_TRUE(s.input->minusButton().get_can_focus());
    EXPECT_TRUE(s.input->field().get_can_focus());
    EXPECT_TRUE(s.input->plusButton().get_can_focus());
  }
  {
    // Without a first-unit icon the plain plus shows at 0.
    Stepper s(0);
    EXPECT_EQ(s.input->plusIcon(), icons::kAdd);
  }
  {
    // The top end: no step beyond it, the plus button off.
    Stepper s(2147483647);
    EXPECT_FALSE(s.input->plusButton().get_sensitive());
    s.input->increment();
    EXPECT_EQ(s.shown(), "2147483647");
    EXPECT_TRUE(s.reports.empty());
  }
}

TEST(ShoppingCartInput, LightAndDark) {
  for (auto [brightness, name] : {std::pair{Brightness::light, "shopping_cart_input_light"},
                                  std::pair{Brightness::dark, "shopping_cart_input_dark"}}) {
    test::useTheme(brightness);
    Stepper s(1, icons::kAddShoppingCart);
    s.tapPlus();
    test::writeCheckedPng(GTK_WIDGET(s.window.gobj()), name);
  }
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
