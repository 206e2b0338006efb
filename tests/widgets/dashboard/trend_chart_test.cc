/*
 * Runs the trend chart in a real GTK window and drives it with key, pointer and touch events, or
 * by calling select directly. The fixture's show() builds the chart from generated days and must
 * come first, since the other helpers reach through the chart and window it stores. Results are
 * read back from the selected index, the texts of the value box and the accessible names and
 * descriptions. Theme, text catalogue and screen resolution are shared beyond one chart, so tests
 * that change them have to put them back.
 */
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/trend_chart.h"
#include "src/widgets/widget_theme.h"
#include "tests/support/widget_tester.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;

// Counting goes through sys_days, so the days run on correctly past the end of a month: day(31) is
// 1 April.
date::year_month_day day(int i) {
  return date::year_month_day(date::sys_days(date::year{2026} / 3 / 1) + date::days(i));
}

// The values follow from the index, so tests can state exact texts: the first series runs 400,
// 450, 500, 550, 600, the second 150, a gap, 190, 150, 170. Day 1 has the gap and day 2 the
// estimate; changing either breaks the expected box texts.
TrendChartInput input(int n, bool currency = true) {
  TrendChartInput in;
  in.title = "Euro";
  in.semanticDescription = "Verlauf in Euro";
  in.currency = currency;
  // The first series gets no estimated flags at all, so the chart also meets a flag list shorter
  // than its values.
  ChartSeries revenue{"Umsatz", WidgetTheme::current().colorScheme.primary, {}, {}};
  ChartSeries profit{"Rohertrag", WidgetTheme::current().colorScheme.secondary, {}, {}};
  for (int i = 0; i < n; ++i) {
    in.dates.push_back(day(i));
    revenue.values.push_back(400 + 50 * (i % 5));
    profit.values.push_back(i == 1 ? std::nullopt : std::optional<double>(150 + 20 * (i % 3)));
    profit.estimated.push_back(i == 2);
  }
  in.series = {revenue, profit};
  return in;
}

class TrendChartTest : public ::testing::Test {
 public:
  TrendChartTest() {
    test::initComponentTests();
    test::useTheme(Brightness::light);
  }
  // Destroying the window takes the managed chart with it, while the text catalogue still exists,
  // as members go after this body. Light is set again because a test may have switched to dark.
  ~TrendChartTest() override {
    if (window) gtk_widget_destroy(GTK_WIDGET(window));
    test::useTheme(Brightness::light);
  }

  // Settling before the return lets the layout finish, so boxWidth() and reservedAxisWidth() are
  // usable by the caller.
  TrendChart& show(TrendChartInput in, int width = 640) {
    chart = Gtk::make_managed<TrendChart>();
    chart->setInput(std::move(in));
    auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    frame->property_margin() = 16;
    frame->pack_start(*chart, false, false);
    window = WidgetTester::showInWindow(*frame, width, 420);
    test::settle(GTK_WIDGET(window));
    return *chart;
  }
  GtkWidget* area() { return chart->drawingArea().gobj(); }
  void key(guint keyval) {
    gtk_widget_grab_focus(area());
    WidgetTester::pressKey(window, keyval);
  }
  // Walks the box depth first with a stack. Children are pushed in reverse so that the first one
  // is popped first, which gives the texts in reading order: the date at 0, then a name and a
  // value per series, so the values are at 2 and 4.
  std::vector<std::string> boxTexts() {
    std::vector<std::string> out;
    std::vector<Gtk::Widget*> stack = {&chart->valueBox()};
    while (!stack.empty()) {
      Gtk::Widget* w = stack.back();
      stack.pop_back();
      if (auto* l = dynamic_cast<Gtk::Label*>(w)) out.push_back(l->get_text());
      if (auto* c = dynamic_cast<Gtk::Container*>(w)) {
        auto children = c->get_children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
          stack.push_back(*it);
      }
    }
    return out;
  }

  // The catalogue is built from these texts, so they have to be declared before it.
  std::shared_ptr<const AppLocalizations> texts = lookupAppLocalizations("de");
  ScopedAppLocalizations catalogue{texts};
  TrendChart* chart = nullptr;
  GtkWindow* window = nullptr;
};

TEST_F(TrendChartTest, ArrowKeysAndEscape) {
  auto& c = show(input(5));
  WidgetTester::activate(window);
  key(GDK_KEY_Left);
  EXPECT_EQ(c.selectedIndex(), 0);
  key(GDK_KEY_Escape);
  EXPECT_EQ(c.selectedIndex(), std::nullopt);
  key(GDK_KEY_Right);
  EXPECT_EQ(c.selectedIndex(), 0);  // Right with none selected: the first point
  key(GDK_KEY_Left);
  EXPECT_EQ(c.selectedIndex(), 0);  // Left at the first point stays
  // Four steps reach the last of the five points; the other two must leave the selection there.
  for (int i = 0; i < 6; ++i)
    key(GDK_KEY_Right);
  EXPECT_EQ(c.selectedIndex(), 4);
  EXPECT_TRUE(WidgetTester::isShown(c.valueBox().gobj()));
  key(GDK_KEY_Escape);
  EXPECT_FALSE(WidgetTester::isShown(c.valueBox().gobj()));
}

