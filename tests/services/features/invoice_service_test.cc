/*
 * Exercises InvoiceService over the auth fixture's router, with list replies held back so that a
 * test can change the year or the user before answering them. A refresh sends the range as from
 * and to; an accepted reply is stored under a key made of user and range and then emitted, which
 * the listener records as joined invoice numbers. Document calls are answered at once from the pdf
 * member. Results arrive only when the clock is drained. The last two tests check file names and
 * id lookup without any calls.
 */
#include <date/tz.h>
#include <gtest/gtest.h>

#include "mensalo/embedding/channel_names.h"
#include "src/extensions/iso8601.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/file_download_service.h"
#include "src/services/invoice_service.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/fake_channels.h"

namespace mensalo {
namespace {

Json invoiceMap(const std::string& id, const std::string& number, const std::string& type) {
  return {{"id", id}, {"invoiceNumber", number}, {"type", type}, {"grossPrice", 12.5}};
}

// With choose::earliest a time that occurs twice in autumn resolves to its first occurrence, where
// the plain conversion would throw.
TZDateTime berlin(int y, unsigned m, unsigned d, int h = 0) {
  auto local = date::local_days(date::year(y) / m / d) + std::chrono::hours(h);
  return TZDateTime{std::chrono::time_point_cast<TZDateTime::Duration>(
                        berlinZone()->to_sys(local, date::choose::earliest)),
                    berlinZone()};
}

class InvoiceServiceTest : public testing::AuthFixture {
 protected:
  InvoiceServiceTest() {
    // Keeps the arguments next to the reply, so tests can check which range each call asked for.
    answer("get.caller.invoices", [this](const Ctx& c, Reply r) {
      held.push_back({c.authid, c.kwargs, r});
    });
    answer("get.caller.invoice.as.file", [this](const Ctx& c, Reply r) {
      // An empty pdf is answered with a result that carries no payload, which is how a test brings
      // about an empty download.
      if (pdf.empty()) {
        r->result();
      } else {
        r->resultPayload(pdf);
      }
      (void)c;
    });
    // An empty list is recorded as "", so it can be told from no emission at all.
    listener = invoices.invoices().listen([this](const std::vector<Invoice>& list) {
      std::string shown;
      for (const auto& i : list)
        shown += (shown.empty() ? "" : ",") + i.invoiceNumber.value_or("?");
      emitted.push_back(shown);
    });
  }

  struct Held {
    std::string authid;
    Json kwargs;
    Reply reply;
  };

  // The index follows the order of the calls, so a test can answer an older call after a newer one
  // was made. An index that has no call yet throws.
  void answerHeld(std::size_t index, Json args) {
    held.at(index).reply->result(std::move(args));
    clock.drain();
  }

  std::size_t invoiceCalls() const { return callCount("get.caller.invoices"); }

  InvoiceService invoices{service};
  std::vector<Held> held;
  std::vector<std::string> emitted;
  wamp::Bytes pdf = {'%', 'P', 'D', 'F', '-', '1', '.', '4'};
  Subscription listener;
};

TEST_F(InvoiceServiceTest, ASignedInUserLoadsTheLastYear) {
  auto user = signedInCustomer();
  // Signing in alone triggers this first call, so index 0 belongs to it in the tests that sign in.
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].authid, kCustomer);
  // The virtual clock shows 2026-03-02T09:00Z; Berlin is one hour ahead in winter.
  EXPECT_EQ(held[0].kwargs.dump(),
            R"({"from":"2025-03-02T10:00:00.000+0100","to":"2026-03-02T10:00:00.000+0100"})");
  answerHeld(0, Json::array({invoiceMap("inv/1", "2026-1", "invoice"),
                             invoiceMap("inv/2", "2026-2", "reminder")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{"2026-1,2026-2"}));
  // The key joins user id, start and end. A change to any of the three makes the service look for
  // another stored list.
  EXPECT_EQ(invoices.cacheKey(), "4711_2025-03-02T10:00:00.000+0100_2026-03-02T10:00:00.000+0100");
  // Only the last path segment is compared, so "x/2" finds the invoice with the id "inv/2".
  EXPECT_EQ(invoices.getCachedInvoice("x/2")->invoiceNumber, "2026-2");
}

TEST_F(InvoiceServiceTest, AReplyHeldAcrossAYearChangeIsDropped) {
  auto user = signedInCustomer();
  // Finishes the call made by signing in, which leaves the two refreshes below at index 1 and 2.
  answerHeld(0, Json::array({invoiceMap("inv/1", "2026-1", "invoice")}));
  emitted.clear();

  invoices.setStart(berlin(2024, 1, 1));
  invoices.setEnd(berlin(2024, 12, 31, 23));
  auto first = invoices.refresh();
  clock.drain();
  invoices.setStart(berlin(2023, 1, 1));
  invoices.setEnd(berlin(2023, 12, 31, 23));
  auto second = invoices.refresh();
  clock.drain();
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[1].kwargs["from"], "2024-01-01T00:00:00.000+0100");
  EXPECT_EQ(held[2].kwargs["from"], "2023-01-01T00:00:00.000+0100");

