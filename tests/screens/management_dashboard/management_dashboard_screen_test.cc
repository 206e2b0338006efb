#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/screens/management_dashboard/dashboard_tab_bar.h"
#include "src/screens/management_dashboard/management_dashboard_daily_section.h"
#include "src/screens/management_dashboard/management_dashboard_filter_card.h"
#include "src/screens/management_dashboard/management_dashboard_status_block.h"
#include "src/screens/management_dashboard/management_dashboard_trend_section.h"
#include "src/widgets/date_range_calendar.h"
#include "src/widgets/date_range_picker_dialog.h"
#include "src/widgets/drop_down.h"
#include "src/widgets/trend_chart.h"
#include "tests/screens/management_dashboard/management_dashboard_fixture.h"
#include "tests/widgets/support/component_test_support.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::DashboardScreenFixture;
using testing::figures;
using testing::FiguresReply;
using testing::progressRecord;

// 2026-03-04T10:00:00Z, a Wednesday.
constexpr std::int64_t kWednesday = 1772618400000;

date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year{y} / date::month{m} / date::day{d};
}

class DashboardScreenTest : public DashboardScreenFixture {
 public:
  // The first reply of an opened screen: a month with two cost centres.
  ManagementDashboardScreen& openLoaded(int width = 1280, int height = 900) {
    auto& s = open(width, height);
    FiguresReply r;
    r.calculatedAt = 1772442000000;
    answer(figures(r));
    return s;
  }
  // A reply whose calculation still runs, with the request's own first record.
  Json running(int pending, int total = 8) {
    FiguresReply r;
    r.stale = true;
    r.progress = progressRecord(progressId(), 0, pending, total);
    return figures(r);
  }
  std::size_t openDialogs() const { return host.openCount(); }
};

TEST_F(DashboardScreenTest, TheFirstLoadSendsNoPeriodAndTakesTheReplys) {
  auto& s = open();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].contains("from"));
  EXPECT_FALSE(requests[0].contains("to"));
  EXPECT_FALSE(requests[0].contains("costCenterId"));
  EXPECT_EQ(requests[0].value("ignoreWeekends", false), true);
  EXPECT_TRUE(s.state().loading);
  EXPECT_FALSE(shown("management_dashboard_figures"));
  EXPECT_TRUE(shown("management_dashboard_progress_indeterminate"));
  EXPECT_FALSE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));

  FiguresReply r;
  r.from = "2026-01-15";
  r.to = "2026-02-13";
  r.calculatedAt = 1772442000000;
  answer(figures(r));
  EXPECT_FALSE(s.state().loading);
  EXPECT_TRUE(s.state().hasLoaded);
  EXPECT_EQ(s.state().selectedDateRange.start, ymd(2026, 1, 15));
  EXPECT_EQ(s.state().selectedDateRange.end, ymd(2026, 2, 13));
  EXPECT_EQ(s.filterCard()->quickPeriods().selected(), 0);
  EXPECT_EQ(text("management_dashboard_date_range_label"), "15. Jan. 2026 – 13. Feb. 2026");
  EXPECT_EQ(text("management_dashboard_status"), "Berechnet am: 2.3.2026 09:00");
  EXPECT_TRUE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));
  EXPECT_FALSE(shown("management_dashboard_progress_indeterminate"));
  EXPECT_TRUE(shown("management_dashboard_figures"));
  EXPECT_TRUE(shown("management_dashboard_euro_chart"));
  EXPECT_TRUE(shown("management_dashboard_portion_chart"));
  EXPECT_EQ(s.dailySection()->rowCount(), 30u);
  // The comparison with the previous period: 2500 portions before.
  EXPECT_EQ(text("management_dashboard_metric_portions_title"), "Verkaufte Portionen");
}

