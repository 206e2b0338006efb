#include <atk/atk.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <functional>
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

std::string roleOf(Gtk::Widget& widget) {
  return atk_role_get_name(atk_object_get_role(gtk_widget_get_accessible(widget.gobj())));
}

// Runs the main loop until the widget's window has gone through a further frame (its styles,
// sizes and picture settled), bounded.
void waitForNextFrame(Gtk::Widget& widget) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(widget.gobj()));
  ASSERT_NE(clock, nullptr);
  const gint64 start = gdk_frame_clock_get_frame_counter(clock);
  widget.queue_draw();
  for (int i = 0; i < 100 && gdk_frame_clock_get_frame_counter(clock) <= start; ++i)
    test::waitForFrame(50);
}

// The part of the widget's picture under one of its children, as drawn now, pixel by pixel.
std::vector<std::uint32_t> pixelsUnder(Gtk::Widget& widget, Gtk::Widget& child) {
  WidgetTester::pump();
  // A layout the frame clock has not run yet is done now.
  if (auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel())) window->check_resize();
  const int w = widget.get_allocated_width(), h = widget.get_allocated_height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(GTK_WIDGET(widget.gobj()), cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const GdkRectangle area = test::boundsIn(GTK_WIDGET(child.gobj()), GTK_WIDGET(widget.gobj()));
  std::vector<std::uint32_t> pixels;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = std::max(0, area.y); y < std::min(h, area.y + area.height); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    pixels.insert(pixels.end(), row + std::max(0, area.x), row + std::min(w, area.x + area.width));
  }
  cairo_surface_destroy(surface);
  return pixels;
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

  // focusElsewhere: the window opens with the focus on the button after the stepper, not on its
  // first control that takes it.
  explicit Stepper(double amount, std::optional<char32_t> firstUnit = std::nullopt,
                   bool focusElsewhere = false) {
    AppLocalizations::setCurrent(lookupAppLocalizations("de"));
    input = std::make_unique<ShoppingCartInput>(config(amount, firstUnit), "dish_7_amount");
    column.set_border_width(16);
    column.pack_start(*input, false, false);
    column.pack_start(elsewhere, false, false);
    window.add(column);
    if (focusElsewhere) window.set_focus(elsewhere);
    window.show_all();
    if (focusElsewhere) {
      // A focus given before the window shows reaches the window but not its containers' focus
      // chain, and the window would go on pointing at the button once that is destroyed.
      window.unset_focus();
      elsewhere.grab_focus();
    }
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
  // What the number field shows, without making its entry.
  std::string shown() { return input->shownText(); }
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
  struct Case {
    const char* what;
    std::function<void(Stepper&)> change;
    bool entryMade;
    double reported;
    // Taking a focused field out of the window takes its focus, which commits at once.
    bool reportedAtOnce;
  };
  const std::vector<Case> cases = {
      {"a step, the field never typed into", [](Stepper& s) { s.tapPlus(); }, false, 2, false},
      {"a typed amount, the field still focused", [](Stepper& s) { s.type("4"); }, true, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stepper s(1);
    c.change(s);
    ASSERT_EQ(s.input->fieldMade(), c.entryMade);
    s.column.remove(*s.input);
    s.input.reset();
    EXPECT_EQ(s.reports.empty(), !c.reportedAtOnce);
    s.clock.drain();
    EXPECT_EQ(s.reports, std::vector<double>{c.reported});
    s.clock.advance(1000);
    EXPECT_EQ(s.reports.size(), 1u);
  }
}

// Until the user comes to type, the field is a drawn face; Tab (either way) or a click puts the
// entry in its place, focused, and the entry then behaves as it always does.
TEST(ShoppingCartInput, TabIntoTheFieldMakesTheEntryAndFocusesIt) {
  {
    Stepper s(2);
    EXPECT_FALSE(s.input->fieldMade());
    EXPECT_EQ(roleOf(s.input->shownField()), "text");
    EXPECT_EQ(nameOf(s.input->shownField()), "Die aktuelle Menge ist 2");
    EXPECT_TRUE(
        WidgetTester::hasTabStops(s.window.gobj(), {{"push button", "Menge um 1 verringern"},
                                                    {"text", "Die aktuelle Menge ist 2"},
                                                    {"push button", "Menge um 1 erhöhen"},
                                                    {"push button", "Weiter"}}));
    EXPECT_TRUE(s.input->fieldMade());
  }
  for (bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "Shift+Tab from plus" : "Tab from minus");
    Stepper s(2);
    (backward ? s.input->plusButton() : s.input->minusButton()).grab_focus();
    WidgetTester::pressTab(s.window.gobj(), backward);
    ASSERT_TRUE(s.input->fieldMade());
    EXPECT_TRUE(s.input->field().has_focus());
    EXPECT_EQ(WidgetTester::focusedStop(s.window.gobj()),
              (test::TabStop{"text", "Die aktuelle Menge ist 2"}));
    // The whole amount is selected, as on entering any field: a digit replaces it.
    WidgetTester::pressKey(s.window.gobj(), GDK_KEY_7);
    EXPECT_EQ(s.shown(), "7");
    s.clock.advance(999);
    EXPECT_TRUE(s.reports.empty());
    s.clock.advance(1);
    EXPECT_EQ(s.reports, std::vector<double>{7});
    EXPECT_EQ(nameOf(s.input->shownField()), "Die aktuelle Menge ist 7");
    // Once made the entry stays, and leaving it commits as always.
    WidgetTester::pressKey(s.window.gobj(), GDK_KEY_1);
    s.leaveField();
    EXPECT_EQ(s.reports, (std::vector<double>{7, 71}));
    EXPECT_TRUE(s.input->fieldMade());
    EXPECT_TRUE(WidgetTester::isShown(GTK_WIDGET(s.input->field().gobj())));
  }
}

