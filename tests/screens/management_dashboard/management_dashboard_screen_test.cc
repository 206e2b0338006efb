/*
 * Drives the management dashboard screen against a backend played by the test itself and checks
 * what the screen requests, shows and keeps. The fixture collects outgoing requests in requests; a
 * test then calls answer, fail or publishProgress to decide when and how the backend responds. A
 * typical test opens the screen, answers the first request, acts through clicks, keys or the
 * screen's own methods, and compares the next request with the state and the label texts. Time
 * comes from the fixture's clock, so a test that depends on today sets it before the action. The
 * parameterised suites at the end draw pictures per width and theme.
 */
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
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
#include "src/widgets/trend_chart.h"
#include "tests/screens/management_dashboard/management_dashboard_fixture.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using testing::DashboardScreenFixture;
using testing::figures;
using testing::FiguresReply;
using testing::progressRecord;

// 2026-03-04T10:00:00Z, a Wednesday.
constexpr std::int64_t kWednesday = 1772618400000;

// Does not check the date: ymd(2026, 2, 30) would build a value whose ok() is false, so callers
// pass real calendar days.
date::year_month_day ymd(int y, unsigned m, unsigned d) {
  return date::year{y} / date::month{m} / date::day{d};
}

// Adds ready-made replies to the fixture. An unchanged FiguresReply covers 1 February to 2 March
// 2026, which is why later requests and labels in these tests carry that period without it being
// set.
class DashboardScreenTest : public DashboardScreenFixture {
 public:
  // The first reply of an opened screen: a month with two cost centres.
  ManagementDashboardScreen& openLoaded(int width = 1280, int height = 900) {
    // Opening already sends a request, so requests holds one entry when this returns and the
    // test's own first action shows up as requests[1].
    auto& s = open(width, height);
    FiguresReply r;
    // 2026-03-02T09:00:00Z, 49 hours before kWednesday. The status line is expected to print it as
    // 2.3.2026 09:00.
    r.calculatedAt = 1772442000000;
    answer(figures(r));
    return s;
  }
  // A reply whose calculation still runs, with the request's own first record.
  Json running(int pending, int total = 8) {
    // Call this after the screen has sent its request, because the record carries that request's
    // progress id. The label counts total minus pending as completed, so running(6) gives 8 - 6 =
    // 2 and reads "2 von 8".
    FiguresReply r;
    r.stale = true;
    r.progress = progressRecord(progressId(), 0, pending, total);
    return figures(r);
  }
  // Counts what the dialog host holds instead of looking for a widget name, so the same dialog
  // opened twice would show as 2.
  std::size_t openDialogs() const { return host.openCount(); }
};

// Leaving the period out of the first request hands the choice to the backend. The reply's from
// and to then become the selected range, and the quick periods stay on their first tab.
TEST_F(DashboardScreenTest, TheFirstLoadSendsNoPeriodAndTakesTheReplys) {
  auto& s = open();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].contains("from"));
  EXPECT_FALSE(requests[0].contains("to"));
  EXPECT_FALSE(requests[0].contains("costCenterId"));
  // value returns its second argument when the key is absent. Passing the opposite of the expected
  // flag makes a request without the key fail here; the refresh and weekend checks further down do
  // the same.
  EXPECT_EQ(requests[0].value("ignoreWeekends", false), true);
  EXPECT_TRUE(s.state().loading);
  EXPECT_FALSE(shown("management_dashboard_figures"));
  EXPECT_TRUE(shown("management_dashboard_progress_indeterminate"));
  EXPECT_FALSE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));

  FiguresReply r;
  // Differs from the reply's default period, so the range checks below can hold only if the screen
  // took these dates over.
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
  // One row per day with both ends included: 17 days from 15 to 31 January plus 13 in February.
  EXPECT_EQ(s.dailySection()->rowCount(), 30u);
  // The comparison with the previous period: 2500 portions before.
  EXPECT_EQ(text("management_dashboard_metric_portions_title"), "Verkaufte Portionen");
}