TEST_F(DashboardScreenTest, WeekOnAWednesdayAsksMondayToSundayAndOnlyOnce) {
  clock.setNow(kWednesday);
  auto& s = openLoaded();
  click("management_dashboard_period_week");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("from", ""), "2026-03-02");
  EXPECT_EQ(requests[1].value("to", ""), "2026-03-08");
  EXPECT_EQ(s.state().quickPeriodTab, 2);
  // Tapped again while its figures are on their way, and once they are shown: nothing is sent.
  click("management_dashboard_period_week");
  FiguresReply r;
  r.from = "2026-03-02";
  r.to = "2026-03-08";
  answer(figures(r));
  click("management_dashboard_period_week");
  EXPECT_EQ(requests.size(), 2u);
  // Another quick period is computed on calendar dates too.
  click("management_dashboard_period_last_thirty_days");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].value("from", ""), "2026-02-03");
  EXPECT_EQ(requests[2].value("to", ""), "2026-03-04");
}

TEST_F(DashboardScreenTest, ACostCenterChangeDuringACalculationEndsTheOldRequest) {
  auto& s = open();
  answer(running(6));
  const std::string oldTopic = progressTopic(0);
  EXPECT_EQ(router->subscriberCount(oldTopic), 1u);
  publishProgress(1, 4);
  EXPECT_EQ(text("management_dashboard_progress_label"),
            "4 von 8 Berechnungen abgeschlossen · 0 fehlgeschlagen");

  DropDown& list = s.filterCard()->costCenterList();
  ASSERT_TRUE(test::chooseInDropDown(GTK_WIDGET(list.gobj()), list.rowOf("cc-2")));
  settle();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("costCenterId", ""), "cc-2");
  EXPECT_EQ(router->subscriberCount(oldTopic), 0u);
  EXPECT_TRUE(s.state().loading);
  EXPECT_FALSE(s.state().data);

  // The old calculation's late records change nothing.
  router->publish(oldTopic, Json::array({progressRecord(progressId(0), 2, 0)}));
  settle();
  EXPECT_FALSE(s.state().progress);
  EXPECT_FALSE(shown("management_dashboard_progress_label"));
  EXPECT_EQ(s.state().costCenterId, "cc-2");
}

TEST_F(DashboardScreenTest, ALateReplyOfAnEndedRequestIsDropped) {
  auto& s = open();
  s.setIgnoreWeekends(false);
  settle();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("ignoreWeekends", true), false);
  FiguresReply old;
  old.from = "2025-01-01";
  old.to = "2025-01-31";
  answer(figures(old), 0);
  EXPECT_TRUE(s.state().loading);
  EXPECT_FALSE(s.state().data);
  answer(figures(FiguresReply{}), 1);
  EXPECT_EQ(s.state().selectedDateRange.start, ymd(2026, 2, 1));
}

TEST_F(DashboardScreenTest, ACalculationIsFollowedToItsEnd) {
  auto& s = open();
  answer(running(6));
  EXPECT_TRUE(s.state().calculationSeen);
  EXPECT_TRUE(shown("management_dashboard_progress_label"));
  EXPECT_TRUE(shown("management_dashboard_progress"));
  EXPECT_FALSE(shown("management_dashboard_progress_indeterminate"));
  EXPECT_FALSE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));
  EXPECT_EQ(text("management_dashboard_progress_label"),
            "2 von 8 Berechnungen abgeschlossen · 0 fehlgeschlagen");
  EXPECT_DOUBLE_EQ(
      gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(find("management_dashboard_progress"))), 0.25);
  // The figures are shown from the first reply on.
  EXPECT_TRUE(shown("management_dashboard_figures"));

  publishProgress(1, 3, 8, 1);
  EXPECT_EQ(text("management_dashboard_progress_label"),
            "5 von 8 Berechnungen abgeschlossen · 1 fehlgeschlagen");
  publishProgress(2, 0, 8, 1);
  // The finished calculation's figures are fetched once more, for the first reply's period.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].contains("progressId"));
  EXPECT_EQ(requests[1].value("from", ""), "2026-02-01");
  FiguresReply done;
  done.calculatedAt = 1772442000000;
  answer(figures(done));
  EXPECT_FALSE(shown("management_dashboard_progress_label"));
  EXPECT_FALSE(shown("management_dashboard_progress"));
  EXPECT_TRUE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));
  EXPECT_EQ(text("management_dashboard_status"), "Berechnet am: 2.3.2026 09:00");
}

