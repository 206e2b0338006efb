/*
 * Supplies the information screens' tests with contact data, a small PDF, a rasteriser answer and
 * a router that can be asked where it went. The PDF and the rasteriser fit together: bytes drawn
 * with Cairo can be sent through the fake channel and come back as PNG pages. The router is the
 * process-wide default while its object lives, and it applies pending navigations before each
 * reading.
 */
#include "tests/screens/support/information_fixture.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtkmm/label.h>

#include "mensalo/printing/pdf_document.h"

namespace mensalo::testing {

VCardTelephone telephone(std::vector<std::string> types, std::string number) {
  // An empty list becomes an absent value, not a present but empty list.
  return VCardTelephone(types.empty() ? std::nullopt : std::optional(types), number);
}

CompanyData companyWith(std::vector<VCardTelephone> telephones) {
  CompanyData company;
  company.companyName = "Mensalo Schulverpflegung GmbH";
  company.domain = "mensalo.example";
  VCardAddress address;
  address.street = "Kantinenweg";
  address.number = "12";
  address.zip = "12345";
  address.place = "Musterstadt";
  company.vCard.addresses.push_back(address);
  VCardEmail email;
  // The blanks make it visible whether a reader trims the address.
  email.email = " service@mensalo.example ";
  company.vCard.emails.push_back(email);
  company.vCard.telephones = std::move(telephones);
  return company;
}

std::vector<std::uint8_t> samplePdf(int pages) {
  std::vector<std::uint8_t> bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int length) {
        // Cairo delivers the file in pieces, so each one is appended. The callback captures
        // nothing and reaches the vector through the closure pointer.
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes, 595, 842);
  cairo_t* cr = cairo_create(surface);
  for (int page = 0; page < pages; ++page) {
    // Set again for each page, because the colour is still black from the page before.
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.4);
    cairo_rectangle(cr, 50, 50, 495, 60);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 60, 160);
    const std::string text = "Rechnung Seite " + std::to_string(page + 1);
    cairo_show_text(cr, text.c_str());
    for (int line = 0; line < 12; ++line) {
      // Twelve bars imitate lines of text: the tops run from 200 to 530 and the widths repeat 300,
      // 360, 420.
      cairo_rectangle(cr, 60, 200 + line * 30, 300 + (line % 3) * 60, 8);
      cairo_fill(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through the callback; the bytes are complete only after
  // it.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

void answerRasterWithPoppler(test::FakeChannels& channels) {
  channels.on(embedding::channels::kPrinting, "rasterPages", [](const Json& arguments) {
    // A PDF error becomes an error answer on the channel, as a caller would receive it; other
    // exceptions pass through.
    try {
      plugins::PdfDocument document(arguments["pdf"].get_binary());
      const double scale = arguments["scale"].get<double>();
      std::vector<int> indices;
      // Page indices start at 0. Without the key all pages are drawn, so two pages give 0 and 1;
      // an empty list draws none.
      if (arguments.contains("pages")) {
        indices = arguments["pages"].get<std::vector<int>>();
      } else {
        for (int i = 0; i < document.pageCount(); ++i)
          indices.push_back(i);
      }
      Json pages = Json::array();
      for (int index : indices) {
        plugins::RasterPage page = document.raster(index, scale);
        pages.push_back(Json{{"index", page.index},
                             {"width", page.width},
                             {"height", page.height},
                             {"png", Json::binary(std::move(page.png))}});
      }
      return test::FakeChannels::Response::success(std::move(pages));
    } catch (const plugins::PdfError& e) {
      return test::FakeChannels::Response::error("pdf_error", e.what());
    }
  });
}

RecordingRouter::RecordingRouter() {
  RouterConfig config;
  config.initialLocation = "/";
  auto label = [](const LocationState&) { return std::make_unique<Gtk::Label>("page"); };
  for (const char* path : {"/", "/login/invoicing/:invoiceId", "/login/feedback/:id"})
    config.routes.push_back(Route{path, "recorded_page", label, {}});
  router = std::make_unique<Router>(std::move(config));
  // The first navigation is applied before the router becomes the default, so code under test
  // finds it already at "/".
  router->view();
  router->flush();
  Router::setDefault(router.get());
}

RecordingRouter::~RecordingRouter() {
  // The member is destroyed after this body, so the default is cleared while the router still
  // exists. An earlier default is not restored.
  Router::setDefault(nullptr);
}

std::string RecordingRouter::location() {
  router->flush();
  return router->state().location();
}

// Returns a reference, so read it before the next navigation.
const std::any& RecordingRouter::extra() {
  router->flush();
  return router->state().extra;
}

}  // namespace mensalo::testing