  // The 2024 documents arrive while 2023 is asked for: they are shown under no year.
  answerHeld(1, Json::array({invoiceMap("inv/24", "2024-9", "invoice")}));
  // Dropping is no failure: the outdated refresh completes normally, it just neither emits nor
  // stores.
  EXPECT_TRUE(first.hasValue());
  EXPECT_TRUE(emitted.empty());
  EXPECT_FALSE(invoices.getCachedInvoice("inv/24"));
  answerHeld(2, Json::array({invoiceMap("inv/23", "2023-4", "invoice")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{"2023-4"}));

  // Going back to 2024 loads it again: nothing of the dropped reply was kept.
  invoices.setStart(berlin(2024, 1, 1));
  invoices.setEnd(berlin(2024, 12, 31, 23));
  // Passing true allows a stored list to be used. Had the dropped 2024 reply been stored, no
  // fourth call would be made here.
  unawaited(invoices.refresh(true));
  clock.drain();
  EXPECT_EQ(held.size(), 4u);
}

TEST_F(InvoiceServiceTest, AReplyHeldAcrossAProfileSwitchIsDropped) {
  auto first = signedInCustomer();
  auto second = signedInCustomer(kSecond, "Second-Pass-2");
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].authid, kSecond);
  // The first user's reply arrives after the switch and must not appear in the second user's list
  // or cache.
  answerHeld(0, Json::array({invoiceMap("inv/a", "A-1", "invoice")}));
  EXPECT_TRUE(emitted.empty());
  EXPECT_FALSE(invoices.getCachedInvoice("inv/a"));
  answerHeld(1, Json::array({invoiceMap("inv/b", "B-1", "invoice")}));
  EXPECT_EQ(emitted, (std::vector<std::string>{"B-1"}));
  // Finding the text at position 0 tests that the key starts with the new user's id.
  EXPECT_EQ(invoices.cacheKey().rfind("4712_", 0), 0u);
}

TEST_F(InvoiceServiceTest, CachedListIsReemittedWithoutACallUntilTheRangeChanges) {
  auto user = signedInCustomer();
  answerHeld(0, Json::array({invoiceMap("inv/1", "2026-1", "invoice")}));
  unawaited(invoices.refresh(true));
  clock.drain();
  EXPECT_EQ(invoiceCalls(), 1u);
  // The same list twice: once from the reply and once from the cache, with still only one call
  // made.
  EXPECT_EQ(emitted, (std::vector<std::string>{"2026-1", "2026-1"}));

  // The new end changes the cache key, so the stored list no longer matches and the next refresh
  // has to ask. July lies in summer time, hence the +0200.
  invoices.setEnd(berlin(2026, 7, 1));
  EXPECT_EQ(toIso8601StringWithOffset(invoices.end()), "2026-07-01T00:00:00.000+0200");
  unawaited(invoices.refresh(true));
  clock.drain();
  EXPECT_EQ(invoiceCalls(), 2u);
  EXPECT_EQ(held[1].kwargs["to"], "2026-07-01T00:00:00.000+0200");
}

// A stored list waits for the window's next frame, and the refresh for its handing on.
TEST_F(InvoiceServiceTest, AStoredListIsEmittedAfterTheNextFrame) {
  std::vector<std::function<void()>> frame;
  // Collects the work instead of running it, which lets the test decide when the next frame comes.
  invoices.afterNextFrame = [&](std::function<void()> work) { frame.push_back(std::move(work)); };
  auto user = signedInCustomer();
  answerHeld(0, Json::array({invoiceMap("inv/1", "2026-1", "invoice")}));
  ASSERT_EQ(emitted.size(), 1u);
  auto refreshed = invoices.refresh(true);
  clock.drain();
  EXPECT_EQ(emitted.size(), 1u);
  EXPECT_FALSE(refreshed.isReady());
  // A single entry, although two lists were due: the one that came by a call was emitted without
  // waiting for a frame.
  ASSERT_EQ(frame.size(), 1u);
  frame[0]();
  clock.drain();
  EXPECT_EQ(emitted, (std::vector<std::string>{"2026-1", "2026-1"}));
  EXPECT_TRUE(refreshed.hasValue());
  EXPECT_EQ(invoiceCalls(), 1u);
}

