/*
 * Opens PDFs from memory with poppler and draws their pages with cairo, either into PNG images or
 * into a context given by the caller. Calls into poppler go through a table of functions that is
 * filled at first use, and asking for the table throws PdfError when the library is unusable. A
 * PdfDocument owns the poppler document, and the document in turn holds the pages handed out, so a
 * page must not be used after its document is gone.
 */
#include "mensalo/printing/pdf_document.h"

#include <cairo.h>
#include <dlfcn.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace mensalo::plugins {
namespace {

// The PDF library is loaded the first time a document is opened, so that the program starts
// without it (with its own dependencies it is a good part of what a start would load).
struct Poppler {
  // decltype takes the signatures from poppler's header without calling the functions, so the
  // program needs no link to the library.
  decltype(&poppler_document_new_from_bytes) documentNewFromBytes = nullptr;
  decltype(&poppler_document_get_n_pages) documentGetNPages = nullptr;
  decltype(&poppler_document_get_page) documentGetPage = nullptr;
  decltype(&poppler_page_get_size) pageGetSize = nullptr;
  decltype(&poppler_page_render) pageRender = nullptr;
  decltype(&poppler_page_render_for_printing) pageRenderForPrinting = nullptr;

  static const Poppler& get() {
    // Loaded once, on the first call. A failed load is remembered too: later calls throw again
    // without another try.
    static const Poppler loaded = load();
    if (loaded.documentNewFromBytes == nullptr) throw PdfError("The PDF library cannot be loaded");
    return loaded;
  }

 private:
  static Poppler load() {
    Poppler p;
    // The handle is not closed, since the function pointers stay in use until the program ends.
    // RTLD_NOW makes unresolved functions fail here and not at a later call.
    void* library = dlopen(MENSALO_POPPLER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return p;
    auto symbol = [library](auto& target, const char* name) {
      target = reinterpret_cast<std::remove_reference_t<decltype(target)>>(dlsym(library, name));
      return target != nullptr;
    };
    // The search stops at the first missing symbol. documentNewFromBytes stands for the whole
    // table, as get tests only this pointer; it is therefore cleared when the table is incomplete.
    const bool complete = symbol(p.documentGetNPages, "poppler_document_get_n_pages") &&
                          symbol(p.documentGetPage, "poppler_document_get_page") &&
                          symbol(p.pageGetSize, "poppler_page_get_size") &&
                          symbol(p.pageRender, "poppler_page_render") &&
                          symbol(p.pageRenderForPrinting, "poppler_page_render_for_printing") &&
                          symbol(p.documentNewFromBytes, "poppler_document_new_from_bytes");
    if (!complete) p.documentNewFromBytes = nullptr;
    return p;
  }
};

// The largest edge cairo's image surfaces take.
constexpr double kMaxPixels = 32767;

// cairo delivers the PNG in several pieces, in order, and each is added to the end of the vector
// behind closure.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

PdfDocument::PdfDocument(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty()) throw PdfError("The PDF is empty");
  // g_bytes_new copies the bytes, so the document does not depend on the caller's vector.
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GError* error = nullptr;
  document_ = Poppler::get().documentNewFromBytes(data, nullptr, &error);
  g_bytes_unref(data);
  if (document_ == nullptr) {
    // The message is copied before g_clear_error frees it.
    std::string message = error != nullptr ? error->message : "The PDF cannot be read";
    g_clear_error(&error);
    throw PdfError(message);
  }
}

// Releasing the document also releases the pages that page() attached to it.
PdfDocument::~PdfDocument() {
  if (document_ != nullptr) g_object_unref(document_);
}

int PdfDocument::pageCount() const {
  return Poppler::get().documentGetNPages(document_);
}

// Indexes start at 0. Another call for the same index replaces the stored reference, so an earlier
// pointer for that page should not be used afterwards.
PopplerPage* PdfDocument::page(int index) const {
  if (index < 0 || index >= pageCount()) return nullptr;
  PopplerPage* page = Poppler::get().documentGetPage(document_, index);
  if (page == nullptr) return nullptr;
  // The document keeps its pages cached, so the caller need not release this reference.
  g_object_set_data_full(G_OBJECT(document_), ("page-" + std::to_string(index)).c_str(), page,
                         g_object_unref);
  return page;
}

RasterPage PdfDocument::raster(int index, double scale) const {
  PopplerPage* pdfPage = page(index);
  if (pdfPage == nullptr) throw PdfError("The PDF has no page " + std::to_string(index));
  double widthPoints = 0;
  double heightPoints = 0;
  Poppler::get().pageGetSize(pdfPage, &widthPoints, &heightPoints);
  // Rounded up so that no part of the page is cut off: 595 x 842 points at scale 1.5 are 892.5 x
  // 1263 and give 893 x 1263 pixels.
  const double widthPixels = std::ceil(widthPoints * scale);
  const double heightPixels = std::ceil(heightPoints * scale);
  // Written as a negated test so that NaN is refused as well. It has to precede the casts, as
  // converting a double that does not fit an int is undefined.
  if (!(widthPixels <= kMaxPixels && heightPixels <= kMaxPixels)) {
    throw PdfError("The page image would be too large");
  }
  RasterPage out;
  out.index = index;
  // A page without extent still gets an image of one pixel.
  out.width = std::max(1, static_cast<int>(widthPixels));
  out.height = std::max(1, static_cast<int>(heightPixels));

  // cairo reports a failure through the status of the object and not by a null pointer, so the
  // single check after drawing also covers the creation of surface and context.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height);
  cairo_t* cr = cairo_create(surface);
  // poppler draws only the content; the sheet itself must be painted.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // From here one unit is a point, the unit poppler draws in; the white sheet above was painted in
  // pixels.
  cairo_scale(cr, scale, scale);
  Poppler::get().pageRender(pdfPage, cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, appendToVector, &out.png);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw PdfError(cairo_status_to_string(status));
  return out;
}

void drawPageFitted(PopplerPage* page, cairo_t* cr, double width, double height) {
  double pageWidth = 0;
  double pageHeight = 0;
  Poppler::get().pageGetSize(page, &pageWidth, &pageHeight);
  // Leaves before a division by zero or a negative scale could arise; nothing is drawn then.
  if (pageWidth <= 0 || pageHeight <= 0 || width <= 0 || height <= 0) return;
  // The smaller ratio lets both edges fit: a 200 x 100 page in a 100 x 100 area gets scale 0.5,
  // becomes 100 x 50 and is moved down by 25.
  const double scale = std::min(width / pageWidth, height / pageHeight);
  // Paired with the restore at the end, so the caller's context keeps its own scale and origin.
  cairo_save(cr);
  cairo_translate(cr, (width - pageWidth * scale) / 2, (height - pageHeight * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_rectangle(cr, 0, 0, pageWidth, pageHeight);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  Poppler::get().pageRenderForPrinting(page, cr);
  cairo_restore(cr);
}

}  // namespace mensalo::plugins
