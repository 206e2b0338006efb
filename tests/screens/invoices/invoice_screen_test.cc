#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/container.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "src/extensions/number_format.h"
#include "src/models/user.h"
#include "src/screens/invoices/invoice_pdf_page.h"
#include "src/screens/invoices/invoice_screen.h"
#include "src/screens/invoices/invoice_viewer_screen.h"
#include "src/screens/invoices/invoice_year_dialog.h"
#include "tests/platform/wamp/pump_until.h"
#include "tests/screens/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/process_locale.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;

Json invoiceMap(const std::string& id, const std::string& number, const std::string& type,
                double price = 48.6) {
  // January 2026, in Berlin.
  return {{"id", id},
          {"invoiceNumber", number},
          {"type", type},
          {"grossPrice", price},
          {"accountingDate", "2026-02-03T00:00:00.000+0100"},
          {"accountingFrom", 1767222000000},
          {"accountingTo", 1769814000000}};
}

TEST(InvoiceYears, TenPastYearsTheCurrentOneAndTheNext) {
  const std::vector<int> years = InvoiceYearDialog::offeredYears(2026);
  ASSERT_EQ(years.size(), 12u);
  EXPECT_EQ(years.front(), 2016);
  EXPECT_EQ(years.back(), 2027);
}

class InvoiceScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  InvoiceScreenTest() {
    answer("get.caller.invoices", [this](const Ctx& c, Reply r) {
      held.push_back({c.kwargs, std::move(r)});
    });
    answer("get.caller.invoice.as.file", [this](const Ctx&, Reply r) {
      if (holdFile) {
        heldFile = r;
      } else if (pdf.empty()) {
        r->error("wamp.error.runtime_error");
      } else {
        r->resultPayload(pdf);
      }
    });
  }

  struct Held {
    Json kwargs;
    Reply reply;
  };
  void answerLast(Json list) {
    held.back().reply->result(std::move(list));
    settle();
  }

  std::vector<Held> held;
  bool holdFile = false;
  Reply heldFile;
  wamp::Bytes pdf;
};

TEST_F(InvoiceScreenTest, AYearAlreadyLoadedIsShownWithoutACall) {
  auto user = signedInCustomer();
  ASSERT_EQ(held.size(), 1u);  // the service's own load of the last 365 days
  auto& screen = open(std::make_unique<InvoiceScreen>());
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[1].kwargs["from"], "2026-01-01T00:00:00.000+0100");
  EXPECT_EQ(held[1].kwargs["to"], "2026-12-31T23:59:59.999+0100");
  EXPECT_TRUE(screen.isLoading());
  EXPECT_TRUE(named("invoice_loading"));
  answerLast(Json::array({invoiceMap("invoice/2026/1", "2026-00001", "invoice"),
                          invoiceMap("invoice/2026/2", "G2026-1", "credit", 4.28),
                          invoiceMap("invoice/2026/3", "M-2026-1", "reminder")}));
  EXPECT_FALSE(screen.isLoading());
  EXPECT_FALSE(named("invoice_loading"));
  EXPECT_FALSE(named("invoice_no_documents"));
  EXPECT_TRUE(named("invoice_tile_3"));
  EXPECT_TRUE(textShown("Gutschrift 3. Feb. 2026"));
  snapshots("invoice_screen");

  // The same year again: the stored list, and no call.
  auto& again = open(std::make_unique<InvoiceScreen>());
  EXPECT_EQ(held.size(), 2u);
  EXPECT_EQ(again.shownInvoices().size(), 3u);
  EXPECT_FALSE(again.isLoading());
}

TEST_F(InvoiceScreenTest, TheKeyboardGoesDownTheListAndEachDocumentShowsWhenFocused) {
  auto user = signedInCustomer();
  open(std::make_unique<InvoiceScreen>(), 1000, 500);
  Json list = Json::array();
  for (int i = 1; i <= 6; ++i)
    list.push_back(invoiceMap("invoice/2026/" + std::to_string(i), "2026-0000" + std::to_string(i),
                              "invoice"));
  answerLast(std::move(list));
  std::vector<test::TabStop> stops = {
      {"push button", "Rechnungszeitraum, 1. Jan. 2026 - 31. Dez. 2026"}};
  for (int i = 1; i <= 6; ++i)
    stops.push_back(
        {"push button", "Rechnung 3. Feb. 2026, 1. Jan. 2026 - 31. Jan. 2026 (48,60\u00a0€)"});
  EXPECT_TRUE(WidgetTester::hasTabStops(window, stops));
  EXPECT_THAT(WidgetTester::stopsOutOfView(window), ::testing::IsEmpty());
}