// A quick period that is already selected must not send its request again, neither while the reply
// is pending nor after it. Three taps on the week therefore add one request.
TEST_F(DashboardScreenTest, WeekOnAWednesdayAsksMondayToSundayAndOnlyOnce) {
  clock.setNow(kWednesday);
  auto& s = openLoaded();
  click("management_dashboard_period_week");
  ASSERT_EQ(requests.size(), 2u);
  // The week is the whole calendar week around today, Monday the 2nd to Sunday the 8th, so its end
  // lies four days after the clock's date.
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
  // Thirty days counting today: 26 in February from the 3rd on, plus 4 in March.
  EXPECT_EQ(requests[2].value("from", ""), "2026-02-03");
  EXPECT_EQ(requests[2].value("to", ""), "2026-03-04");
}

// A filter change while a calculation runs has to end the subscription, the figures and the
// progress of the old request together. If one stayed, values for the earlier selection would
// stand under the new cost centre.
TEST_F(DashboardScreenTest, ACostCenterChangeDuringACalculationEndsTheOldRequest) {
  auto& s = open();
  answer(running(6));
  const std::string oldTopic = progressTopic(0);
  EXPECT_EQ(router->subscriberCount(oldTopic), 1u);
  // The second record of the topic, after number 0 in the reply. With 4 of 8 still pending, 8 - 4
  // = 4 are completed.
  publishProgress(1, 4);
  EXPECT_EQ(text("management_dashboard_progress_label"),
            "4 von 8 Berechnungen abgeschlossen · 0 fehlgeschlagen");

  s.filterCard()->costCenterList().set_active_id("cc-2");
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

// Two requests are open at once here. The index given to answer picks the request being answered,
// so the first reply can arrive after the second request has gone out.
TEST_F(DashboardScreenTest, ALateReplyOfAnEndedRequestIsDropped) {
  auto& s = open();
  s.setIgnoreWeekends(false);
  settle();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("ignoreWeekends", true), false);
  FiguresReply old;
  // A period far from the default one, so an old reply that slipped through would be visible in
  // the selected range.
  old.from = "2025-01-01";
  old.to = "2025-01-31";
  answer(figures(old), 0);
  EXPECT_TRUE(s.state().loading);
  EXPECT_FALSE(s.state().data);
  answer(figures(FiguresReply{}), 1);
  // The default period of the second reply. It shows that dropping the old reply did not end the
  // wait for the current one.
  EXPECT_EQ(s.state().selectedDateRange.start, ymd(2026, 2, 1));
}

// Covers the whole path of a calculation: a first reply with a progress record, further records on
// the topic, a last record with nothing pending, and the reload that brings the final figures. The
// refresh button stays off until that reload is answered.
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
  // 2 of 8 completed is 0.25. The bar with a fraction replaces the indeterminate one as soon as a
  // record is known.
  EXPECT_DOUBLE_EQ(
      gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(find("management_dashboard_progress"))), 0.25);
  // The figures are shown from the first reply on.
  EXPECT_TRUE(shown("management_dashboard_figures"));

  // 8 - 3 = 5 are completed, and the failed one is among these 5, not added to them.
  publishProgress(1, 3, 8, 1);
  EXPECT_EQ(text("management_dashboard_progress_label"),
            "5 von 8 Berechnungen abgeschlossen · 1 fehlgeschlagen");
  // Pending work of 0 ends the calculation even though one part failed.
  publishProgress(2, 0, 8, 1);
  // The finished calculation's figures are fetched once more, for the first reply's period.
  ASSERT_EQ(requests.size(), 2u);
  // The reload is a plain fetch without a progress id. It names the period explicitly, unlike the
  // first request, so the backend cannot choose a different one this time.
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

