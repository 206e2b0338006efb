/*
 * Drives the invoice and feedback screens against scripted answers to their remote calls and
 * checks the widgets, the call arguments and the saved file. The fixtures register the handlers in
 * their constructors: some answer at once from fixture fields, others keep the reply so that a
 * test can look at a screen while a call is under way. A widget test usually fills the fields,
 * signs a customer in, opens a screen, acts on named widgets, releases a held reply and checks
 * again after settling. Handlers read the fields when a call arrives, so a field must be set
 * before the step that triggers the call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/textview.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "src/extensions/number_format.h"
#include "src/models/user.h"
#include "src/screens/customer_information/chat_bubble.h"
#include "src/screens/customer_information/feedback_add_dialog.h"
#include "src/screens/customer_information/feedback_chat_screen.h"
#include "src/screens/customer_information/feedback_screen.h"
#include "src/screens/customer_information/invoice_pdf_page.h"
#include "src/screens/customer_information/invoice_screen.h"
#include "src/screens/customer_information/invoice_viewer_screen.h"
#include "src/screens/customer_information/invoice_year_dialog.h"
#include "tests/screens/customer_information/support/information_fixture.h"
#include "tests/services/auth/auth_fixture.h"
#include "tests/support/process_locale.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

constexpr std::int64_t kDayMs = 24 * 60 * 60 * 1000;

// Both ends of the period are midnight in Berlin: 1767222000000 is 1 January 2026 and
// 1769814000000, 30 days later, is 31 January. The accounting date of 3 February lies outside the
// period, so a test can tell which date a tile prints.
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

// For 2026 the list runs from 2026 - 10 = 2016 to 2026 + 1 = 2027, both included, which makes 12
// entries. The year dialog is tested against the same two ends.
TEST(InvoiceYears, TenPastYearsTheCurrentOneAndTheNext) {
  const std::vector<int> years = InvoiceYearDialog::offeredYears(2026);
  ASSERT_EQ(years.size(), 12u);
  EXPECT_EQ(years.front(), 2016);
  EXPECT_EQ(years.back(), 2027);
}

// Plays the backend for the invoice list and the PDF download. The list is answered by hand
// through answerLast(), while the download follows holdFile and pdf.
class InvoiceScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  InvoiceScreenTest() {
    // Keeps the arguments and the reply without answering, so a screen stays in its loading state
    // until the test decides. The load that signing in starts lands here too, so after a sign-in
    // the screen's own first call is held[1], not held[0].
    answer("get.caller.invoices", [this](const Ctx& c, Reply r) {
      held.push_back({c.kwargs, std::move(r)});
    });
    // The order of the branches matters: holdFile wins over pdf, an empty pdf answers with an
    // error, and other content is sent as the file. A test that sets neither field therefore gets
    // a failed download.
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
  // Answers the newest call and leaves older ones, such as the load at sign-in, open. At least one
  // call must be held, because back() on an empty vector is undefined.
  void answerLast(Json list) {
    held.back().reply->result(std::move(list));
    settle();
  }

  // Grows by one with each list call and is never shortened, not even by an answer. Its size is
  // thus the number of list calls so far, and an index keeps meaning the same call for the whole
  // test.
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
  // The range covers the calendar year from its first to its last millisecond, written with the
  // Berlin winter offset at both ends.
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
  // A tile is looked up by the tail of its id: invoice/2026/3 is found as invoice_tile_3. The
  // reminder gets a tile just as the invoice and the credit note do.
  EXPECT_TRUE(named("invoice_tile_3"));
  EXPECT_TRUE(textShown("Gutschrift 3. Feb. 2026"));
  snapshots("invoice_screen");

  // The same year again: the stored list, and no call.
  auto& again = open(std::make_unique<InvoiceScreen>());
  // The two calls are the one at sign-in and the first screen's. A third would mean that the
  // second screen had asked for 2026 again.
  EXPECT_EQ(held.size(), 2u);
  EXPECT_EQ(again.shownInvoices().size(), 3u);
  EXPECT_FALSE(again.isLoading());
}

// Three states follow one another under the new heading: the old list is dropped as soon as 2025
// is chosen, the loading sign stands while the call is held, and the error takes its place after
// the failure. Falling back to the 2026 tile at any of these points would show documents under the
// wrong year.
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
  // Choosing a year closes the dialog and sends the third list call, held[2], after the one at
  // sign-in and the one for 2026.
  click("invoice_year_2025");
  EXPECT_FALSE(named("invoice_year_dialog"));
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[2].kwargs["from"], "2025-01-01T00:00:00.000+0100");
  // While the new year loads, the old year's documents are gone from under its heading.
  EXPECT_TRUE(screen.shownInvoices().empty());
  EXPECT_FALSE(named("invoice_tile_1"));
  EXPECT_TRUE(named("invoice_loading"));

  held[2].reply->error("wamp.error.runtime_error");
  settle();
  EXPECT_FALSE(screen.isLoading());
  EXPECT_FALSE(named("invoice_tile_1"));
  EXPECT_TRUE(named("invoice_load_error"));
  EXPECT_FALSE(screen.loadError().empty());
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_screen_year_failed_light");

  // Cancelling the dialog changes nothing.
  tap("invoice_year_tile");
  click("invoice_year_cancel");
  EXPECT_EQ(held.size(), 3u);
  EXPECT_TRUE(named("invoice_load_error"));
}

// The route leaves out the leading "invoice/" and percent-encodes the rest, so "invoice/R 1" ends
// in R%201. The complete invoice travels beside the route as its extra value, with the id
// unshortened.
TEST_F(InvoiceScreenTest, ATapOpensTheViewerWithTheEncodedId) {
  RecordingRouter recording;
  auto user = signedInCustomer();
  open(std::make_unique<InvoiceScreen>());
  answerLast(Json::array({invoiceMap("invoice/R 1", "R 1", "invoice")}));
  tap("invoice_tile_R 1");
  EXPECT_EQ(recording.location(), "/login/invoicing/R%201");
  // The pointer form of any_cast yields null instead of throwing when the value is empty or of
  // another type, so the assertion can end the test before the id is read.
  const Invoice* handed = std::any_cast<Invoice>(&recording.extra());
  ASSERT_TRUE(handed);
  EXPECT_EQ(handed->id, "invoice/R 1");
}

TEST_F(InvoiceScreenTest, TheViewerLoadsFailsRetriesShowsThePagesAndSaves) {
  auto user = signedInCustomer();
  Invoice invoice = Invoice::fromMap(invoiceMap("invoice/2026/7", "2026-00007", "invoice"));
  // Must be set before the viewer opens, since opening already starts the download.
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

  // Both fields change before the click because the handler answers as soon as the retry calls it.
  // The second call then delivers two pages, and the earlier error message has to disappear.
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
  // 595 / 842 is about 0.707. The tolerance of 0.02 leaves room for the rounding of the widget's
  // width and height to whole pixels.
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
  // Takes the error dialog away, so that the topDialog() check after the successful save finds the
  // confirmation and not this leftover.
  host->popTop();
  settle();

  const std::filesystem::path target =
      std::filesystem::path(::testing::TempDir()) / "mensalo-invoice-viewer-test.pdf";
  // A file left by an earlier run could satisfy the byte comparison without a save having taken
  // place.
  std::filesystem::remove(target);
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", target.string());
  click("invoice_save_button");
  std::ifstream in(target, std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as the
  // declaration of a function.
  const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
  EXPECT_EQ(written, pdf);
  EXPECT_TRUE(topDialog());  // the confirmation
  auto asked = channels.callsTo(embedding::channels::kFileSelector, "getSavePath");
  ASSERT_FALSE(asked.empty());
  // The suggested name joins the German word for the type and the invoice number with a hyphen.
  // back() picks the latest of the save requests made in this test.
  EXPECT_EQ(asked.back().arguments["suggestedName"], "Rechnung-2026-00007.pdf");
  std::filesystem::remove(target);
}

// Zoom and pan belong to a single page, so the second page must stay at 1 while the first is
// zoomed. The sharper picture comes later, after a delay on the test clock, and its width has an
// upper limit.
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
  // At zoom 2 half of the page is visible in each direction. The pan is the hidden share before
  // the visible part, as a fraction of the page: with the centre at 0.5 and a quarter visible on
  // either side of it, that is 0.5 - 0.25 = 0.25.
  page.zoomAt(2, width / 2.0, height / 2.0);
  EXPECT_EQ(page.zoom(), 2);
  // Zoomed about the centre: the centre stays where it was.
  EXPECT_NEAR(page.panX(), 0.25, 1e-6);
  EXPECT_NEAR(page.panY(), 0.25, 1e-6);
  EXPECT_EQ(viewer.pages()[1]->zoom(), 1);
  // Both pushes go far past an edge. At zoom 2 the pan has to stay between 0 and 1 - 1/2 = 0.5, or
  // empty space beside the page would come into view; the 1e-9 allows for floating-point rounding.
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
  // Opening the viewer has already rastered pages. Counting those calls first lets the loop below
  // look at the later ones alone.
  const std::size_t rasters =
      channels.callsTo(embedding::channels::kPrinting, "rasterPages").size();
  advanceClock(InvoiceViewerScreen::kSharpenDelayMs);
  const auto calls = channels.callsTo(embedding::channels::kPrinting, "rasterPages");
  ASSERT_GT(calls.size(), rasters);
  std::size_t forThisPage = 0;
  for (std::size_t i = rasters; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].arguments["pages"].size(), 1u);
    // Pages are counted from zero, so [0] is the zoomed page. The comparison adds 1 for a request
    // for it and 0 for another page.
    forThisPage += calls[i].arguments["pages"] == Json::array({0});
  }
  // One picture is expected although the page was zoomed and panned several times before the delay
  // ran out.
  EXPECT_EQ(forThisPage, 1u);
  EXPECT_GT(page.picture()->get_width(), before);
  EXPECT_LE(page.picture()->get_width(), InvoiceViewerScreen::kMaxPixelWidth);
  test::writeCheckedPng(GTK_WIDGET(window), "invoice_viewer_zoomed_light");
}

// A stub with an id and a type is enough for the viewer: the id goes into the download call as it
// stands, and without a number the title is the bare word for the type.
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
    // The inner braces limit French to this one check. French puts a narrow no-break space before
    // the colon, so a plain ": " between label and number would fail here.
    ScopedAppLocalizations french{lookupAppLocalizations("fr")};
    EXPECT_EQ(InvoiceViewerScreen::titleFor(nullptr, stub), "Avoir\u202f: G-7");
  }
  EXPECT_EQ(viewer.pages().size(), 1u);
}

// No customer is signed in before the viewer opens, so it has to report the error at once, without
// passing through loading. The retry button is still offered.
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
    // gtk_container_forall also visits internal children, which gtk_container_foreach leaves out.
    // The lambda captures nothing so that it converts to a plain C callback, and the vector
    // reaches it through the data pointer.
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer data) {
          collectLabelTexts(child, *static_cast<std::vector<std::string>*>(data));
        },
        &out);
  }
}

// Pairs a catalogue language with the date text expected on the tile, as one parameter of the
// language test.
struct CatalogueDates {
  const char* language;
  const char* accountingDate;  // 3 February 2026 as the language writes it ("yMMMd")
};

// GoogleTest finds this by argument-dependent lookup and prints the language for a parameter,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const CatalogueDates& dates, std::ostream* os) {
  *os << dates.language;
}

// The parameter pairs a process locale with a catalogue language, so that each language is tried
// under locales that disagree with it. The handlers and the held calls come from
// InvoiceScreenTest.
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
  // Has to be in place before current() is read and before the screen opens, because both the
  // expected title and the tile take their texts from the catalogue in force.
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
  // 48.6 is the default price of invoiceMap(). The amount has two decimals, a decimal comma and a
  // no-break space before the euro sign. EndsWith leaves open what the label says in front of it.
  const std::string amount = "(48,60\u00a0€)";
  EXPECT_THAT(texts, ::testing::Contains(::testing::EndsWith(amount)))
      << ::testing::PrintToString(texts);
}

// Four locales times five languages give 20 tests.
INSTANTIATE_TEST_SUITE_P(
    ProcessLocalesAndCatalogues, InvoiceScreenLanguageTest,
    ::testing::Combine(
        ::testing::Values("C.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"),
        ::testing::Values(CatalogueDates{"de", "3. Feb. 2026"}, CatalogueDates{"en", "Feb 3, 2026"},
                          CatalogueDates{"es", "3 feb 2026"},
                          CatalogueDates{"fr", "3 f\u00e9vr. 2026"},
                          CatalogueDates{"uk", "3 \u043b\u044e\u0442. 2026\u202f\u0440."})),
    [](const auto& info) {
      // GoogleTest accepts letters, digits and underscores in these names and needs them to be
      // unique: "C.UTF-8" with "de" becomes C_UTF_8_de. The cast to unsigned char is needed
      // because isalnum is undefined for negative values.
      std::string name =
          std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).language;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// --- Feedback ---

FeedbackTopic topic(const std::string& id, std::vector<FeedbackTopic> subTopics = {}) {
  FeedbackTopic t;
  t.id = id;
  t.name = id;
  // A topic without sub-topics keeps the field as it was constructed, which is how the path
  // functions meet a leaf.
  if (!subTopics.empty()) t.subTopic = std::move(subTopics);
  return t;
}

// Writes a path as its ids joined by ">", for example "a>b>leaf", with "?" for a missing id. An
// empty path gives the empty string.
std::string idsOf(const std::vector<FeedbackTopic>& path) {
  std::string out;
  for (const auto& t : path)
    out += (out.empty() ? "" : ">") + t.id.value_or("?");
  return out;
}

// The new path is the first min(level, length) topics of the old one, then the chosen topic, then
// the first sub-topic of each level down to a leaf. With a>b>c, level 2 and "leaf" that is
// a>b>leaf; with level 7 all three stay and the choice is appended.
TEST(FeedbackTopicPath, KeepsTheLevelsAboveAndDescendsAlongTheFirstSubTopics) {
  const FeedbackTopic leaf = topic("leaf");
  const FeedbackTopic deep = topic("deep", {topic("deep.1", {topic("deep.1.1")}), topic("deep.2")});
  const std::vector<FeedbackTopic> current = {topic("a"), topic("b"), topic("c")};
  struct Case {
    const char* name;
    std::vector<FeedbackTopic> current;
    std::size_t level;
    FeedbackTopic chosen;
    std::string expected;
  } cases[] = {
      {"a root from nothing", {}, 0, leaf, "leaf"},
      {"a root replaces the whole path", current, 0, leaf, "leaf"},
      {"down to a leaf", {}, 0, deep, "deep>deep.1>deep.1.1"},
      {"a level keeps what is above", current, 2, leaf, "a>b>leaf"},
      {"a level beyond the path keeps all of it", current, 7, deep, "a>b>c>deep>deep.1>deep.1.1"},
      {"a level on an empty path", {}, 3, leaf, "leaf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idsOf(buildTopicSelectionPath(c.current, c.level, c.chosen)), c.expected) << c.name;
    // The in-place variant runs on a copy, since the cases are const here, and must agree with the
    // building variant on every case.
    std::vector<FeedbackTopic> inPlace = c.current;
    replaceTopicSelectionInPlace(inPlace, c.level, c.chosen);
    EXPECT_EQ(idsOf(inPlace), c.expected) << c.name;
  }
  // The given path is left as it was.
  buildTopicSelectionPath(current, 1, deep);
  EXPECT_EQ(idsOf(current), "a>b>c");
}

// Names are compared by text with the last one, not with their neighbour: in Essen, Menge, Essen
// only Menge gets a chevron, because the first Essen equals the last. The last name itself never
// gets one.
TEST(FeedbackTitle, AChevronFollowsEveryNameThatDiffersFromTheLast) {
  struct Case {
    std::vector<std::string> topics;
    std::vector<bool> chevrons;
  } cases[] = {
      {{"Essen", "Qualität"}, {true, false}},
      {{"Essen", "Essen"}, {false, false}},
      {{"Essen", "Menge", "Essen"}, {false, true, false}},
      {{"Essen"}, {false}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Feedback thread;
    if (!c.topics.empty()) thread.topics = c.topics;
    std::vector<bool> chevrons;
    for (const auto& part : FeedbackScreen::titleParts(thread))
      chevrons.push_back(part.chevronAfter);
    EXPECT_EQ(chevrons, c.chevrons) << c.topics.size();
  }
}

// Left as they are, the slash would split the key into two segments, "?" would start a query and
// "#" a fragment. The percent sign is encoded as well, to %25, so that decoding gives back the
// same key.
TEST(FeedbackRoute, TheThreadKeyIsOnePathSegment) {
  Feedback thread;
  thread.key = "a/b c?d#e%";
  EXPECT_EQ(FeedbackScreen::routeOf(thread), "/login/feedback/a%2Fb%20c%3Fd%23e%25");
}

Json message(std::int64_t sendAt, const std::string& text, const std::string& sender) {
  return {{"message", text}, {"sender", sender}, {"sendAt", sendAt}};
}

// Plays the backend for feedback threads. Threads and topics are answered at once from the fields
// of the same names, whereas the replies to sent messages are held so that a test can choose
// between success and failure.
class FeedbackScreenTest : public InformationScreenFixture<AuthFixture> {
 public:
  FeedbackScreenTest() {
    answer("get.caller.feedback", [this](const Ctx&, Reply r) { r->result(threads); });
    answer("get.caller.feedback.unread.message.count",
           [](const Ctx&, Reply r) { r->result(Json::array({0})); });
    answer("set.caller.feedback.as.read", [](const Ctx&, Reply r) { r->result(); });
    answer("get.caller.feedback.topics", [this](const Ctx&, Reply r) { r->result(topics); });
    // Storing a thread echoes the model it was sent, with an id added and the messages emptied.
    // The id lets a test check that the message sent next refers to the stored thread.
    answer("add.caller.feedback", [this](const Ctx& c, Reply r) {
      Json stored = c.kwargs["model"];
      stored["id"] = "feedback/new";
      stored["messages"] = Json::array();
      r->result(Json::array({stored}));
    });
    answer("add.caller.feedback.message",
           [this](const Ctx&, Reply r) { heldMessages.push_back(std::move(r)); });
  }

  // A thread of the customer: three days ago two own messages and a reply, yesterday two
  // replies, today one own message.
  Json chatThread(const std::string& key, bool done = false) {
    // The times are taken from the test clock and not from the system, so the days between the
    // messages stay the same whenever the test runs.
    const std::int64_t now = clock.now();
    const std::int64_t old = now - 3 * kDayMs, yesterday = now - kDayMs;
    return {{"id", "feedback/" + key},
            {"key", key},
            {"createdAt", old},
            {"done", done},
            {"rating", 4},
            {"topics", Json::array({"Essen", "Qualität"})},
            {"messages", Json::array({message(old, "Das Essen war kalt.", kCustomer),
                                      message(old + 60000, "Schon zum zweiten Mal.", kCustomer),
                                      message(old + 120000, "Das tut uns leid!", "service"),
                                      message(yesterday, "Wir haben es geprüft.", "service"),
                                      message(yesterday + 60000, "Es lag am Wagen.", "service"),
                                      message(now, "Danke!", kCustomer)})}};
  }

  // The thread has to be loaded into the service before the screen is built, because the screen is
  // handed the object that getFeedback() finds under the key.
  FeedbackChatScreen& openChat(const Json& thread) {
    threads = Json::array({thread});
    unawaited(feedback.getCallerFeedback(nullptr));
    settle();
    return open(std::make_unique<FeedbackChatScreen>(
                    feedback.getFeedback(thread["key"].get<std::string>())),
                900, 760);
  }

  // Date chips are children of the same list and are passed over by the cast to ChatBubble. If the
  // list widget does not exist, the result is empty too, just as for a list without bubbles.
  std::vector<ChatBubble*> bubbles() {
    std::vector<ChatBubble*> out;
    auto* list = dynamic_cast<Gtk::Container*>(Glib::wrap(named("feedback_chat_messages")));
    if (list == nullptr) return out;
    // In the order shown, top to bottom.
    for (Gtk::Widget* child : list->get_children())
      if (auto* bubble = dynamic_cast<ChatBubble*>(child)) out.push_back(bubble);
    return out;
  }

  Json threads = Json::array();
  Json topics = Json::array();
  std::vector<Reply> heldMessages;
};

// A bubble is a follow-up when the one before it has the same sender and no chip stands between
// them. The fourth bubble shows the difference: it comes from the service like the third, but
// yesterday's chip lies between, so it starts a new run. Three days give three chips.
TEST_F(FeedbackScreenTest, ChipsSeparateTheDaysAndEndARunOfBubbles) {
  auto user = signedInCustomer();
  openChat(chatThread("t-1"));
  const auto shown = bubbles();
  ASSERT_EQ(shown.size(), 6u);
  std::vector<bool> followUps, own;
  for (ChatBubble* b : shown) {
    followUps.push_back(b->isFollowUp);
    own.push_back(b->isOwnMessage);
  }
  // The first message is old enough for a chip; a chip makes the next bubble a new run.
  EXPECT_EQ(followUps, (std::vector<bool>{false, true, false, false, true, false}));
  EXPECT_EQ(own, (std::vector<bool>{true, true, false, false, false, true}));
  EXPECT_EQ(allNamed("chat_date_chip").size(), 3u);
  EXPECT_TRUE(named("feedback_chat_input_bar"));
  EXPECT_TRUE(feedback.chatOpen);
  snapshots("feedback_chat");
}

TEST_F(FeedbackScreenTest, ADoneThreadShowsItsMessagesWithoutInput) {
  auto user = signedInCustomer();
  auto& chat = openChat(chatThread("t-done", true));
  EXPECT_EQ(bubbles().size(), 6u);
  EXPECT_FALSE(named("feedback_chat_input_bar"));
  EXPECT_FALSE(chat.input());
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_chat_done_light");
}

// Covers a failed and a successful send of the same text. The input keeps its text while a message
// is on its way and after a failure; success removes just the part that was sent.
TEST_F(FeedbackScreenTest, TypedTextLeavesOnlyWhenSentAndASecondSendWaits) {
  auto user = signedInCustomer();
  auto& chat = openChat(chatThread("t-2"));
  ASSERT_TRUE(chat.input());
  chat.input()->get_buffer()->set_text("Noch eine Frage");
  click("feedback_chat_send");
  ASSERT_EQ(heldMessages.size(), 1u);
  EXPECT_EQ(lastKwargs["add.caller.feedback.message"]["message"], "Noch eine Frage");
  EXPECT_TRUE(chat.sending());
  // The first reply is still held, so this second click must not produce another call.
  click("feedback_chat_send");
  EXPECT_EQ(heldMessages.size(), 1u);

  heldMessages[0]->error("wamp.error.runtime_error");
  settle();
  EXPECT_FALSE(chat.sending());
  EXPECT_EQ(chat.inputText(), "Noch eine Frage");
  ASSERT_TRUE(topDialog());
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_chat_send_failed_light");
  host->popTop();
  settle();

  click("feedback_chat_send");
  ASSERT_EQ(heldMessages.size(), 2u);
  // Typed while it was on its way: stays for the next message.
  chat.input()->get_buffer()->insert(chat.input()->get_buffer()->end(), " und noch");
  heldMessages[1]->result();
  settle();
  // The input held "Noch eine Frage und noch" when the answer came. Only the sent "Noch eine
  // Frage" is cut from the front, and the leading space of the rest stays.
  EXPECT_EQ(chat.inputText(), " und noch");
  EXPECT_FALSE(topDialog());
}

// chatOpen follows the life of the screen: it is set even for an unknown key and cleared once the
// window is destroyed. The inner block ends the reference to the chat before that happens.
TEST_F(FeedbackScreenTest, AChatWithAnUnknownKeyShowsOnlyTheBackground) {
  auto user = signedInCustomer();
  {
    auto& chat = open(std::make_unique<FeedbackChatScreen>(feedback.getFeedback("nope")), 600, 500);
    EXPECT_FALSE(chat.input());
    EXPECT_FALSE(named("feedback_chat_column"));
    EXPECT_TRUE(feedback.chatOpen);
  }
  gtk_widget_destroy(GTK_WIDGET(window));
  // The window has just been destroyed, so the fixture must not keep a pointer to it.
  window = nullptr;
  test::WidgetTester::pump();
  EXPECT_FALSE(feedback.chatOpen);
}

// Tiles are named by their position in the list, and the route is built from the key. The slash
// and the question mark in "neu/1 ?" test the whole way: encoded in the location, and back to the
// original key in the router's path parameters.
TEST_F(FeedbackScreenTest, TheListShowsEveryStateAndOpensAThreadByItsEncodedKey) {
  RecordingRouter recording;
  auto user = signedInCustomer();
  Json unread = chatThread("neu/1 ?");
  unread["hasUnreadReceiverMessages"] = true;
  unread["rating"] = 6;
  Json done = chatThread("t-done", true);
  done["topics"] = Json::array({"Abrechnung", "Abrechnung"});
  done["rating"] = 1;
  threads = Json::array({unread, chatThread("t-open"), done});
  auto& screen = open(std::make_unique<FeedbackScreen>());
  ASSERT_EQ(screen.shownFeedbacks().size(), 3u);
  EXPECT_TRUE(named("feedback_thread_2"));
  EXPECT_TRUE(named("feedback_add"));
  snapshots("feedback_screen");
  tap("feedback_thread_0");
  EXPECT_EQ(recording.location(), "/login/feedback/neu%2F1%20%3F");
  EXPECT_EQ(recording.router->state().pathParameters.at("id"), "neu/1 ?");
}

// One bad item discards the whole reload. The valid t-new from the same answer must not appear
// either, so the list still holds t-open alone.
TEST_F(FeedbackScreenTest, AReloadWithAnItemThatIsNoMapShowsItsErrorAndKeepsTheList) {
  auto user = signedInCustomer();
  threads = Json::array({chatThread("t-open")});
  auto& screen = open(std::make_unique<FeedbackScreen>());
  ASSERT_EQ(screen.shownFeedbacks().size(), 1u);
  threads = Json::array({chatThread("t-new"), "kein Thread"});
  unawaited(feedback.getCallerFeedback(&screen));
  settle();
  ASSERT_TRUE(topDialog());
  EXPECT_TRUE(textShown("Fehler beim Laden der Feedbacks!"));
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_reload_failed_light");
  ASSERT_EQ(screen.shownFeedbacks().size(), 1u);
  EXPECT_EQ(screen.shownFeedbacks()[0]->key, "t-open");
}

TEST_F(FeedbackScreenTest, TheNewFeedbackDialogBuildsThePathAndTheRating) {
  RecordingRouter recording;
  auto user = signedInCustomer();
  topics = Json::array(
      {{{"id", "food"},
        {"name", "Essen"},
        {"subTopic",
         Json::array({{{"id", "taste"},
                       {"name", "Geschmack"},
                       {"subTopic", Json::array({{{"id", "salt"}, {"name", "Zu salzig"}}})}},
                      {{"id", "amount"}, {"name", "Menge"}}})}},
       {{"id", "bill"}, {"name", "Abrechnung"}}});
  open(std::make_unique<FeedbackScreen>());
  tap("feedback_add");
  // The pointer is used up to the submit and not after it, since submitting takes the dialog away.
  auto* dialog = dynamic_cast<FeedbackAddDialog*>(Glib::wrap(named("feedback_add_dialog")));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(idsOf(dialog->selectionPath()), "food>taste>salt");
  // One drop-down per level down to the leaf.
  EXPECT_TRUE(named("feedback_topic_2"));
  EXPECT_EQ(dialog->rating(), 1);
  // Star buttons are counted from 0 and ratings from 1, so button 2 sets 3 and button 5 sets the
  // highest rating, 6. A lower star reduces the rating again.
  click("feedback_star_button_2");
  EXPECT_EQ(dialog->rating(), 3);
  test::writeCheckedPng(GTK_WIDGET(window), "feedback_add_dialog_light");
  click("feedback_star_button_0");
  EXPECT_EQ(dialog->rating(), 1);
  click("feedback_star_button_5");
  EXPECT_EQ(dialog->rating(), 6);

  // Choosing "Menge" on level 1 keeps "food" above it and replaces what was below. It has no
  // sub-topics, so the drop-down of level 2 goes away.
  gtk_combo_box_set_active(GTK_COMBO_BOX(named("feedback_topic_1")), 1);
  settle();
  EXPECT_EQ(idsOf(dialog->selectionPath()), "food>amount");
  EXPECT_FALSE(named("feedback_topic_2"));

  click("default_dialog_submit");
  EXPECT_FALSE(named("feedback_add_dialog"));
  ASSERT_FALSE(feedback.feedbackList.empty());
  // Submitting puts a local thread at the front of the list and opens it. It has no id yet, so its
  // route is built from its key.
  const auto& placeholder = feedback.feedbackList.front();
  EXPECT_EQ(placeholder->rating, 6);
  EXPECT_EQ(placeholder->topicIds, (std::vector<std::string>{"food", "amount"}));
  EXPECT_FALSE(placeholder->id);
  EXPECT_EQ(recording.location(), FeedbackScreen::routeOf(*placeholder));
}

// A new thread exists only locally until its first message: opening it sends no read mark. Sending
// stores the thread first and then passes the id from that answer, feedback/new, to the message
// call.
TEST_F(FeedbackScreenTest, ANewThreadIsStoredWithItsFirstMessage) {
  auto user = signedInCustomer();
  const std::string key = feedback.addEmptyFeedback(3, {topic("bill")});
  auto& chat = open(std::make_unique<FeedbackChatScreen>(feedback.getFeedback(key)));
  EXPECT_TRUE(bubbles().empty());
  EXPECT_EQ(callCount("set.caller.feedback.as.read"), 0u);
  chat.input()->get_buffer()->set_text(" ");
  click("feedback_chat_send");
  // Only the empty text is refused: whitespace is sent.
  EXPECT_EQ(callCount("add.caller.feedback"), 1u);
  EXPECT_EQ(lastKwargs["add.caller.feedback"]["model"]["rating"], 3);
  ASSERT_EQ(heldMessages.size(), 1u);
  EXPECT_EQ(lastKwargs["add.caller.feedback.message"]["id"], "feedback/new");
  EXPECT_EQ(chat.shownFeedback()->id, "feedback/new");
}

}  // namespace
}  // namespace mensalo::testing