TEST(ShoppingCartInput, AClickOnTheFieldMakesTheEntryWithTheCursorWhereItFell) {
  struct Case {
    const char* where;
    double x;  // a share of the field's width
    const char* typed;
  };
  for (const Case& c :
       std::vector<Case>{{"before the amount", 0.1, "35"}, {"after the amount", 0.9, "53"}}) {
    SCOPED_TRACE(c.where);
    Stepper s(5);
    Gtk::Widget& face = s.input->shownField();
    GtkWidget* widget = GTK_WIDGET(face.gobj());
    const double x = face.get_allocated_width() * c.x;
    const double y = face.get_allocated_height() / 2.0;
    test::pressAt(widget, x, y);
    ASSERT_TRUE(s.input->fieldMade());
    EXPECT_TRUE(s.input->field().has_focus());
    test::releaseAt(GTK_WIDGET(s.input->field().gobj()), x, y);
    WidgetTester::pressKey(s.window.gobj(), GDK_KEY_3);
    EXPECT_EQ(s.shown(), c.typed);
    s.clock.advance(1000);
    EXPECT_EQ(s.reports, std::vector<double>{std::stod(c.typed)});
  }
}

// Steps and the host's amounts show in the face while there is no entry, and in the entry after;
// the accessible name follows the amount in both.
TEST(ShoppingCartInput, AmountsShowInTheFaceAndThenInTheEntry) {
  Stepper s(2);
  s.tapPlus();
  EXPECT_EQ(s.shown(), "3");
  EXPECT_EQ(nameOf(s.input->shownField()), "Die aktuelle Menge ist 3");
  s.clock.advance(500);
  s.rebuild(9);
  EXPECT_EQ(s.shown(), "9");
  EXPECT_EQ(nameOf(s.input->shownField()), "Die aktuelle Menge ist 9");
  s.rebuild(0);
  EXPECT_EQ(nameOf(s.input->shownField()), "Keine Menge");
  EXPECT_FALSE(s.input->fieldMade());

  Gtk::Entry& entry = s.input->field();
  EXPECT_EQ(entry.get_text(), "0");
  EXPECT_EQ(nameOf(s.input->shownField()), "Keine Menge");
  EXPECT_EQ(&s.input->shownField(), static_cast<Gtk::Widget*>(&entry));
  s.tapPlus();
  EXPECT_EQ(entry.get_text(), "1");
  s.clock.advance(500);
  s.rebuild(4);
  EXPECT_EQ(entry.get_text(), "4");
  EXPECT_EQ(nameOf(entry), "Die aktuelle Menge ist 4");
  EXPECT_EQ(s.reports, (std::vector<double>{3, 1}));
  // The face has gone: a screen reader finds minus, the entry and plus.
  s.clock.drain();
  AtkObject* row = gtk_widget_get_accessible(GTK_WIDGET(s.input->gobj()));
  ASSERT_EQ(atk_object_get_n_accessible_children(row), 3);
  AtkObject* middle = atk_object_ref_accessible_child(row, 1);
  EXPECT_EQ(middle, gtk_widget_get_accessible(GTK_WIDGET(entry.gobj())));
  g_object_unref(middle);
}