// A screen reader hears what the chart shows and, as the arrow keys move, each day's values.
TEST_F(TrendChartTest, TheDescriptionTellsTheLinesAndRangeThenTheChosenDay) {
  auto& c = show(input(5));
  WidgetTester::activate(window);
  AtkObject* plot = gtk_widget_get_accessible(area());
  EXPECT_STREQ(atk_object_get_name(plot), "Verlauf in Euro");
  EXPECT_STREQ(atk_object_get_description(plot), "Umsatz, Rohertrag · 1. März 2026 – 5. März 2026");
  key(GDK_KEY_Right);
  key(GDK_KEY_Right);
  EXPECT_STREQ(atk_object_get_description(plot),
               "2. März 2026, Umsatz: 450,00\u00A0€, Rohertrag: –");
  key(GDK_KEY_Escape);
  EXPECT_STREQ(atk_object_get_description(plot), "Umsatz, Rohertrag · 1. März 2026 – 5. März 2026");
  // New days describe themselves.
  c.setInput(input(1));
  // With one day the first and last dates coincide, and the date is given once instead of as a
  // range.
  EXPECT_STREQ(atk_object_get_description(plot), "Umsatz, Rohertrag · 1. März 2026");
}

// Stepping from no selection normally gives index 0, which does not exist in an empty chart.
TEST_F(TrendChartTest, KeysDoNothingWithoutPoints) {
  auto& c = show(input(0));
  WidgetTester::activate(window);
  key(GDK_KEY_Right);
  EXPECT_EQ(c.selectedIndex(), std::nullopt);
}

TEST_F(TrendChartTest, ThePointerSelectsOverThePlotAndLeavingClears) {
  auto& c = show(input(5));
  const double axis = c.reservedAxisWidth();
  const double w = c.boxWidth();
  // Positions are fractions of the plot, so the test holds for any width: 0.75 of the way over
  // five points is 0.75 * 4 = 3.
  test::motionAt(area(), axis + (w - axis) * 0.75, 100);
  EXPECT_EQ(c.selectedIndex(), 3);
  test::motionAt(area(), 2, 100);  // over the axis labels: the first point
  EXPECT_EQ(c.selectedIndex(), 0);
  GdkEvent* leave = gdk_event_new(GDK_LEAVE_NOTIFY);
  // gdk_event_free releases the event's window, so the event needs a reference of its own.
  leave->crossing.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area())));
  leave->crossing.mode = GDK_CROSSING_NORMAL;
  gtk_widget_event(area(), leave);
  gdk_event_free(leave);
  EXPECT_EQ(c.selectedIndex(), std::nullopt);
  // A tap takes the keyboard focus too.
  WidgetTester::activate(window);
  test::releaseAt(area(), axis + (w - axis) * 0.5, 100);
  EXPECT_EQ(c.selectedIndex(), 2);
  EXPECT_TRUE(gtk_widget_is_focus(area()));
}

TEST_F(TrendChartTest, AFingerSelectsAsItTouchesAndDragsAndItsTapTakesTheFocus) {
  auto& c = show(input(5));
  const double axis = c.reservedAxisWidth();
  const double w = c.boxWidth();
  auto touch = [&](GdkEventType type, double fraction) {
    GdkEvent* event = gdk_event_new(type);
    event->touch.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area())));
    event->touch.x = axis + (w - axis) * fraction;
    event->touch.y = 100;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(area()))));
    gtk_widget_event(area(), event);
    gdk_event_free(event);
  };
  WidgetTester::activate(window);
  // The focus is taken away first, so that finding it on the area at the end proves the tap put it
  // there. Touching and dragging alone must not.
  gtk_window_set_focus(window, nullptr);
  touch(GDK_TOUCH_BEGIN, 0.25);
  EXPECT_EQ(c.selectedIndex(), 1);
  touch(GDK_TOUCH_UPDATE, 0.75);
  EXPECT_EQ(c.selectedIndex(), 3);
  EXPECT_FALSE(gtk_widget_is_focus(area()));
  touch(GDK_TOUCH_END, 1.0);
  EXPECT_EQ(c.selectedIndex(), 4);
  EXPECT_TRUE(gtk_widget_is_focus(area()));
}