TEST_F(DashboardScreenTest, AnInterruptedCalculationKeepsTheFiguresAndOffersARefresh) {
  auto& s = open();
  answer(running(6));
  clock.advance(180000);
  settle();
  ASSERT_TRUE(s.state().error);
  EXPECT_TRUE(s.state().data);
  EXPECT_EQ(text("management_dashboard_status"),
            "Kennzahlen konnten nicht vollständig geladen werden.");
  // The text stays while the last record has pending work; the bar goes.
  EXPECT_TRUE(shown("management_dashboard_progress_label"));
  EXPECT_FALSE(shown("management_dashboard_progress"));
  EXPECT_TRUE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));
  auto* icon = dynamic_cast<ui::IconGlyph*>(
      Glib::wrap(GTK_WIDGET(gtk_bin_get_child(GTK_BIN(find("management_dashboard_details"))))));
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->fill(), 1);
  EXPECT_TRUE(shown("management_dashboard_figures"));
}

TEST_F(DashboardScreenTest, TheBackendsMessageLeadsTheDetailsOfAFailedLoad) {
  auto& s = open();
  fail("mensalo.error.management.dashboard", {{"userMessage", "Berechnung gesperrt."}});
  ASSERT_TRUE(s.state().error);
  EXPECT_FALSE(s.state().data);
  click("management_dashboard_details");
  ASSERT_TRUE(shown("management_dashboard_details_dialog"));
  EXPECT_EQ(text("management_dashboard_details_basis"), "Berechnung gesperrt.");
  snapshot("management_dashboard_details_error");
  click("dialog_title_close");
  EXPECT_FALSE(s.statusDialogOpen());

  // A refresh after a failed first load still lets the backend choose the period.
  click("management_dashboard_refresh");
  ASSERT_TRUE(shown("management_dashboard_refresh_dialog"));
  click("management_dashboard_reload");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].contains("from"));
  EXPECT_EQ(requests[1].value("refresh", true), false);
}

TEST_F(DashboardScreenTest, RecalculatingReloadsTheShownPeriodWithRefresh) {
  auto& s = openLoaded();
  click("management_dashboard_refresh");
  ASSERT_TRUE(s.refreshDialogOpen());
  snapshot("management_dashboard_refresh_dialog");
  // The reload answer holds the keyboard.
  EXPECT_TRUE(gtk_widget_is_focus(find("management_dashboard_reload")));
  click("management_dashboard_recalculate");
  EXPECT_FALSE(s.refreshDialogOpen());
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("refresh", false), true);
  EXPECT_EQ(requests[1].value("from", ""), "2026-02-01");
  EXPECT_EQ(requests[1].value("to", ""), "2026-03-02");
}