TEST_F(InvoiceScreenTest, AFailedChangeOfYearNeverShowsTheOldYearUnderTheNewOne) {
  auto user = signedInCustomer();
  auto& screen = open(std::make_unique<InvoiceScreen>());
  answerLast(Json::array({invoiceMap("invoice/2026/1", "2026-00001", "invoice")}));
  ASSERT_TRUE(named("invoice_tile_1"));

  tap("invoice_year_tile");
  ASSERT_TRUE(named("invoice_year_dialog"));
  EXPECT_TRUE(named("invoice_year_2016"));
  EXPECT_TRUE(named("invoice_year_2027"));
  EXPECT_FALSE(named("invoice_year_2015"));
  EXPECT_FALSE(named("invoice_year_2028"));
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_year_dialog");
  click("invoice_year_2025");
  EXPECT_FALSE(named("invoice_year_dialog"));
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[2].kwargs["from"], "2025-01-01T00:00:00.000+0100");
  // While the new year loads, the list shown stays, without a placeholder.
  EXPECT_TRUE(textShown("1. Jan. 2025 - 31. Dez. 2025"));
  EXPECT_TRUE(named("invoice_tile_1"));
  EXPECT_FALSE(named("invoice_loading"));
  EXPECT_FALSE(screen.isLoading());

  // A failure of the new year's load replaces it: the old year's documents never stand under
  // the new year.
  held[2].reply->error("wamp.error.runtime_error", Json::array(),
                       {{"userMessage", "Rechnungen sind gerade nicht abrufbar"}});
  settle();
  EXPECT_FALSE(screen.isLoading());
  EXPECT_FALSE(named("invoice_tile_1"));
  EXPECT_TRUE(named("invoice_load_error"));
  EXPECT_EQ(screen.loadError(), "Rechnungen sind gerade nicht abrufbar");
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_screen_year_failed_light");

  // Cancelling the dialog changes nothing.
  tap("invoice_year_tile");
  click("invoice_year_cancel");
  EXPECT_EQ(held.size(), 3u);
  EXPECT_TRUE(named("invoice_load_error"));

  // The list of the year asked for next replaces the error.
  tap("invoice_year_tile");
  click("invoice_year_2024");
  ASSERT_EQ(held.size(), 4u);
  EXPECT_TRUE(named("invoice_load_error"));
  answerLast(Json::array({invoiceMap("invoice/2024/9", "2024-00009", "invoice")}));
  EXPECT_FALSE(named("invoice_load_error"));
  EXPECT_TRUE(named("invoice_tile_9"));
}

// Without a connection the year's load brings no list: the page says so rather than keep the
// old year's documents under the new year.
TEST_F(InvoiceScreenTest, AChangeOfYearWithoutAConnectionSaysSo) {
  auto user = signedInCustomer();
  auto& screen = open(std::make_unique<InvoiceScreen>());
  answerLast(Json::array({invoiceMap("invoice/2026/1", "2026-00001", "invoice")}));
  ASSERT_TRUE(named("invoice_tile_1"));
  user->session.reset();
  tap("invoice_year_tile");
  click("invoice_year_2025");
  EXPECT_EQ(held.size(), 2u);
  EXPECT_FALSE(named("invoice_tile_1"));
  EXPECT_TRUE(named("invoice_load_error"));
  EXPECT_EQ(screen.loadError(),
            lookupAppLocalizations("de")->screen_login_dialog_error_server_issues_text());
}

// A first load that fails, or finds no connection, says so: "no documents in this period" would
// tell the parent something untrue.
TEST_F(InvoiceScreenTest, AFailedFirstLoadSaysSoInsteadOfNoDocuments) {
  auto user = signedInCustomer();
  auto& screen = open(std::make_unique<InvoiceScreen>());
  ASSERT_EQ(held.size(), 2u);
  held[1].reply->error("wamp.error.runtime_error", Json::array(),
                       {{"userMessage", "Rechnungen sind gerade nicht abrufbar"}});
  settle();
  EXPECT_FALSE(screen.isLoading());
  EXPECT_FALSE(named("invoice_loading"));
  EXPECT_FALSE(named("invoice_no_documents"));
  EXPECT_TRUE(named("invoice_load_error"));
  EXPECT_EQ(screen.loadError(), "Rechnungen sind gerade nicht abrufbar");
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_screen_first_load_failed_light");

  // Without a connection the load brings nothing either.
  user->session.reset();
  auto& offline = open(std::make_unique<InvoiceScreen>());
  EXPECT_EQ(held.size(), 2u);
  EXPECT_FALSE(named("invoice_no_documents"));
  EXPECT_EQ(offline.loadError(),
            lookupAppLocalizations("de")->screen_login_dialog_error_server_issues_text());
}