// The page beneath the status block stays where it is while the progress comes and goes, and the
// block holds one progress bar, named whenever it shows.
TEST_F(DashboardScreenTest, TheProgressLineKeepsItsRoomAndHasOneNamedBar) {
  open();
  // Measures against the root widget, so a height change in anything above the named widget shows
  // up as a different y.
  auto top = [&](const std::string& name) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(find(name), root(), 0, 0, &x, &y);
    return y;
  };
  // Lists every progress bar in the block by its accessible name. Hidden bars are listed too, as
  // "<hidden>", so comparing the whole vector also proves that there is exactly one bar.
  auto bars = [&]() {
    std::vector<std::string> found;
    // A std::function rather than auto, because the lambda calls itself by name and needs a
    // declared type for that.
    std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
      if (GTK_IS_PROGRESS_BAR(w)) {
        const char* name = atk_object_get_name(gtk_widget_get_accessible(w));
        found.push_back(WidgetTester::isShown(w) ? (name ? name : "") : "<hidden>");
      }
      if (GTK_IS_CONTAINER(w)) {
        // GTK returns a newly allocated list here. The caller frees the list, but the widgets in
        // it still belong to their container.
        GList* children = gtk_container_get_children(GTK_CONTAINER(w));
        for (GList* l = children; l != nullptr; l = l->next)
          walk(GTK_WIDGET(l->data));
        g_list_free(children);
      }
    };
    walk(find("management_dashboard_status_block"));
    return found;
  };
  auto blockHeight = [&] {
    return gtk_widget_get_allocated_height(find("management_dashboard_status_block"));
  };
  EXPECT_EQ(bars(), std::vector<std::string>{"Kennzahlen aktualisieren"});  // the first load
  // The height during the first load is the reference: the block must not grow when the progress
  // text arrives. The position of the figures can be taken only after the first reply, since they
  // are not shown before it.
  const int loading = blockHeight();

  answer(running(6));
  EXPECT_EQ(bars(),
            std::vector<std::string>{"2 von 8 Berechnungen abgeschlossen · 0 fehlgeschlagen"});
  const int calculating = top("management_dashboard_figures");
  EXPECT_EQ(blockHeight(), loading);
  // Nothing pending starts the reload, so the bar goes back to the general name it had during the
  // first load.
  publishProgress(1, 0, 8, 0);
  EXPECT_EQ(bars(), std::vector<std::string>{"Kennzahlen aktualisieren"});  // the reload
  EXPECT_EQ(top("management_dashboard_figures"), calculating);
  FiguresReply done;
  done.calculatedAt = 1772442000000;
  answer(figures(done));
  EXPECT_EQ(bars(), std::vector<std::string>{"<hidden>"});
  EXPECT_EQ(top("management_dashboard_figures"), calculating);
}

// An interruption is an error that keeps its data: the figures of the first reply stay on the
// page, and the refresh button is enabled again so the user can start over.
TEST_F(DashboardScreenTest, AnInterruptedCalculationKeepsTheFiguresAndOffersARefresh) {
  auto& s = open();
  answer(running(6));
  // Three minutes pass without a new record, after which the screen gives the calculation up.
  // Moving the test clock gets there without waiting.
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
  // Wrapping returns the C++ object that already belongs to the button's child. The cast gives
  // null if the child is another widget, which the assertion catches before fill is read.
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
  // No reply had arrived before the failure, so there are no figures to keep, in contrast to an
  // interrupted calculation.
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

// The refresh is opened from the keyboard, because the test follows where the focus goes: to the
// reload answer, to the details button while loading, and back to the refresh at the end.
TEST_F(DashboardScreenTest, RecalculatingReloadsTheShownPeriodWithRefresh) {
  auto& s = openLoaded();
  WidgetTester::activate(window.gobj());
  gtk_widget_grab_focus(find("management_dashboard_refresh"));
  WidgetTester::pressKey(window.gobj(), GDK_KEY_Return);
  settle();
  ASSERT_TRUE(s.refreshDialogOpen());
  snapshot("management_dashboard_refresh_dialog");
  // The reload answer holds the keyboard.
  EXPECT_TRUE(gtk_widget_is_focus(find("management_dashboard_reload")));
  click("management_dashboard_recalculate");
  EXPECT_FALSE(s.refreshDialogOpen());
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].value("refresh", false), true);
  // The first request had no period; this one repeats the range the first reply brought, so
  // recalculating cannot shift what the user is looking at.
  EXPECT_EQ(requests[1].value("from", ""), "2026-02-01");
  EXPECT_EQ(requests[1].value("to", ""), "2026-03-02");
  // The refresh is off while the figures load: the keyboard waits beside it, and comes back to it
  // once the figures are in.
  EXPECT_FALSE(gtk_widget_get_sensitive(find("management_dashboard_refresh")));
  EXPECT_TRUE(gtk_widget_is_focus(find("management_dashboard_details")));
  // The focus has to outlast two more stages, the running calculation and the reload after its
  // last record. The refresh button is enabled again only by the reply to that reload, so the
  // focus may not return earlier.
  answer(running(2));
  publishProgress(1, 0, 8, 0);
  EXPECT_TRUE(gtk_widget_is_focus(find("management_dashboard_details")));
  FiguresReply done;
  done.calculatedAt = 1772442000000;
  answer(figures(done));
  EXPECT_TRUE(gtk_widget_is_focus(find("management_dashboard_refresh")));
}

