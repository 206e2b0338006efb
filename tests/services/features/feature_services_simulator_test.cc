/*
 * Runs the dashboard, invoice, feedback and news services against a simulated backend in virtual
 * time. A test signs in as one of the demo users, calls a service and moves the clock until a
 * future is ready, a stream has ended or a list has arrived. Control requests switch the simulator
 * into failure states. The expected counts and texts depend on the simulator's demo data, so a
 * change there shows up here.
 */
#include <glib/poppler.h>
#include <gtest/gtest.h>

#include <set>

#include "mensalo/wamp/errors.h"
#include "src/extensions/iso8601.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/management_dashboard_service.h"
#include "src/services/news_service.h"
#include "src/services/state_error.h"
#include "tests/services/features/simulator_fixture.h"

namespace mensalo {
namespace {

using testing::SimulatorFixture;

// ---- management figures ----

class DashboardSimulatorTest : public SimulatorFixture {
 protected:
  // Results collect in the members and are not reset here. Before a second watch the test clears
  // updates and sets ended to false, or runUntilEnded would return at once.
  void watch(bool refresh = false) {
    listener = dashboard.watch(std::nullopt, std::nullopt, std::nullopt, false, refresh)
                   .listen([this](const ManagementDashboardUpdate& u) { updates.push_back(u); },
                           [this](std::exception_ptr e) { error = e; }, [this]() { ended = true; });
  }
  // Runs the calculation for up to a minute of virtual time.
  void runUntilEnded() {
    // 1200 steps of 50 ms are the 60 seconds. The loop waits for the end of the stream, which also
    // comes after an error, so failing runs use it too.
    for (int i = 0; i < 1200 && !ended; ++i)
      advance(50, 50);
    ASSERT_TRUE(ended);
  }
  // An exception_ptr can only be read by rethrowing it. Without an error the text is empty.
  std::string errorText() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  ManagementDashboardService dashboard{service};
  std::vector<ManagementDashboardUpdate> updates;
  std::exception_ptr error;
  bool ended = false;
  // Declared last, so it is destroyed before the members its callbacks write to.
  Subscription listener;
};

TEST_F(DashboardSimulatorTest, ACalculationRunsForSecondsAndEndsWithTheFinalFigures) {
  auto admin = signIn("90001", "Admin-Demo-1");
  const std::int64_t started = clock.now();
  watch();
  runUntilEnded();
  EXPECT_FALSE(error) << errorText();
  // This stops the test early because the checks below use the first and last update and expect
  // steps in between.
  ASSERT_GE(updates.size(), 4u);
  ASSERT_TRUE(updates.front().data);
  EXPECT_TRUE(updates.front().data->stale);
  ASSERT_TRUE(updates.front().data->progress);
  const auto total = updates.front().data->progress->total;
  EXPECT_GE(total, 4);
  // The reply's own record, every step in rising order, then the reload with the last record.
  std::int64_t last = -1;
  // The first update (the reply) and the last (the reload) are left out. Starting from -1, a first
  // sequence of 0 still counts as rising.
  for (std::size_t i = 1; i + 1 < updates.size(); ++i) {
    ASSERT_TRUE(updates[i].progress);
    EXPECT_FALSE(updates[i].data);
    EXPECT_GT(updates[i].progress->sequence, last);
    last = updates[i].progress->sequence;
  }
  const auto& final = updates.back();
  ASSERT_TRUE(final.data && final.progress);
  EXPECT_EQ(final.progress->pending, 0);
  EXPECT_FALSE(final.data->stale);
  EXPECT_GT(clock.now() - started, 2000);  // a few seconds of calculation
  // One cost centre's last month fails, as a real calculation sometimes does.
  EXPECT_EQ(final.progress->failed, 1);
  // A failed period is reported beside the figures and does not suppress them: all four cost
  // centres and a portion count are still there.
  EXPECT_TRUE(final.data->hasFailedPeriods);
  ASSERT_EQ(final.data->failures.size(), 1u);
  EXPECT_EQ(final.data->failures[0].reason, "missing_accounting_method");
  EXPECT_EQ(final.data->costCenters.size(), 4u);
  EXPECT_GT(final.data->portions.value_or(0), 0);

  // The period is calculated now: the next request answers at once.
  updates.clear();
  ended = false;
  watch();
  runUntilEnded();
  EXPECT_FALSE(error);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FALSE(updates[0].data->stale);
}

TEST_F(DashboardSimulatorTest, TheStaleSwitchFailsTheReloadAndTheFailureSwitchTheCall) {
  auto admin = signIn("90001", "Admin-Demo-1");
  // The control request answers 204 when the switch was accepted. It must be set before watch,
  // whose reload is meant to fail.
  ASSERT_EQ(control("/control/dashboard?stale=true"), 204);
  watch(true);
  runUntilEnded();
  EXPECT_EQ(errorText(), "Reporting changed during calculation; refresh required");

  // Stale is switched off in the same request, so that the error seen next can only come from the
  // failed call.
  ASSERT_EQ(control("/control/dashboard?stale=false&failure=true"), 204);
  updates.clear();
  ended = false;
  error = nullptr;
  watch();
  runUntilEnded();
  // The call itself fails, so not even a first stale record arrives.
  EXPECT_TRUE(updates.empty());
  try {
    // Rethrowing always leaves the try block. An error of another type is not caught here and
    // fails the test.
    std::rethrow_exception(error);
  } catch (const wamp::WampError& e) {
    // rfind with position 0 looks only at the start, so the result 0 means the message begins with
    // this text. A missing userMessage becomes "" and does not match.
    EXPECT_EQ(e.kwargs().value("userMessage", "").rfind("Die Kennzahlen", 0), 0u);
  }
  EXPECT_EQ(control("/control/dashboard?failure=maybe"), 400);
}

TEST_F(DashboardSimulatorTest, FiguresEndTodayAndComparePeriodsDayForDay) {
  // Wednesday, 4 March 2026, noon in Berlin.
  clock.setNow(1772622000000);
  auto admin = signIn("90001", "Admin-Demo-1");
  auto ymd = [](unsigned m, unsigned d) { return date::year{2026} / date::month{m} / d; };
  auto figures = [&](date::year_month_day from, date::year_month_day to) {
    return await(dashboard.load(std::string("cc-4002"), from, to, false));
  };
  const auto week = figures(ymd(3, 2), ymd(3, 8));
  const auto soFar = figures(ymd(3, 2), ymd(3, 4));
  // The week asked for stays the period; its figures stop at today.
  EXPECT_EQ(week.to.calendarDate(), ymd(3, 8));
  // 2, 3 and 4 March have figures, and the newest day comes first.
  ASSERT_EQ(week.days.size(), 3u);
  EXPECT_EQ(week.days.front().date.calendarDate(), ymd(3, 4));
  EXPECT_TRUE(week.days.front().isToday);
  EXPECT_EQ(week.points.size(), 3u);
  EXPECT_EQ(week.portions, soFar.portions);
  // Monday to Wednesday against Monday to Wednesday of the week before, not the whole week.
  const auto weekBefore = figures(ymd(2, 23), ymd(2, 25));
  // The trend is the change relative to the earlier period: 110 portions after 100 would give 0.1.
  ASSERT_TRUE(week.portionsTrend && week.portions && weekBefore.portions);
  const double before = static_cast<double>(*weekBefore.portions);
  EXPECT_DOUBLE_EQ(*week.portionsTrend, (static_cast<double>(*week.portions) - before) / before);

  // 1 to 4 March are four days, but Sunday the 1st adds no portions, so the sum equals that of
  // Monday to Wednesday.
  const auto month = figures(ymd(3, 1), ymd(3, 31));
  EXPECT_EQ(month.days.size(), 4u);
  EXPECT_EQ(month.portions, soFar.portions);

  // A period still to come has no figures and nothing to compare.
  const auto next = figures(ymd(3, 9), ymd(3, 15));
  EXPECT_TRUE(next.days.empty());
  EXPECT_EQ(next.portions.value_or(0), 0);
  EXPECT_FALSE(next.portionsTrend);
  EXPECT_FALSE(next.hasFailedPeriods);
}

TEST_F(DashboardSimulatorTest, CustomersGetNoFigures) {
  auto customer = signIn("10001", "Mensa-Demo-1");
  auto loaded = dashboard.load(std::nullopt, std::nullopt, std::nullopt, false);
  // The future is pumped until ready so that its error can be checked first; value() then throws
  // it.
  pumpUntil(clock, [&] { return loaded.isReady(); });
  ASSERT_TRUE(loaded.hasError());
  EXPECT_THROW(loaded.value(), wamp::WampError);
}

// ---- invoices ----

class InvoiceSimulatorTest : public SimulatorFixture {
 protected:
  InvoiceService invoices{service};
};

TEST_F(InvoiceSimulatorTest, YearsOfInvoicesWithReadablePdfsOfTheirOwn) {
  std::vector<Invoice> shown;
  // Listening starts before the sign-in, so the list that the sign-in brings is not missed.
  auto listening = invoices.invoices().listen([&](const std::vector<Invoice>& l) { shown = l; });
  auto user = signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(pumpUntil(clock, [&] { return !shown.empty(); }));
  std::set<std::string> types;
  for (const auto& i : shown)
    types.insert(i.type);
  EXPECT_GE(shown.size(), 10u);
  EXPECT_TRUE(types.count("invoice"));

  // Two years back: another year's documents, credit notes among them.
  auto twoYearsAgo =
      TZDateTime{invoices.start().instant - std::chrono::hours(24 * 365), invoices.start().zone};
  // The old start is copied before setStart moves it. The new range runs from 365 days before the
  // old start up to the old start.
  auto lastYearEnd = invoices.start();
  invoices.setStart(twoYearsAgo);
  invoices.setEnd(lastYearEnd);
  // Emptied so that the checks below see only what the refresh delivers, not the list from the
  // sign-in.
  shown.clear();
  await(invoices.refresh());
  ASSERT_FALSE(shown.empty());
  bool credit = false;
  for (const auto& i : shown)
    credit = credit || i.type == "credit";
  EXPECT_TRUE(credit);

  const Invoice& first = shown.front();
  wamp::Bytes pdf = await(invoices.fetchInvoiceBytes(user, first));
  ASSERT_GT(pdf.size(), 200u);
  GError* error = nullptr;
  // g_bytes_new copies the data, so the PDF buffer and the GBytes are independent of each other.
  GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
  PopplerDocument* document = poppler_document_new_from_bytes(bytes, nullptr, &error);
  ASSERT_NE(document, nullptr) << (error ? error->message : "");
  EXPECT_EQ(poppler_document_get_n_pages(document), 1);
  PopplerPage* page = poppler_document_get_page(document, 0);
  gchar* text = poppler_page_get_text(page);
  // Finding the invoice number from the list in the page text shows that the PDF belongs to this
  // very invoice.
  EXPECT_NE(std::string(text).find(*first.invoiceNumber), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("Erika Muster"), std::string::npos);
  // The text, page, document and bytes are each owned here and are released in their own way:
  // g_free for the string, unref for the rest.
  g_free(text);
  g_object_unref(page);
  g_object_unref(document);
  g_bytes_unref(bytes);
}

TEST_F(InvoiceSimulatorTest, AnotherCustomersDocumentIsNotFound) {
  auto user = signIn("10002", "Mensa-Demo-2");
  Invoice foreign;
  // The id carries customer 10001 while 10002 is signed in. The backend must refuse it although
  // the id is well formed.
  foreign.id = "invoice/10001/2026-10001-01";
  auto fetched = invoices.fetchInvoiceBytes(user, foreign);
  pumpUntil(clock, [&] { return fetched.isReady(); });
  ASSERT_TRUE(fetched.hasError());
  EXPECT_THROW(fetched.value(), wamp::WampError);
}

// ---- feedback ----

class FeedbackSimulatorTest : public SimulatorFixture {
 protected:
  FeedbackService feedback{service};
};

// A topic without subtopics counts as 1 and an empty list as 0, so a topic with a subtopic that
// has one of its own gives 3.
int depth(const std::vector<FeedbackTopic>& topics) {
  int deepest = 0;
  for (const auto& t : topics)
    deepest = std::max(deepest, 1 + depth(t.subTopic.value_or(std::vector<FeedbackTopic>{})));
  return deepest;
}

TEST_F(FeedbackSimulatorTest, ANewThreadGetsItsMessageBackAndTheCentresAnswer) {
  auto user = signIn("10001", "Mensa-Demo-1");
  EXPECT_EQ(feedback.unreadMessageCount, 1);
  await(feedback.getCallerFeedback(nullptr));
  ASSERT_EQ(feedback.feedbackList.size(), 2u);
  auto topics = await(feedback.getCallerFeedbackTopics(nullptr));
  EXPECT_EQ(depth(topics), 3);

  // One topic from each of the three levels, from the top down: the first topic, its second
  // subtopic and that one's first.
  std::vector<FeedbackTopic> path = {topics[0], topics[0].subTopic->at(1),
                                     topics[0].subTopic->at(1).subTopic->at(0)};
  // The thread exists locally under this key before the backend knows it. The stored thread keeps
  // the key and gains the id that messages need.
  std::string key = feedback.addEmptyFeedback(3, path);
  feedback.chatOpen = true;
  // The open chat must be set before the answer arrives, because it decides whether the answer
  // counts as unread.
  feedback.chatOpenKey = key;
  auto stored = await(feedback.addCallerFeedback(nullptr, feedback.getFeedback(key)));
  ASSERT_TRUE(stored && stored->id);
  EXPECT_EQ(stored->key, key);
  EXPECT_TRUE(
      await(feedback.addCallerFeedbackMessage(nullptr, *stored->id, "Heute war die Suppe kalt.")));
  settle();
  ASSERT_TRUE(feedback.getFeedback(key)->messages);
  // The customer's own message comes back from the backend and must appear once, not twice.
  EXPECT_EQ(feedback.getFeedback(key)->messages->size(), 1u);

  // Three virtual seconds are enough for the simulated answer to arrive.
  advance(3000);
  const auto& messages = *feedback.getFeedback(key)->messages;
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].sender, "Service-Center");
  // The chat of this thread is open: the answer is read at once.
  settle();
  EXPECT_EQ(feedback.unreadMessageCount, 1);  // only the older thread's answer is unread
}

// ---- news ----

class NewsSimulatorTest : public SimulatorFixture {
 protected:
  NewsService news{service};
};

TEST_F(NewsSimulatorTest, NewsCarryPicturesAndHtml) {
  std::vector<News> shown;
  auto listening = news.news().listen([&](const std::vector<News>& l) { shown = l; });
  auto user = signIn("10001", "Mensa-Demo-1");
  ASSERT_TRUE(pumpUntil(clock, [&] { return !shown.empty(); }));
  ASSERT_EQ(shown.size(), 4u);
  // Pictures come in two forms, with a data URI header or as bare base64, and may be absent as in
  // the fourth item. Code that shows news has to cope with all three.
  EXPECT_EQ(shown[0].imageBase64->rfind("data:image/jpeg;base64,/9j/", 0), 0u);
  EXPECT_EQ(shown[1].imageBase64->rfind("iVBORw0KGgo", 0), 0u);  // bare PNG
  EXPECT_FALSE(shown[3].imageBase64);
  EXPECT_NE(shown[0].longText->find("<ul>"), std::string::npos);
  EXPECT_EQ(shown[0].contentFor("en").title, "Summer party with barbecue buffet");
}

}  // namespace
}  // namespace mensalo