// An empty year is no failure, whether its reply holds an empty list or no positional arguments at
// all: it shows that there are no documents, on opening and after a change of year, and never the
// documents of the year before.
TEST_F(InvoiceScreenTest, AnEmptyYearShowsNoDocuments) {
  auto user = signedInCustomer();
  auto& screen = open(std::make_unique<InvoiceScreen>());
  answerLast(Json());
  EXPECT_TRUE(named("invoice_no_documents"));
  EXPECT_FALSE(named("invoice_load_error"));

  tap("invoice_year_tile");
  click("invoice_year_2025");
  ASSERT_EQ(held.size(), 3u);
  answerLast(Json::array({invoiceMap("invoice/2025/1", "2025-00001", "invoice")}));
  ASSERT_TRUE(named("invoice_tile_1"));
  for (auto [year, reply] :
       {std::pair{"invoice_year_2024", Json()}, std::pair{"invoice_year_2023", Json::array()}}) {
    SCOPED_TRACE(year);
    tap("invoice_year_tile");
    click(year);
    answerLast(reply);
    EXPECT_FALSE(named("invoice_tile_1"));
    EXPECT_TRUE(named("invoice_no_documents"));
    EXPECT_FALSE(named("invoice_load_error"));
    EXPECT_EQ(screen.loadError(), "");
  }
}

TEST_F(InvoiceScreenTest, ATapOpensTheViewerWithTheEncodedId) {
  RecordingRouter recording;
  auto user = signedInCustomer();
  open(std::make_unique<InvoiceScreen>());
  answerLast(Json::array({invoiceMap("invoice/R 1", "R 1", "invoice")}));
  tap("invoice_tile_R 1");
  EXPECT_EQ(recording.location(), "/login/invoicing/R%201");
  const Invoice* handed = std::any_cast<Invoice>(&recording.extra());
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->id, "invoice/R 1");
}

TEST_F(InvoiceScreenTest, TheViewerLoadsFailsRetriesShowsThePagesAndSaves) {
  auto user = signedInCustomer();
  Invoice invoice = Invoice::fromMap(invoiceMap("invoice/2026/7", "2026-00007", "invoice"));
  holdFile = true;
  auto& viewer = open(std::make_unique<InvoiceViewerScreen>(invoice));
  EXPECT_TRUE(viewer.isLoading());
  EXPECT_TRUE(named("invoice_viewer_loading"));
  EXPECT_TRUE(textShown("Rechnung: 2026-00007"));
  EXPECT_EQ(lastKwargs["get.caller.invoice.as.file"]["id"], "invoice/2026/7");
  ASSERT_TRUE(heldFile);
  heldFile->error("wamp.error.runtime_error");
  settle();
  EXPECT_FALSE(viewer.isLoading());
  ASSERT_TRUE(viewer.errorMessage());
  EXPECT_TRUE(textShown(*viewer.errorMessage()));
  EXPECT_FALSE(named("invoice_save_button"));
  snapshots("invoice_viewer_failed");

  holdFile = false;
  pdf = samplePdf(2);
  click("invoice_retry");
  EXPECT_EQ(callCount("get.caller.invoice.as.file"), 2u);
  ASSERT_TRUE(viewer.pdfBytes());
  EXPECT_FALSE(viewer.errorMessage());
  ASSERT_EQ(viewer.pages().size(), 2u);
  EXPECT_FALSE(viewer.previewFailed());
  // The pages keep their A4 shape.
  const auto first = test::boundsIn(GTK_WIDGET(viewer.pages()[0]->gobj()), GTK_WIDGET(window));
  EXPECT_NEAR(static_cast<double>(first.width) / first.height, 595.0 / 842.0, 0.02);
  ASSERT_TRUE(named("invoice_save_button"));
  snapshots("invoice_viewer_pages");

  // Cancelled: nothing is said, the document stays.
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", nullptr);
  click("invoice_save_button");
  EXPECT_FALSE(topDialog());
  EXPECT_FALSE(viewer.isSaving());

  // A folder that cannot be written: the error, and the document can be saved again.
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath",
                     "/nonexistent-folder-of-the-test/Rechnung.pdf");
  click("invoice_save_button");
  ASSERT_TRUE(topDialog());
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_viewer_save_failed_light");
  EXPECT_TRUE(viewer.pdfBytes());
  EXPECT_EQ(viewer.pages().size(), 2u);
  EXPECT_FALSE(viewer.isSaving());
  EXPECT_TRUE(gtk_widget_get_sensitive(named("invoice_save_button")));
  host->popTop();
  settle();

  const std::filesystem::path target =
      std::filesystem::path(::testing::TempDir()) / "mensalo-invoice-viewer-test.pdf";
  std::filesystem::remove(target);
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", target.string());
  click("invoice_save_button");
  // The path's answer comes back through the main loop, which a loaded machine turns slowly.
  EXPECT_TRUE(pumpUntil(clock, [&] { return !viewer.isSaving(); }));
  settle();
  std::ifstream in(target, std::ios::binary);
  const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
  EXPECT_EQ(written, pdf);
  EXPECT_TRUE(topDialog());  // the confirmation
  auto asked = channels.callsTo(embedding::channels::kFileSelector, "getSavePath");
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back().arguments["suggestedName"], "Rechnung-2026-00007.pdf");
  std::filesystem::remove(target);
}

