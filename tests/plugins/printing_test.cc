/*
 * Tests the printing channel end to end: PDFs are drawn with cairo in memory, sent through the
 * test messenger, and the replies checked by page count, size and pixel colour. makePdf supplies
 * the input and decodePng turns a returned PNG back into pixels. Printing needs no printer or
 * dialog, because the fixture hands the plugin a callback that forwards to runner, which a test
 * replaces before it calls printPdf. The last test skips the channel and calls drawPageFitted
 * directly on an image surface.
 */
#include <cairo-pdf.h>
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtkmm/printoperation.h>
#include <poppler.h>

#include <fstream>
#include <functional>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/plugins/arguments.h"
#include "mensalo/printing/pdf_document.h"
#include "mensalo/printing/printing.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using embedding::Json;
using embedding::MethodResponse;

struct PageSpec {
  double width;
  double height;
};

// cairo hands over the PDF in pieces of its own choosing, so each one is appended to the vector
// behind closure.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// A PDF whose every page has a black square over its left half (height x height / 2 wide).
std::vector<std::uint8_t> makePdf(const std::vector<PageSpec>& pages) {
  std::vector<std::uint8_t> bytes;
  // Takes the first page's size, so pages must not be empty. The surface keeps writing into bytes
  // until it is finished.
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(appendBytes, &bytes, pages[0].width, pages[0].height);
  cairo_t* cr = cairo_create(surface);
  for (const PageSpec& page : pages) {
    // The size has to be set before anything is drawn on the page; showing the page then starts
    // the next one.
    cairo_pdf_surface_set_size(surface, page.width, page.height);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 0, 0, page.width / 2, page.height);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the document, so bytes is complete only after this.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

// Owns the surface and releases it once, so it is passed by reference.
struct PngImage {
  cairo_surface_t* surface = nullptr;
  ~PngImage() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // 0xAARRGGBB; a PNG without alpha channel decodes as opaque RGB.
  std::uint32_t pixel(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x];
    // The top byte is undefined in RGB24, so it is set to 0xFF: 0x00FFFFFF becomes 0xFFFFFFFF and
    // equals kWhite.
    return cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? (value | 0xFF000000)
                                                                         : value;
  }
};

struct ReadCursor {
  const std::vector<std::uint8_t>* bytes;
  std::size_t offset = 0;
};

// Fills an out parameter because ASSERT_EQ needs a function returning void.
void decodePng(const std::vector<std::uint8_t>& png, PngImage& image) {
  ReadCursor cursor{&png};
  image.surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) {
        auto* c = static_cast<ReadCursor*>(closure);
        // Too few bytes left is a read error, so a truncated PNG ends in the status check below.
        if (c->offset + length > c->bytes->size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(c->bytes->data() + c->offset, length, data);
        c->offset += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &cursor);
  cairo_surface_flush(image.surface);
  ASSERT_EQ(cairo_surface_status(image.surface), CAIRO_STATUS_SUCCESS);
}

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a display the tests stop here, before the plugin is created.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    // The callback reads runner when it is called, so a test can replace it after SetUp. The
    // GtkWindow argument is dropped.
    installHandler(registrar.messenger(), embedding::channels::kPrinting,
                   std::make_shared<PrintingPlugin>(
                       nullptr, [this](const Glib::RefPtr<Gtk::PrintOperation>& operation,
                                       GtkWindow*) { runner(operation); }));
  }
  MethodResponse call(const std::string& method, Json arguments) {
    return plugin_test::callAndWait(*registrar.messenger(), embedding::channels::kPrinting, method,
                                    std::move(arguments));
  }
  static Json bytes(std::vector<std::uint8_t> data) { return Json::binary(std::move(data)); }

  plugin_test::TestRegistrar registrar;
  // The default fails the test, which catches a print started by a call that should only count,
  // raster or be refused.
  std::function<void(const Glib::RefPtr<Gtk::PrintOperation>&)> runner =
      [](const Glib::RefPtr<Gtk::PrintOperation>&) { FAIL() << "nothing should be printed"; };
};

