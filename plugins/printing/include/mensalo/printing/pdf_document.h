#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

typedef struct _PopplerDocument PopplerDocument;
typedef struct _PopplerPage PopplerPage;
typedef struct _cairo cairo_t;

namespace mensalo::plugins {

// A PDF that cannot be read, or a page that cannot be drawn.
class PdfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RasterPage {
  int index = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> png;
};

// A PDF opened from bytes with poppler.
class PdfDocument {
 public:
  // Throws PdfError for bytes that are no readable PDF.
  explicit PdfDocument(const std::vector<std::uint8_t>& bytes);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int pageCount() const;
  // The page as a PNG at scale pixels per point, on a white page. Throws PdfError.
  RasterPage raster(int index, double scale) const;
  // Owned by the document; null for an index out of range.
  PopplerPage* page(int index) const;

 private:
  PopplerDocument* document_ = nullptr;
};

// Draws the page as large as fits into width x height, centred, on white; the print callback.
void drawPageFitted(PopplerPage* page, cairo_t* cr, double width, double height);

}  // namespace mensalo::plugins