TEST_F(TrendChartTest, ABoxNotWiderThanItsLabelsSelectsNothing) {
  for (int width : {0, 50, 72}) {
    SCOPED_TRACE(width);
    TrendChart c;
    c.setInput(input(5));
    // The area is given its size directly, without a window, since a window might not shrink to
    // these widths.
    Gtk::Allocation a(0, 0, width, 240);
    c.drawingArea().size_allocate(a);
    c.selectAt(width / 2.0, 100);
    EXPECT_EQ(c.selectedIndex(), std::nullopt);
    // Painting such a box divides by nothing either.
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, std::max(width, 1), 240);
    c.paint(Cairo::Context::create(surface), width, 240);
  }
}

TEST_F(TrendChartTest, TheValueBoxShowsEveryLineOfTheDay) {
  auto& c = show(input(5));
  c.select(1);
  test::settle(GTK_WIDGET(window));
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"2. März 2026", "Umsatz", "450,00\u00A0€",
                                                  "Rohertrag", "–"}));
  c.select(2);
  // Read without settling: the texts must change within select() itself. The value is 150 + 20 *
  // 2, marked as an estimate.
  EXPECT_EQ(boxTexts()[4], "ca. 190,00\u00A0€");
  AtkObject* accessible = gtk_widget_get_accessible(c.valueBox().gobj());
  EXPECT_STREQ(atk_object_get_name(accessible),
               "3. März 2026, Umsatz: 500,00\u00A0€, Rohertrag: ca. 190,00\u00A0€");
  // The chosen day changes the name of the box, while the plot keeps its own.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(area())), "Verlauf in Euro");
  test::writeCheckedPng(GTK_WIDGET(window), "trend_chart_selected");
}

TEST_F(TrendChartTest, NewInputClearsTheSelectionUnlessItShowsTheSame) {
  auto& c = show(input(5));
  c.select(3);
  c.setInput(input(5));
  EXPECT_EQ(c.selectedIndex(), 3);
  TrendChartInput recoloured = input(5);
  recoloured.series[0].color = Color(0xFF112233);
  c.setInput(recoloured);
  EXPECT_EQ(c.selectedIndex(), 3);
  TrendChartInput changed = input(5);
  changed.series[0].values[0] = 1;
  c.setInput(changed);
  EXPECT_EQ(c.selectedIndex(), std::nullopt);
}

TEST_F(TrendChartTest, ASinglePointStandsInTheMiddle) {
  auto& c = show(input(1));
  c.select(0);
  test::settle(GTK_WIDGET(window));
  EXPECT_EQ(c.selectedIndex(), 0);
  // The box is centred over the plot.
  const double axis = c.reservedAxisWidth();
  // 140 is half the box's usual width of 280. The margin is a whole number of pixels, hence the
  // tolerance of 1.
  const double expected = axis + (c.boxWidth() - axis) / 2 - 140;
  EXPECT_NEAR(c.valueBox().property_margin_start(), expected, 1);
  test::writeCheckedPng(GTK_WIDGET(window), "trend_chart_single_point");
}

TEST_F(TrendChartTest, AMillionEuroAxisTakesTheCompactLabels) {
  TrendChartInput in = input(3);
  in.series[0].values = {0.0, 600000.0, 1200000.0};
  auto& c = show(in);
  EXPECT_TRUE(c.valueAxis().compact);
  c.select(2);
  // Shortening applies to the axis labels; the value box still gives the full amount with cents.
  EXPECT_EQ(boxTexts()[2], "1.200.000,00\u00A0€");
  // The theme changes while the chart is on screen, so the picture also covers a switch to dark
  // with a day selected.
  test::useTheme(Brightness::dark);
  test::settle(GTK_WIDGET(window));
  test::writeCheckedPng(GTK_WIDGET(window), "trend_chart_compact_dark");
}

TEST_F(TrendChartTest, ALargeTextScaleRaisesTheAreaAndTheReservedWidth) {
  GdkScreen* screen = gdk_screen_get_default();
  const double resolution = gdk_screen_get_resolution(screen);
  // 192 is twice the usual 96 dpi, so text doubles and the reserved width must reach at least 2 *
  // 72 = 144. The setting belongs to the screen and would carry over into later tests.
  gdk_screen_set_resolution(screen, 192);
  auto& c = show(input(5));
  c.setInput(input(6));  // measured again at the new scale
  test::settle(GTK_WIDGET(window));
  EXPECT_GE(c.reservedAxisWidth(), 144);
  EXPECT_EQ(c.drawingArea().get_allocated_height(), 240 + 6 * 12);
  // EXPECT checks carry on after a failure, so this line is still reached; an ASSERT above would
  // return early and leave the doubled resolution in place.
  gdk_screen_set_resolution(screen, resolution);
}

}  // namespace
}  // namespace mensalo