TEST_F(PrintingTest, CountsThePages) {
  auto response = call("pageCount", {{"pdf", bytes(makePdf({{200, 100}, {50, 80}, {10, 10}}))}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(response.result, 3);
}

TEST_F(PrintingTest, RastersEveryPageAtTheScaleOnAWhitePage) {
  auto response =
      call("rasterPages", {{"pdf", bytes(makePdf({{200, 100}, {50.25, 80}}))}, {"scale", 2}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  ASSERT_EQ(response.result.size(), 2u);

  const Json& first = response.result[0];
  EXPECT_EQ(first["index"], 0);
  EXPECT_EQ(first["width"], 400);
  EXPECT_EQ(first["height"], 200);
  ASSERT_TRUE(first["png"].is_binary());
  std::ofstream(plugin_test::testOutputPath("plugins_printing_page0.png"), std::ios::binary)
      .write(reinterpret_cast<const char*>(first["png"].get_binary().data()),
             static_cast<std::streamsize>(first["png"].get_binary().size()));
  PngImage image;
  decodePng(first["png"].get_binary(), image);
  ASSERT_EQ(image.width(), 400);
  ASSERT_EQ(image.height(), 200);
  // At scale 2 the black half ends at x = 200, so 190 lies inside it and 210 outside.
  EXPECT_EQ(image.pixel(10, 10), kBlack);
  EXPECT_EQ(image.pixel(190, 190), kBlack);
  // The uncovered half is an opaque white sheet, not transparency.
  EXPECT_EQ(image.pixel(210, 10), kWhite);
  EXPECT_EQ(image.pixel(399, 199), kWhite);

  // Each page keeps its own size; a fractional size rounds up to whole pixels.
  const Json& second = response.result[1];
  EXPECT_EQ(second["index"], 1);
  // 50.25 * 2 = 100.5, rounded up to 101.
  EXPECT_EQ(second["width"], 101);
  EXPECT_EQ(second["height"], 160);
}

TEST_F(PrintingTest, RastersOnlyTheRequestedPagesInTheirOrder) {
  auto pdf = makePdf({{100, 100}, {20, 40}, {30, 30}});
  // Indexes count from 0 and the reply follows the request: page 2 comes first with 30 * 0.5 = 15
  // pixels, then page 0 with 50.
  auto response = call("rasterPages", {{"pdf", bytes(pdf)}, {"scale", 0.5}, {"pages", {2, 0}}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  ASSERT_EQ(response.result.size(), 2u);
  EXPECT_EQ(response.result[0]["index"], 2);
  EXPECT_EQ(response.result[0]["width"], 15);
  EXPECT_EQ(response.result[1]["index"], 0);
  EXPECT_EQ(response.result[1]["width"], 50);
}

TEST_F(PrintingTest, BytesThatAreNoPdfAnswerAnError) {
  // Starts like a PDF but has no readable content, so a check of the first bytes alone would not
  // be enough.
  std::string garbage = "%PDF-1.5\n this is not a document at all";
  for (const auto& pdf :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(garbage.begin(), garbage.end())}) {
    for (const char* method : {"pageCount", "rasterPages", "printPdf"}) {
      auto response = call(method, {{"pdf", bytes(pdf)}, {"scale", 1}, {"name", "x"}});
      EXPECT_EQ(response.kind, MethodResponse::Kind::error) << method;
      EXPECT_EQ(response.code, "pdf_error") << method;
      EXPECT_FALSE(response.message.empty());
    }
  }
}

TEST_F(PrintingTest, MalformedArgumentsAreRefused) {
  // Two pages, so 2 is the first index out of range.
  const Json pdf = bytes(makePdf({{100, 100}, {100, 100}}));
  for (const Json& arguments :
       {Json{{"scale", 1}}, Json{{"pdf", "text"}, {"scale", 1}}, Json{{"pdf", pdf}},
        Json{{"pdf", pdf}, {"scale", 0}}, Json{{"pdf", pdf}, {"scale", -2}},
        Json{{"pdf", pdf}, {"scale", "2"}}, Json{{"pdf", pdf}, {"scale", 1}, {"pages", {2}}},
        Json{{"pdf", pdf}, {"scale", 1}, {"pages", {-1}}},
        Json{{"pdf", pdf}, {"scale", 1}, {"pages", {0.5}}},
        Json{{"pdf", pdf}, {"scale", 1}, {"pages", "0"}}}) {
    auto response = call("rasterPages", arguments);
    EXPECT_EQ(response.kind, MethodResponse::Kind::error) << arguments.dump();
    EXPECT_EQ(response.code, "invalid_arguments") << arguments.dump();
  }
}

TEST_F(PrintingTest, AScaleBeyondWhatAnImageHoldsIsAnError) {
  // The scale is a valid positive number, so it passes the argument checks; 100 * 1e9 pixels is
  // beyond a cairo image, and the error is pdf_error rather than invalid_arguments.
  auto response = call("rasterPages", {{"pdf", bytes(makePdf({{100, 100}}))}, {"scale", 1e9}});
  EXPECT_EQ(response.kind, MethodResponse::Kind::error);
  EXPECT_EQ(response.code, "pdf_error");
}

TEST_F(PrintingTest, PrintsEveryPageThroughThePrintOperation) {
  plugin_test::ScratchFolder folder;
  const std::string exported = folder.file("printed.pdf");
  std::string jobName;
  runner = [&](const Glib::RefPtr<Gtk::PrintOperation>& operation) {
    jobName = operation->property_job_name().get_value();
    operation->set_export_filename(exported);
    // The export action writes the pages to the file without a dialog or printer.
    operation->run(Gtk::PRINT_OPERATION_ACTION_EXPORT);
  };
  auto response =
      call("printPdf", {{"pdf", bytes(makePdf({{300, 200}, {300, 200}}))}, {"name", "Rechnung"}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(response.result, true);
  EXPECT_EQ(jobName, "Rechnung");

  std::ifstream in(exported, std::ios::binary);
  std::vector<std::uint8_t> printed{std::istreambuf_iterator<char>(in), {}};
  PdfDocument document(printed);
  EXPECT_EQ(document.pageCount(), 2);
  // The black left half of the page is on the printed sheet too.
  RasterPage page = document.raster(0, 1);
  PngImage image;
  decodePng(page.png, image);
  // Counts the black pixels on the middle row. The paper and its margins are not fixed here, so
  // the limits are loose: on a sheet 600 pixels wide, 151 to 449 pass.
  int black = 0;
  for (int x = 0; x < image.width(); ++x)
    black += image.pixel(x, image.height() / 2) == kBlack;
  EXPECT_GT(black, image.width() / 4);
  EXPECT_LT(black, image.width() * 3 / 4);
}

TEST_F(PrintingTest, AFailedPrintIsAnError) {
  runner = [](const Glib::RefPtr<Gtk::PrintOperation>&) {
    // Thrown from inside the plugin's callback; the plugin must turn it into a reply that carries
    // the same message.
    throw Gtk::PrintError(Gtk::PrintError::GENERAL, "The printer is on fire");
  };
  auto response = call("printPdf", {{"pdf", bytes(makePdf({{100, 100}}))}, {"name", "x"}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::error);
  EXPECT_EQ(response.code, "print_failed");
  EXPECT_EQ(response.message, "The printer is on fire");
}

TEST_F(PrintingTest, ACancelledPrintAnswersFalse) {
  runner = [](const Glib::RefPtr<Gtk::PrintOperation>& operation) {
    // The operation is never run; the signal alone plays the user's cancel. That is an answer of
    // false, not an error.
    g_signal_emit_by_name(operation->gobj(), "done", GTK_PRINT_OPERATION_RESULT_CANCEL);
  };
  auto response = call("printPdf", {{"pdf", bytes(makePdf({{100, 100}}))}, {"name", "x"}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(response.result, false);
}

TEST(PrintPageTest, FitsThePageIntoThePrintableAreaCentred) {
  auto pdf = makePdf({{200, 100}});
  PdfDocument document(pdf);
  // A new ARGB32 surface is all zero, so a pixel of 0 shows that nothing was painted there.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(surface);
  drawPageFitted(document.page(0), cr, 100, 100);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  auto pixel = [&](int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  };
  // 200 x 100 shrinks to 100 x 50, placed from y 25 to 75.
  EXPECT_EQ(pixel(25, 10), 0u);
  // The black half is 50 wide after scaling, so x 25 is black and x 75 shows the page's white
  // ground.
  EXPECT_EQ(pixel(25, 50), kBlack);
  EXPECT_EQ(pixel(75, 50), kWhite);
  EXPECT_EQ(pixel(75, 90), 0u);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace mensalo::plugins