// An open refresh choice refers to the figures on the page. When another load replaces them, the
// choice has to close without sending a request of its own.
TEST_F(DashboardScreenTest, ALoadThatStartsWhileTheRefreshChoiceIsOpenClosesItAndIgnoresIt) {
  auto& s = openLoaded();
  click("management_dashboard_refresh");
  ASSERT_TRUE(s.refreshDialogOpen());
  // Tab goes round the three answers: the text around them is no stop.
  WidgetTester::activate(window.gobj());
  EXPECT_TRUE(
      WidgetTester::hasTabStops(window.gobj(), {{"push button", "Schließen"},
                                                {"push button", "ABBRECHEN"},
                                                {"push button", "VOLLSTÄNDIG NEU BERECHNEN"},
                                                {"push button", "VORHANDENE DATEN LADEN"}}));
  GtkWidget* recalculate = find("management_dashboard_recalculate");
  g_object_ref(recalculate);
  s.selectQuickPeriod(QuickPeriod::today);
  settle();
  EXPECT_FALSE(s.refreshDialogOpen());
  EXPECT_EQ(openDialogs(), 0u);
  // One request from opening and one from the quick period. A third would mean that closing the
  // dialog was taken as an answer.
  ASSERT_EQ(requests.size(), 2u);
  g_object_unref(recalculate);
  // Cancelling sends nothing either.
  answer(figures(FiguresReply{}));
  // The reply above has to come first, because the refresh button is insensitive while a load
  // runs.
  click("management_dashboard_refresh");
  click("management_dashboard_refresh_cancel");
  EXPECT_EQ(requests.size(), 2u);
}

// The details dialog stays open through the reload that ends a calculation and updates its texts,
// but a load started anew closes it.
TEST_F(DashboardScreenTest, TheDetailsOpenOnceFollowTheFiguresAndCloseWithTheNextLoad) {
  auto& s = open();
  answer(running(6));
  s.showStatusDetails();
  // The second call finds the dialog already open and must not stack another one on it.
  s.showStatusDetails();
  settle();
  EXPECT_EQ(openDialogs(), 1u);
  GtkWidget* dialog = find("management_dashboard_details_dialog");
  ASSERT_NE(dialog, nullptr);
  auto inDialog = [&](const std::string& name) -> std::string {
    GtkWidget* w = WidgetTester::findByName(dialog, name);
    return w != nullptr && GTK_IS_LABEL(w) ? gtk_label_get_text(GTK_LABEL(w)) : "<none>";
  };
  EXPECT_EQ(inDialog("management_dashboard_progress_label"),
            "2 von 8 Berechnungen abgeschlossen · 0 fehlgeschlagen");
  EXPECT_EQ(inDialog("management_dashboard_details_calculated_at"), "<none>");
  // The list is read, not a stop: Tab stays on the close button.
  WidgetTester::activate(window.gobj());
  const test::TabStop close{"push button", "Schließen"};
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()), close);
  WidgetTester::pressTab(window.gobj());
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()), close);
  WidgetTester::pressTab(window.gobj(), true);
  EXPECT_EQ(WidgetTester::focusedStop(window.gobj()), close);

  // The calculation ends while the details are open: they tell of the figures now shown.
  publishProgress(1, 0, 8, 0);
  // The dialog goes on reporting the finished progress as 8 of 8 and gains the calculation time,
  // which the running reply did not have.
  FiguresReply done;
  done.calculatedAt = 1772442000000;
  answer(figures(done));
  ASSERT_EQ(openDialogs(), 1u);
  EXPECT_EQ(inDialog("management_dashboard_progress_label"),
            "8 von 8 Berechnungen abgeschlossen · 0 fehlgeschlagen");
  EXPECT_EQ(inDialog("management_dashboard_details_calculated_at"), "Berechnet am: 2.3.2026 09:00");
  snapshot("management_dashboard_details_after_calculation");

  s.load();
  settle();
  EXPECT_EQ(openDialogs(), 0u);
  EXPECT_FALSE(s.statusDialogOpen());
}