TEST_F(DashboardScreenTest, ALoadThatStartsWhileTheRefreshChoiceIsOpenClosesItAndIgnoresIt) {
  auto& s = openLoaded();
  click("management_dashboard_refresh");
  ASSERT_TRUE(s.refreshDialogOpen());
  GtkWidget* recalculate = find("management_dashboard_recalculate");
  g_object_ref(recalculate);
  s.selectQuickPeriod(QuickPeriod::today);
  settle();
  EXPECT_FALSE(s.refreshDialogOpen());
  EXPECT_EQ(openDialogs(), 0u);
  ASSERT_EQ(requests.size(), 2u);
  g_object_unref(recalculate);
  // Cancelling sends nothing either.
  answer(figures(FiguresReply{}));
  click("management_dashboard_refresh");
  click("management_dashboard_refresh_cancel");
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(DashboardScreenTest, TheDetailsOpenOnceAndCloseWithTheNextLoad) {
  auto& s = openLoaded();
  s.showStatusDetails();
  s.showStatusDetails();
  settle();
  EXPECT_EQ(openDialogs(), 1u);
  s.load();
  settle();
  EXPECT_EQ(openDialogs(), 0u);
  EXPECT_FALSE(s.statusDialogOpen());
}

TEST_F(DashboardScreenTest, AYearShowsEveryDayNewestFirstWithTodayMarked) {
  clock.setNow(1844157600000);  // 2028-06-09T10:00:00Z
  auto& s = open(1280, 900);
  FiguresReply r;
  r.from = "2028-01-01";
  r.to = "2028-12-31";
  answer(figures(r));
  ASSERT_EQ(s.dailySection()->rowCount(), 366u);
  auto dateTexts = [&](int row) {
    std::vector<std::string> out;
    GtkWidget* box = find("management_dashboard_day_date_" + std::to_string(row));
    std::vector<Gtk::Widget*> stack = {Glib::wrap(box)};
    while (!stack.empty()) {
      Gtk::Widget* w = stack.back();
      stack.pop_back();
      if (auto* l = dynamic_cast<Gtk::Label*>(w)) out.insert(out.begin(), l->get_text());
      if (auto* c = dynamic_cast<Gtk::Container*>(w)) {
        for (Gtk::Widget* child : c->get_children())
          stack.push_back(child);
      }
    }
    return out;
  };
  EXPECT_EQ(dateTexts(0), (std::vector<std::string>{"31", "DEZ"}));
  EXPECT_EQ(dateTexts(365), (std::vector<std::string>{"01", "JAN"}));
  // 9 June is the 161st day of the year: 205 days from the end.
  EXPECT_EQ(dateTexts(205), (std::vector<std::string>{"09", "HEUTE"}));
  EXPECT_TRUE(s.state().data->days[205].isToday);
}

TEST_F(DashboardScreenTest, AChosenCostCenterTheReplyDoesNotListIsNamedByItsId) {
  auto& s = openLoaded();
  s.selectCostCenter("cc-2");
  settle();
  FiguresReply r;
  r.costCenters = Json::array({{{"id", "cc-1"}, {"number", "4001"}, {"name", "Grundschule"}}});
  answer(figures(r));
  EXPECT_EQ(text("management_dashboard_chart_scope"),
            "cc-2 · 1. Feb. 2026 – 2. März 2026 · ohne Wochenende");
  s.selectCostCenter("cc-1");
  settle();
  answer(figures(r));
  EXPECT_EQ(text("management_dashboard_chart_scope"),
            "4001 - Grundschule · 1. Feb. 2026 – 2. März 2026 · ohne Wochenende");
}

TEST_F(DashboardScreenTest, ThePeriodPickerMovesTheQuickPeriodsToTheirFirstTab) {
  auto& s = openLoaded();
  click("management_dashboard_period_month");
  answer(figures(FiguresReply{}));
  ASSERT_EQ(s.state().quickPeriodTab, 3);
  click("management_dashboard_date_range");
  auto* picker = dynamic_cast<DateRangePickerDialog*>(Glib::wrap(find("date_range_picker_dialog")));
  ASSERT_TRUE(picker);
  snapshot("management_dashboard_period_picker");
  picker->calendar().pick(ymd(2026, 2, 3));
  picker->calendar().pick(ymd(2026, 2, 20));
  settle();
  click("date_range_picker_ok");
  EXPECT_EQ(s.state().quickPeriodTab, 0);
  EXPECT_EQ(s.filterCard()->quickPeriods().selected(), 0);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].value("from", ""), "2026-02-03");
  EXPECT_EQ(requests[2].value("to", ""), "2026-02-20");

  // A cancelled picker changes nothing.
  answer(figures(FiguresReply{}));
  click("management_dashboard_date_range");
  click("date_range_picker_cancel");
  EXPECT_EQ(requests.size(), 3u);
}