// Without a session the refresh succeeds and makes no call. It stores an empty list silently, and
// that list is emitted only once a later refresh may use the cache.
TEST_F(InvoiceServiceTest, WithoutASessionAnEmptyListIsKeptButNotEmitted) {
  auto refreshed = invoices.refresh();
  clock.drain();
  EXPECT_TRUE(refreshed.hasValue());
  EXPECT_TRUE(emitted.empty());
  unawaited(invoices.refresh(true));
  clock.drain();
  EXPECT_EQ(emitted, (std::vector<std::string>{""}));
  EXPECT_EQ(invoiceCalls(), 0u);
}

// A reply without positional arguments brings no list: nothing is emitted and the documents shown
// stay; an empty list of them is a list, which empties them.
TEST_F(InvoiceServiceTest, AReplyWithoutPositionalArgumentsKeepsTheDocuments) {
  struct Case {
    const char* name;
    Json args;
    std::vector<std::string> emitted;
    bool cached;
  };
  const Case cases[] = {
      {"no arguments", nullptr, {}, true},
      {"an empty list", Json::array(), {""}, false},
  };
  auto user = signedInCustomer();
  for (const Case& c : cases) {
    // Each round first loads one invoice, so both cases start from a filled list whatever the
    // round before left behind.
    unawaited(invoices.refresh());
    clock.drain();
    // The last index is the newest call; the one made by signing in stays unanswered throughout.
    answerHeld(held.size() - 1, Json::array({invoiceMap("inv/1", "2026-1", "invoice")}));
    emitted.clear();
    auto loading = invoices.refresh();
    clock.drain();
    answerHeld(held.size() - 1, c.args);
    EXPECT_TRUE(loading.hasValue()) << c.name;
    EXPECT_EQ(emitted, c.emitted) << c.name;
    EXPECT_EQ(invoices.getCachedInvoice("inv/1").has_value(), c.cached) << c.name;
  }
}

TEST_F(InvoiceServiceTest, AFailedLoadStoresNothing) {
  auto user = signedInCustomer();
  held[0].reply->error("mensalo.error.invoices");
  clock.drain();
  // The failure of the call made by signing in reaches no one here, so a second one is made whose
  // future can be checked.
  auto retried = invoices.refresh();
  clock.drain();
  held[1].reply->error("mensalo.error.invoices", Json::array(), {{"userMessage", "Nein"}});
  clock.drain();
  EXPECT_TRUE(retried.hasError());
  EXPECT_TRUE(emitted.empty());
  // No entry at all, not even an empty list, so a failed load cannot later pass for a year without
  // invoices.
  EXPECT_EQ(invoices.invoiceCache.count(invoices.cacheKey()), 0u);
}

TEST_F(InvoiceServiceTest, DocumentsAreKeptPerUserAndFetchedAgainAfterASwitch) {
  auto user = signedInCustomer();
  Invoice invoice = Invoice::fromMap(invoiceMap("invoice/2026/42", "2026-42", "invoice"));
  EXPECT_EQ(await(invoices.fetchInvoiceBytes(user, invoice)), pdf);
  // The second fetch gets the same bytes from the cache, which is why the call count stays at 1.
  EXPECT_EQ(await(invoices.fetchInvoiceBytes(user, invoice)), pdf);
  EXPECT_EQ(callCount("get.caller.invoice.as.file"), 1u);
  // The call carries the full id, whereas the cache key uses only its last segment:
  // "invoice/2026/42" becomes "4711_42".
  EXPECT_EQ(lastKwargs["get.caller.invoice.as.file"].dump(), R"({"id":"invoice/2026/42"})");
  EXPECT_EQ(InvoiceService::fileCacheKey(user, invoice), "4711_42");

  auto other = signedInCustomer(kSecond, "Second-Pass-2");
  // A switch of user empties the file cache, in addition to the user id being part of each key.
  EXPECT_TRUE(invoices.fileCache.empty());
  EXPECT_EQ(await(invoices.fetchInvoiceBytes(other, invoice)), pdf);
  EXPECT_EQ(callCount("get.caller.invoice.as.file"), 2u);
}