// Uses a leap year, so the list has 366 rows and row 365 is the oldest day.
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
    // Walks the box with an explicit stack. Children come off in reverse order, and each label
    // goes to the front of the result, which restores reading order: for a day and a month label,
    // the month is popped first and the day is then put before it.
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
  // The state's days have the same newest-first order as the rows, so one index serves both.
  EXPECT_TRUE(s.state().data->days[205].isToday);
}

// The selection stays valid when the reply's list lacks it. The scope line then falls back to the
// id, while a listed cost centre is shown as number and name.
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

// A period chosen by hand is not one of the quick periods, so the quick period selection returns
// to index 0. The month is selected first so that this change can be seen.
TEST_F(DashboardScreenTest, ThePeriodPickerMovesTheQuickPeriodsToTheirFirstTab) {
  auto& s = openLoaded();
  click("management_dashboard_period_month");
  answer(figures(FiguresReply{}));
  ASSERT_EQ(s.state().quickPeriodTab, 3);
  click("management_dashboard_date_range");
  auto* picker = dynamic_cast<DateRangePickerDialog*>(Glib::wrap(find("date_range_picker_dialog")));
  ASSERT_TRUE(picker);
  // A dialog named by its title.
  AtkObject* layer = gtk_widget_get_accessible(find("dialog_slot"));
  EXPECT_EQ(atk_object_get_role(layer), ATK_ROLE_DIALOG);
  EXPECT_STREQ(atk_object_get_name(layer), "Zeitraum auswählen");
  snapshot("management_dashboard_period_picker");
  // The first pick sets the start of the range and the second its end; the request goes out with
  // OK.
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

// Separates two cases: a different user gets a fresh screen without the previous period and cost
// centre, whereas the same user on a new session keeps the period and has it loaded again.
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
  // The cost centres of the previous user have to be gone before the new reply arrives, or they
  // could still be chosen in between.
  EXPECT_TRUE(s.state().costCenters.empty());
  answer(figures(FiguresReply{}));

  // The same user with a new session reloads what is shown.
  service.disconnectClient(other);
  settle();
  signIn(other);
  settle();
  // At least one reload is required and more are accepted, so the check looks at the newest
  // request instead of a fixed index.
  ASSERT_GE(requests.size(), 4u);
  EXPECT_EQ(requests.back().value("from", ""), "2026-02-01");
}

// Presses Tab until the focus returns to the first control and notes on the way which stops lack
// an accessible name or lie outside the visible part of the page.
TEST_F(DashboardScreenTest, EveryControlIsReachedByTabInReadingOrderAndNamed) {
  openLoaded(1280, 900);
  WidgetTester::activate(window.gobj());
  gtk_widget_grab_focus(find("management_dashboard_cost_center"));
  // The page scrolls each control the keyboard reaches into view.
  GtkWidget* page = gtk_bin_get_child(GTK_BIN(find("content_screen_scroll_view")));
  GtkAdjustment* scroll = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(page));
  page = gtk_bin_get_child(GTK_BIN(page));
  std::vector<std::string> order;
  std::vector<std::string> unnamed;
  std::vector<std::string> outOfView;
  // The limit of 40 ends the walk if the focus never comes back to its first stop.
  for (int i = 0; i < 40; ++i) {
    GtkWidget* focus = gtk_window_get_focus(window.gobj());
    if (focus == nullptr) break;
    std::string name = gtk_widget_get_name(focus);
    if (!order.empty() && name == order.front()) break;
    order.push_back(name);
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(focus, page, 0, 0, &x, &y);
    const double top = gtk_adjustment_get_value(scroll);
    const double bottom = top + gtk_adjustment_get_page_size(scroll);
    // The control must lie fully between the top and bottom of the visible part, with one pixel of
    // tolerance for rounding.
    if (y < top - 1 || y + gtk_widget_get_allocated_height(focus) > bottom + 1) {
      outOfView.push_back(name);
    }
    AtkObject* accessible = gtk_widget_get_accessible(focus);
    const char* spoken = accessible ? atk_object_get_name(accessible) : nullptr;
    if (spoken == nullptr || *spoken == '\0') unnamed.push_back(name);
    WidgetTester::pressKey(window.gobj(), GDK_KEY_Tab);
    // Pending work has to run before the next round measures, so that scrolling caused by the new
    // focus is included.
    settle();
  }
  auto at = [&](const std::string& name) {
    auto found = std::find(order.begin(), order.end(), name);
    // A control that was never reached gets -1. As last starts at -1 and the comparison is strict,
    // a missing control always fails.
    return found == order.end() ? -1 : static_cast<int>(found - order.begin());
  };
  const std::vector<std::string> reading = {
      "management_dashboard_cost_center_button",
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
    // Checks relative order only, so other stops may lie between the listed ones.
    const int position = at(name);
    EXPECT_GT(position, last) << name;
    last = position;
  }
  EXPECT_TRUE(unnamed.empty()) << ::testing::PrintToString(unnamed);
  EXPECT_TRUE(outOfView.empty()) << ::testing::PrintToString(outOfView);
}