TEST_F(DashboardScreenTest, AnotherUserStartsOverAndAReconnectReloadsThePeriod) {
  addCustomer("9001", "Admin-Pass-1", "salt-9001", "super_admin");
  auto& s = openLoaded();
  s.selectCostCenter("cc-2");
  settle();
  answer(figures(FiguresReply{}));
  ASSERT_EQ(requests.size(), 2u);

  auto other = signedInCustomer("9001", "Admin-Pass-1");
  settle();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[2].contains("from"));
  EXPECT_FALSE(requests[2].contains("costCenterId"));
  EXPECT_EQ(s.state().costCenterId, "all");
  EXPECT_TRUE(s.state().costCenters.empty());
  answer(figures(FiguresReply{}));

  // The same user with a new session reloads what is shown.
  service.disconnectClient(other);
  settle();
  signIn(other);
  settle();
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests.back().value("from", ""), "2026-02-01");
}

TEST_F(DashboardScreenTest, EveryControlIsReachedByTabInReadingOrderAndNamed) {
  openLoaded(1280, 900);
  WidgetTester::activate(window.gobj());
  gtk_widget_grab_focus(find("management_dashboard_cost_center"));
  // The cost-centre list is a combo box that assistive technology sees focused.
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()),
            (test::TabStop{"combo box", "Alle Kostenstellen"}));
  std::vector<std::string> order;
  std::vector<std::string> unnamed;
  for (int i = 0; i < 40; ++i) {
    GtkWidget* focus = gtk_window_get_focus(window.gobj());
    if (focus == nullptr) break;
    std::string name = gtk_widget_get_name(focus);
    if (!order.empty() && name == order.front()) break;
    order.push_back(name);
    AtkObject* accessible = gtk_widget_get_accessible(focus);
    const char* spoken = accessible ? atk_object_get_name(accessible) : nullptr;
    if (spoken == nullptr || *spoken == '\0') unnamed.push_back(name);
    WidgetTester::pressKey(window.gobj(), GDK_KEY_Tab);
    settle();
  }
  auto at = [&](const std::string& name) {
    auto found = std::find(order.begin(), order.end(), name);
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
  };
  const std::vector<std::string> reading = {
      "management_dashboard_cost_center",
      "management_dashboard_date_range",
      "management_dashboard_period_last_thirty_days",
      "management_dashboard_period_year",
      "management_dashboard_exclude_weekends",
      "management_dashboard_details",
      "management_dashboard_refresh",
      "management_dashboard_chart_tab_combined",
      "management_dashboard_chart_tab_gross_profit",
      "trend_chart_area",
  };
  int last = -1;
  for (const std::string& name : reading) {
    const int position = at(name);
    EXPECT_GT(position, last) << name;
    last = position;
  }
  EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
}

struct FilterWidthCase {
  int inside;
  bool stacked;
  bool quickPeriodsScroll;
};

TEST_F(DashboardScreenTest, TheFilterRowStacksBelow520AndTheQuickPeriodsScrollBelow600) {
  for (const FilterWidthCase& c :
       {FilterWidthCase{500, true, true}, FilterWidthCase{560, false, true},
        FilterWidthCase{640, false, false}}) {
    SCOPED_TRACE(c.inside);
    auto* card =
        Gtk::make_managed<ManagementDashboardFilterCard>(ManagementDashboardFilterCard::Handlers{});
    ManagementDashboardScreenState state;
    state.selectedDateRange = {ymd(2024, 3, 7), ymd(2024, 3, 13)};
    card->update(state, *texts);
    GtkWindow* shown = WidgetTester::showInWindow(
        *card, c.inside + 2 * ManagementDashboardFilterCard::kPadding, 300);
    for (int i = 0; i < 4; ++i) {
      clock.drain();
      WidgetTester::pump();
    }
    EXPECT_EQ(card->stacked(), c.stacked);
    EXPECT_EQ(card->quickPeriods().scrolls(), c.quickPeriodsScroll);
    // The period text fits into its room in one of its forms.
    const std::string period = gtk_label_get_text(card->periodText().gobj());
    const auto forms = dateRangeLabelCandidates(state.selectedDateRange, "de");
    EXPECT_NE(std::find(forms.begin(), forms.end(), period), forms.end()) << period;
    test::writeCheckedPng(GTK_WIDGET(shown),
                          "management_dashboard_filter_" + std::to_string(c.inside));
    gtk_widget_destroy(GTK_WIDGET(shown));
  }
}

