/*
 * Sends the PDF bytes and the scale over the printing channel and turns the answer into page
 * pictures, checking each entry before reading it. One malformed page fails the whole call, so a
 * caller gets no partial list.
 */
#include "src/services/pdf_preview_service.h"

#include <stdexcept>

#include "mensalo/embedding/channel_names.h"
#include "src/channels/platform_channel.h"

namespace mensalo {

Future<std::vector<PdfPageImage>> PdfPreviewService::rasterPages(
    const std::vector<std::uint8_t>& pdf, double scale, std::optional<std::vector<int>> pages) {
  Json arguments = {{"pdf", Json::binary(pdf)}, {"scale", scale}};
  if (pages) arguments["pages"] = *pages;
  Json answer = co_await invokeMethod(embedding::channels::kPrinting, "rasterPages", arguments);
  if (!answer.is_array()) throw std::runtime_error("The rasteriser answered no page list");
  std::vector<PdfPageImage> images;
  for (const Json& page : answer) {
    const Json* png = page.is_object() && page.contains("png") ? &page["png"] : nullptr;
    // The png test comes first because value() throws on an entry that is no object. The null
    // default makes a missing width or height fail the integer test.
    if (png == nullptr || !png->is_binary() || !page.value("width", Json()).is_number_integer() ||
        !page.value("height", Json()).is_number_integer()) {
      throw std::runtime_error("The rasteriser answered a page without a picture");
    }
    PdfPageImage image;
    image.index = page.value("index", 0);
    image.width = page["width"].get<int>();
    image.height = page["height"].get<int>();
    image.png = png->get_binary();
    images.push_back(std::move(image));
  }
  co_return images;
}

}  // namespace mensalo