struct FilterWidthCase {
  // Width left for the content of the card; the test adds the padding of both sides to get the
  // window's width.
  int inside;
  bool stacked;
  bool quickPeriodsScroll;
};

// Each width falls into a different range: 500 is below both limits, 560 is between them, so only
// the quick periods scroll, and 640 is above both.
TEST_F(DashboardScreenTest, TheFilterRowStacksBelow520AndTheQuickPeriodsScrollBelow600) {
  for (const FilterWidthCase& c :
       {FilterWidthCase{500, true, true}, FilterWidthCase{560, false, true},
        FilterWidthCase{640, false, false}}) {
    SCOPED_TRACE(c.inside);
    // The card is tested alone, without a screen or a request. It is managed, so the window that
    // receives it also disposes of it, and the card must not be used after the window is
    // destroyed.
    auto* card =
        Gtk::make_managed<ManagementDashboardFilterCard>(ManagementDashboardFilterCard::Handlers{});
    ManagementDashboardScreenState state;
    state.selectedDateRange = {ymd(2024, 3, 7), ymd(2024, 3, 13)};
    card->update(state, *texts);
    GtkWindow* shown = WidgetTester::showInWindow(
        *card, c.inside + 2 * ManagementDashboardFilterCard::kPadding, 300);
    // Several rounds let deferred work and the layout that follows it finish before the card is
    // measured.
    for (int i = 0; i < 4; ++i) {
      clock.drain();
      WidgetTester::pump();
    }
    EXPECT_EQ(card->stacked(), c.stacked);
    EXPECT_EQ(card->quickPeriods().scrolls(), c.quickPeriodsScroll);
    // The period text fits into its room in one of its forms.
    const std::string period = gtk_label_get_text(card->periodText().gobj());
    // Which form fits depends on the room and the font, so any of the candidates is accepted, but
    // a text cut in some other way is not.
    const auto forms = dateRangeLabelCandidates(state.selectedDateRange, "de");
    EXPECT_NE(std::find(forms.begin(), forms.end(), period), forms.end()) << period;
    test::writeCheckedPng(GTK_WIDGET(shown),
                          "management_dashboard_filter_" + std::to_string(c.inside));
    gtk_widget_destroy(GTK_WIDGET(shown));
  }
}