TEST_F(InvoiceScreenTest, EachPageZoomsAndPansOnItsOwnAndGetsASharperPicture) {
  auto user = signedInCustomer();
  pdf = samplePdf(2);
  Invoice invoice = Invoice::fromMap(invoiceMap("invoice/2026/7", "2026-00007", "invoice"));
  auto& viewer = open(std::make_unique<InvoiceViewerScreen>(invoice));
  ASSERT_EQ(viewer.pages().size(), 2u);
  InvoicePdfPage& page = *viewer.pages()[0];
  const int width = page.get_allocated_width(), height = page.get_allocated_height();
  page.zoomAt(0.5, 0, 0);
  EXPECT_EQ(page.zoom(), 1);  // never below 1
  page.zoomAt(2, width / 2.0, height / 2.0);
  EXPECT_EQ(page.zoom(), 2);
  // Zoomed about the centre: the centre stays where it was.
  EXPECT_NEAR(page.panX(), 0.25, 1e-6);
  EXPECT_NEAR(page.panY(), 0.25, 1e-6);
  EXPECT_EQ(viewer.pages()[1]->zoom(), 1);
  page.panBy(-100000, -100000);
  EXPECT_GE(page.panX(), 0);
  EXPECT_LE(page.panX(), 0.5 + 1e-9);
  EXPECT_GE(page.panY(), 0);
  EXPECT_LE(page.panY(), 0.5 + 1e-9);
  page.panBy(100000, 100000);
  EXPECT_GE(page.panX(), 0);
  EXPECT_LE(page.panX(), 0.5 + 1e-9);
  page.zoomAt(10, 0, 0);
  EXPECT_EQ(page.zoom(), InvoicePdfPage::kMaxZoom);

  // Once the zooming has settled, a sharper picture of that page, drawn for it alone (the
  // other page may get one too: it is shown wider than its first picture).
  const int before = page.picture()->get_width();
  const std::size_t rasters =
      channels.callsTo(embedding::channels::kPrinting, "rasterPages").size();
  advanceClock(InvoiceViewerScreen::kSharpenDelayMs);
  const auto calls = channels.callsTo(embedding::channels::kPrinting, "rasterPages");
  ASSERT_GT(calls.size(), rasters);
  std::size_t forThisPage = 0;
  for (std::size_t i = rasters; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].arguments["pages"].size(), 1u);
    forThisPage += calls[i].arguments["pages"] == Json::array({0});
  }
  EXPECT_EQ(forThisPage, 1u);
  EXPECT_GT(page.picture()->get_width(), before);
  EXPECT_LE(page.picture()->get_width(), InvoiceViewerScreen::kMaxPixelWidth);
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_viewer_zoomed_light");
}