// Nothing changes on screen when the entry takes the face's place: the same amount in the same
// font, colour and place, a text too wide for the field, a waiting (insensitive) stepper and the
// dark theme included.
TEST(ShoppingCartInput, TheFaceLooksAsTheEntryDoes) {
  struct Case {
    double amount;
    bool sensitive;
    Brightness brightness;
    const char* picture;
  };
  const std::vector<Case> cases = {
      {0, true, Brightness::light, nullptr},
      {7, true, Brightness::light, nullptr},
      {42, true, Brightness::light, "shopping_cart_input_face_42"},
      {2147483647, true, Brightness::light, nullptr},
      {5, false, Brightness::light, "shopping_cart_input_face_waiting"},
      {42, true, Brightness::dark, "shopping_cart_input_face_dark"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << (c.sensitive ? "" : " waiting")
                                    << (c.brightness == Brightness::dark ? " dark" : ""));
    test::useTheme(c.brightness);
    // At 0 the minus button cannot be pressed and the window's first focus would fall on the
    // field, making the entry before its face was seen.
    Stepper s(c.amount, std::nullopt, true);
    ASSERT_FALSE(s.input->fieldMade());
    s.input->set_sensitive(c.sensitive);
    const std::vector<std::uint32_t> face = pixelsUnder(*s.input, s.input->shownField());
    if (c.picture != nullptr) test::writeCheckedPng(GTK_WIDGET(s.input->gobj()), c.picture);
    EXPECT_EQ(s.input->shownField().get_allocated_width(), 57);
    EXPECT_EQ(s.input->shownField().get_allocated_height(), 28);
    s.input->field();
    // Its style is settled in the frame that first shows it.
    waitForNextFrame(*s.input);
    EXPECT_EQ(s.input->field().get_allocated_width(), 57);
    EXPECT_EQ(s.input->field().get_allocated_height(), 28);
    const std::vector<std::uint32_t> entry = pixelsUnder(*s.input, s.input->field());
    ASSERT_EQ(face.size(), 57u * 28u);
    ASSERT_EQ(face.size(), entry.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < face.size(); ++i)
      differing += face[i] != entry[i];
    EXPECT_EQ(differing, 0u);
  }
  test::useTheme(Brightness::light);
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
    EXPECT_EQ(nameOf(s.input->shownField()), "Keine Menge");
    s.tapPlus();
    EXPECT_EQ(s.input->plusIcon(), icons::kAdd);
    EXPECT_EQ(s.input->minusIcon(), icons::kRemoveShoppingCart);
    EXPECT_TRUE(s.input->minusButton().get_sensitive());
    s.tapPlus();
    EXPECT_EQ(s.input->minusIcon(), icons::kRemove);
    EXPECT_EQ(nameOf(s.input->shownField()), "Die aktuelle Menge ist 2");
    EXPECT_EQ(nameOf(s.input->plusButton()), "Menge um 1 erhöhen");
    EXPECT_EQ(nameOf(s.input->minusButton()), "Menge um 1 verringern");
    // Reachable by Tab: minus, field, plus.
    EXPECT_TRUE(s.input->minusButton().get_can_focus());
    EXPECT_TRUE(s.input->shownField().get_can_focus());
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
