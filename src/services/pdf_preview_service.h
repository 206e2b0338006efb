#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "mensalo/async/future.h"

namespace mensalo {

// One page of a PDF drawn as a picture on its white sheet.
struct PdfPageImage {
  int index = 0;
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> png;
};

// Draws PDF pages through the platform's rasteriser (the printing plug-in). Stateless.
class PdfPreviewService {
 public:
  PdfPreviewService() = delete;

  // The pages (all, or the given indices) at scale pixels per point. Fails when the bytes are no
  // readable PDF or no rasteriser answers.
  static Future<std::vector<PdfPageImage>> rasterPages(const std::vector<std::uint8_t>& pdf,
                                                       double scale,
                                                       std::optional<std::vector<int>> pages = {});
};

}  // namespace mensalo