// ---- pictures ----

struct LookCase {
  int width;
  Brightness brightness;
  const char* name;
};

class DashboardLookTest : public DashboardScreenTest,
                          public ::testing::WithParamInterface<LookCase> {};

TEST_P(DashboardLookTest, ARunningCalculationWithFailuresAndEstimates) {
  const LookCase& c = GetParam();
  test::useTheme(c.brightness);
  clock.setNow(kWednesday);
  auto& s = open(c.width, 2200);
  FiguresReply r;
  r.stale = true;
  r.estimatedCosts = true;
  r.failedPeriods = 1;
  r.partial = true;
  r.portions = [](int i) -> std::optional<double> {
    if (i % 7 == 5 || i % 7 == 6) return std::nullopt;
    return 80.0 + (i * 53) % 90;
  };
  r.progress = progressRecord(progressId(), 3, 5, 12, 1);
  r.failures = Json::array({{{"costCenterId", "cc-2"},
                             {"month", "2026-02"},
                             {"reason", "missing_meal_price"},
                             {"stage", "revenue"},
                             {"attempts", 2},
                             {"errorNum", 1210}}});
  answer(figures(r));
  s.trendSection()->euroChart().select(9);
  settle();
  snapshot(c.name);
  s.showStatusDetails();
  settle();
  snapshot(std::string(c.name) + "_details");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, DashboardLookTest,
    ::testing::Values(LookCase{500, Brightness::light, "management_dashboard_500_light"},
                      LookCase{800, Brightness::light, "management_dashboard_800_light"},
                      LookCase{1440, Brightness::light, "management_dashboard_1440_light"},
                      LookCase{500, Brightness::dark, "management_dashboard_500_dark"},
                      LookCase{800, Brightness::dark, "management_dashboard_800_dark"},
                      LookCase{1440, Brightness::dark, "management_dashboard_1440_dark"}),
    [](const auto& info) { return std::string(info.param.name).substr(21); });

class DashboardTrendLookTest : public DashboardScreenTest,
                               public ::testing::WithParamInterface<LookCase> {};

// Finished figures against a previous period: the cards carry their trend badges, a rise on the
// highlighted card and a fall in the error colour on the revenue card.
TEST_P(DashboardTrendLookTest, FinishedFiguresWithTheirTrends) {
  const LookCase& c = GetParam();
  test::useTheme(c.brightness);
  clock.setNow(kWednesday);
  auto& s = open(c.width, 1100);
  FiguresReply r;
  r.calculatedAt = 1772442000000;
  r.previousRevenue = 30000;
  answer(figures(r));
  settle();
  ASSERT_TRUE(s.state().data && s.state().data->revenueTrend);
  EXPECT_LT(*s.state().data->revenueTrend, 0);
  EXPECT_TRUE(shown("management_dashboard_metric_portions_trend"));
  EXPECT_TRUE(shown("management_dashboard_metric_revenue_trend"));
  snapshot(c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, DashboardTrendLookTest,
    ::testing::Values(LookCase{500, Brightness::light, "management_dashboard_trends_500_light"},
                      LookCase{1440, Brightness::dark, "management_dashboard_trends_1440_dark"}),
    [](const auto& info) { return std::string(info.param.name).substr(28); });

}  // namespace
}  // namespace mensalo