// A window on the dashboard narrows at once as far as a phone's width: every part's minimum is
// that of its narrowest layout, which then shows.
TEST_F(DashboardScreenTest, TheWindowNarrowsInOneStepToItsNarrowLayout) {
  auto& s = open(1280, 1000);
  FiguresReply r;
  r.estimatedCosts = true;
  r.calculatedAt = 1772442000000;
  r.previousRevenue = 30000;
  answer(figures(r));
  auto top = [&](const std::string& name) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(find(name), root(), 0, 0, &x, &y);
    return y;
  };
  // Equal tops mean that the cards stand side by side, which is the starting point the narrow
  // layout is compared with.
  ASSERT_EQ(top("management_dashboard_metric_revenue"),
            top("management_dashboard_metric_gross_profit"));
  ASSERT_FALSE(s.filterCard()->stacked());

  WidgetTester::resize(window.gobj(), 320, 1000);
  settle();
  // A part whose minimum width exceeded 320 would force a wider allocation, so this equality tests
  // all the minimums together.
  EXPECT_EQ(gtk_widget_get_allocated_width(root()), 320);
  EXPECT_LT(top("management_dashboard_metric_revenue"),
            top("management_dashboard_metric_gross_profit"));
  EXPECT_TRUE(s.filterCard()->stacked());
  EXPECT_TRUE(s.filterCard()->quickPeriods().scrolls());
  EXPECT_TRUE(s.trendSection()->tabs().scrolls());
  EXPECT_EQ(s.dailySection()->layout(), DailyFiguresLayout::onePerLine);
  // The highlighted card's badge stands below its texts.
  EXPECT_GT(top("management_dashboard_metric_portions_trend"),
            top("management_dashboard_metric_portions_value"));
  // Every section keeps inside the page's column.
  const int column = gtk_widget_get_allocated_width(find("management_dashboard_filter"));
  for (const char* section : {"management_dashboard_summary", "management_dashboard_chart",
                              "management_dashboard_daily", "management_dashboard_euro_chart"}) {
    EXPECT_LE(gtk_widget_get_allocated_width(find(section)), column) << section;
  }
  snapshot("management_dashboard_320");

  // Widening again has to restore the wide layout, so the change is not one-way: the cards share a
  // row and the badge is level with the title.
  WidgetTester::resize(window.gobj(), 1280, 1000);
  settle();
  EXPECT_EQ(top("management_dashboard_metric_revenue"),
            top("management_dashboard_metric_gross_profit"));
  EXPECT_FALSE(s.filterCard()->stacked());
  EXPECT_EQ(top("management_dashboard_metric_portions_trend"),
            top("management_dashboard_metric_portions_title"));
}

// ---- pictures ----

struct LookCase {
  int width;
  Brightness brightness;
  // Serves as the picture's file name, and its tail as the name of the test case, so it has to be
  // unique within its suite.
  const char* name;
};

// Reuses the fixture with a parameter. The tests of the base suite are not run again for this
// class.
class DashboardLookTest : public DashboardScreenTest,
                          public ::testing::WithParamInterface<LookCase> {};

// Puts the states that change the look into one picture: an unfinished calculation, estimated
// costs, a failed period and days without a value.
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
  // Two of every seven days have no value, which leaves gaps. The others range from 80 to 169: day
  // 1 gives 80 + 53 = 133, and day 2 gives 80 + 106 % 90 = 96.
  r.portions = [](int i) -> std::optional<double> {
    if (i % 7 == 5 || i % 7 == 6) return std::nullopt;
    return 80.0 + (i * 53) % 90;
  };
  // 12 - 5 = 7 parts are completed, one of them failed, which matches the single entry in
  // failures.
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

// The first 21 characters are the common prefix "management_dashboard_", so the cases are called
// 500_light and so on. A name shorter than that would make substr throw.
INSTANTIATE_TEST_SUITE_P(
    Widths, DashboardLookTest,
    ::testing::Values(LookCase{500, Brightness::light, "management_dashboard_500_light"},
                      LookCase{800, Brightness::light, "management_dashboard_800_light"},
                      LookCase{1440, Brightness::light, "management_dashboard_1440_light"},
                      LookCase{500, Brightness::dark, "management_dashboard_500_dark"},
                      LookCase{800, Brightness::dark, "management_dashboard_800_dark"},
                      LookCase{1440, Brightness::dark, "management_dashboard_1440_dark"}),
    [](const auto& info) { return std::string(info.param.name).substr(21); });

// A suite of its own, so that it can run with fewer widths and themes than the one above.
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
  // Higher than the revenue in the default reply, so the revenue trend comes out negative, as
  // asserted below.
  r.previousRevenue = 30000;
  answer(figures(r));
  settle();
  ASSERT_TRUE(s.state().data && s.state().data->revenueTrend);
  EXPECT_LT(*s.state().data->revenueTrend, 0);
  EXPECT_TRUE(shown("management_dashboard_metric_portions_trend"));
  EXPECT_TRUE(shown("management_dashboard_metric_revenue_trend"));
  snapshot(c.name);
}

// The prefix here includes "trends_" and is 28 characters long, so the offset has to change along
// with the names.
INSTANTIATE_TEST_SUITE_P(
    Widths, DashboardTrendLookTest,
    ::testing::Values(LookCase{500, Brightness::light, "management_dashboard_trends_500_light"},
                      LookCase{1440, Brightness::dark, "management_dashboard_trends_1440_dark"}),
    [](const auto& info) { return std::string(info.param.name).substr(28); });

}  // namespace
}  // namespace mensalo