TEST_F(InvoiceServiceTest, EmptyDownloadsAndMissingIdsFailAndAreNotKept) {
  auto user = signedInCustomer();
  // From here on the file procedure answers without bytes. The fetch must turn that into an error
  // and leave the cache empty, so that a later attempt asks again.
  pdf.clear();
  Invoice invoice = Invoice::fromMap(invoiceMap("inv/9", "9", "invoice"));
  auto empty = invoices.fetchInvoiceBytes(user, invoice);
  clock.drain();
  ASSERT_TRUE(empty.hasError());
  EXPECT_THROW(empty.value(), FileDownloadException);
  EXPECT_TRUE(invoices.fileCache.empty());

  auto missing = invoices.fetchInvoiceBytes(user, Invoice());
  clock.drain();
  ASSERT_TRUE(missing.hasError());
  // The check before this makes sure that value() throws; without it, a call that returned
  // normally would pass the test unnoticed.
  try {
    missing.value();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invoice download failed: missing invoice id");
  }
}

TEST_F(InvoiceServiceTest, SavingGoesThroughTheSaveDialogWithTheFileName) {
  // Puts the German texts in force for this scope; the suggested file name below depends on them.
  ScopedAppLocalizations german(lookupAppLocalizations("de"));
  test::FakeChannels channels;
  // A null path means that the user closed the dialog. The save then succeeds with no path instead
  // of failing.
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", nullptr);
  Invoice invoice = Invoice::fromMap(invoiceMap("inv/7", "R-7", "reminder"));
  auto saved = invoices.saveInvoiceBytes(nullptr, pdf, invoice);
  clock.drain();
  ASSERT_TRUE(saved.hasValue());
  EXPECT_EQ(saved.value(), std::nullopt);  // cancelled
  auto asked = channels.callsTo(embedding::channels::kFileSelector, "getSavePath");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].arguments["suggestedName"], "Zahlungserinnerung-R-7.pdf");
}

struct NameCase {
  std::string language;
  std::string type;
  std::optional<std::string> number;
  std::string expected;
};

TEST(InvoiceNames, FileNamesFollowTheTypeAndLanguage) {
  // An unknown type falls back to the word for an invoice. Without a number the hyphen is left out
  // as well, giving "Gutschrift.pdf".
  const std::vector<NameCase> cases = {
      {"de", "invoice", "2024-00123", "Rechnung-2024-00123.pdf"},
      {"de", "reminder", "R-7", "Zahlungserinnerung-R-7.pdf"},
      {"de", "credit", "G-1", "Gutschrift-G-1.pdf"},
      {"de", "something", "X", "Rechnung-X.pdf"},
      {"de", "credit", std::nullopt, "Gutschrift.pdf"},
      {"en", "reminder", "R-7", "Payment reminder-R-7.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language + " " + c.type);
    ScopedAppLocalizations texts(lookupAppLocalizations(c.language));
    Invoice invoice;
    invoice.type = c.type;
    invoice.invoiceNumber = c.number;
    EXPECT_EQ(InvoiceService::invoiceFileName(nullptr, invoice), c.expected);
  }
}

TEST(InvoiceIds, NormalisedIdsFindTheCachedInvoice) {
  VirtualClock clock;
  SettingsService settings;
  AuthenticationService auth(settings);
  InvoiceService service(auth);
  Invoice plain;
  plain.id = "77";
  Invoice pathed;
  pathed.id = "invoice/2026/42";
  Invoice trailing;
  trailing.id = "folder/";
  // Fills the cache directly under the current key, which is where the lookup searches, so neither
  // a sign-in nor a call is needed.
  service.invoiceCache[service.cacheKey()] = {plain, pathed, trailing};
  // Ids match by their last segment, so "invoice/42" finds "invoice/2026/42", while "2026" is a
  // middle segment and finds nothing. An id that ends in a slash still finds itself, and an empty
  // or missing id finds nothing.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"42", "invoice/2026/42"},
      {"invoice/42", "invoice/2026/42"},
      {"77", "77"},
      {"x/77", "77"},
      {"folder/", "folder/"},
      {"2026", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id.value_or("(none)"));
    auto found = service.getCachedInvoice(id);
    EXPECT_EQ(found ? found->id : std::nullopt, expected);
  }
  // A missing id normalises to an empty string, so callers get text in either case and need no
  // check for absence.
  EXPECT_EQ(InvoiceService::normalizeInvoiceId(std::nullopt), "");
  EXPECT_EQ(InvoiceService::normalizeInvoiceId("a/b/c"), "c");
}

}  // namespace
}  // namespace mensalo