TEST_F(InvoiceScreenTest, ADirectLinkToAnUnknownIdDownloadsByTheIdAsACreditNote) {
  auto user = signedInCustomer();
  pdf = samplePdf(1);
  Invoice stub;
  stub.id = "42";
  stub.type = "credit";
  auto& viewer = open(std::make_unique<InvoiceViewerScreen>(stub));
  EXPECT_EQ(InvoiceViewerScreen::titleFor(&viewer, stub), "Gutschrift");
  EXPECT_TRUE(textShown("Gutschrift"));
  EXPECT_EQ(lastKwargs["get.caller.invoice.as.file"]["id"], "42");
  // The type and the number are joined as the language joins a label and its value.
  stub.invoiceNumber = "G-7";
  EXPECT_EQ(InvoiceViewerScreen::titleFor(&viewer, stub), "Gutschrift: G-7");
  {
    ScopedAppLocalizations french{lookupAppLocalizations("fr")};
    EXPECT_EQ(InvoiceViewerScreen::titleFor(nullptr, stub), "Avoir\u202f: G-7");
  }
  EXPECT_EQ(viewer.pages().size(), 1u);
}

TEST_F(InvoiceScreenTest, WithoutASignedInUserTheViewerSaysSoAndCallsNothing) {
  Invoice invoice = Invoice::fromMap(invoiceMap("invoice/2026/7", "2026-00007", "invoice"));
  auto& viewer = open(std::make_unique<InvoiceViewerScreen>(invoice));
  EXPECT_FALSE(viewer.isLoading());
  EXPECT_TRUE(viewer.errorMessage());
  EXPECT_TRUE(named("invoice_retry"));
  EXPECT_EQ(callCount("get.caller.invoice.as.file"), 0u);
}

// Every label's text below the widget, in tree order.
void collectLabelTexts(GtkWidget* widget, std::vector<std::string>& out) {
  if (GTK_IS_LABEL(widget)) out.emplace_back(gtk_label_get_text(GTK_LABEL(widget)));
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          collectLabelTexts(child, *static_cast<std::vector<std::string>*>(data));
        },
        &out);
  }
}

struct CatalogueDates {
  const char* language;
  const char* accountingDate;  // 3 February 2026 as the language writes it ("yMMMd")
};

void PrintTo(const CatalogueDates& dates, std::ostream* os) {
  *os << dates.language;
}

class InvoiceScreenLanguageTest
    : public InvoiceScreenTest,
      public ::testing::WithParamInterface<std::tuple<const char*, CatalogueDates>> {};

// Dates are written in the catalogue's language, whatever the process locale: with a locale the
// catalogue has no language for, the texts fall back to German and so do the dates. Amounts are
// written as invoices print them, the German way, in every language.
TEST_P(InvoiceScreenLanguageTest, DatesAreInTheLanguageOfTheTextsAmountsAsInvoicesPrintThem) {
  const auto& [processLocale, expected] = GetParam();
  test::ScopedProcessLocale locale(processLocale);
  // As the root leaves the record when the desktop names no language of the catalogue.
  settings->languageCode.reset();
  ScopedAppLocalizations shown{lookupAppLocalizations(expected.language)};
  auto l10n = AppLocalizations::current();
  auto user = signedInCustomer();
  open(std::make_unique<InvoiceScreen>());
  answerLast(Json::array({invoiceMap("invoice/2026/1", "2026-00001", "invoice")}));
  ASSERT_TRUE(named("invoice_tile_1"));

  std::vector<std::string> texts;
  collectLabelTexts(named("invoice_tile_1"), texts);
  const std::string title =
      l10n->screen_dashboard_card_button_title_invoice() + " " + expected.accountingDate;
  EXPECT_THAT(texts, ::testing::Contains(title)) << ::testing::PrintToString(texts);
  const std::string amount = "(48,60\u00a0€)";
  EXPECT_THAT(texts, ::testing::Contains(::testing::EndsWith(amount)))
      << ::testing::PrintToString(texts);
}

INSTANTIATE_TEST_SUITE_P(
    ProcessLocalesAndCatalogues, InvoiceScreenLanguageTest,
    ::testing::Combine(
        ::testing::Values("C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"),
        ::testing::Values(CatalogueDates{"de", "3. Feb. 2026"}, CatalogueDates{"en", "Feb 3, 2026"},
                          CatalogueDates{"es", "3 feb 2026"},
                          CatalogueDates{"fr", "3 f\u00e9vr. 2026"},
                          CatalogueDates{"uk", "3 \u043b\u044e\u0442. 2026\u202f\u0440."})),
    [](const auto& info) {
      std::string name =
          std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).language;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
}  // namespace mensalo::testing
