/*
 * Draws one picture in a 16:9 box and decodes it late. setImage only keeps the bytes and sets
 * decodedWidth_ to 0; on_draw compares that width with the pixels it needs and has decodeFor load
 * the picture again when they differ, so a new text and a changed size or scale take the same
 * path.
 */
#include "src/screens/news/news_image_frame.h"

#include <cmath>

#include "src/extensions/base64.h"
#include "src/services/util_service.h"

namespace mensalo {

NewsImageFrame::NewsImageFrame() {
  set_name("news_image_frame");
  set_hexpand(true);
}

std::optional<std::vector<std::uint8_t>> NewsImageFrame::imageBytes(
    const std::optional<std::string>& imageBase64) {
  if (!imageBase64) return std::nullopt;
  std::string_view text = *imageBase64;
  static constexpr std::string_view kMarker = ";base64,";
  // Text without the marker is taken whole as Base64; "data:image/png;base64,AAAA" leaves "AAAA".
  auto at = text.rfind(kMarker);
  if (at != std::string_view::npos) text.remove_prefix(at + kMarker.size());
  if (text.empty()) return std::nullopt;
  auto bytes = base64Decode(text);
  if (!bytes || bytes->empty()) return std::nullopt;
  return bytes;
}

void NewsImageFrame::setImage(const std::optional<std::string>& imageBase64) {
  bytes_ = imageBytes(imageBase64);
  // The shown picture stays until the new one is decoded at the next draw.
  decodedWidth_ = 0;
  queue_draw();
}

void NewsImageFrame::decodeFor(int pixelWidth) {
  CoverImage decoded;
  // Only decoding shows whether the bytes are an image, so showsPlaceholder can still turn true at
  // a draw.
  bool ok = bytes_ && decoded.loadBytes(*bytes_, pixelWidth);
  if (!ok) {
    // A picture that is no image shows the placeholder as a missing one does.
    bytes_.reset();
    decoded.loadAsset(kPlaceholderAsset, pixelWidth);
  }
  picture_ = decoded;
  // Noted for the placeholder too, else each draw would decode again.
  decodedWidth_ = pixelWidth;
}

Gtk::SizeRequestMode NewsImageFrame::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void NewsImageFrame::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 16;
  natural = 320;
}

void NewsImageFrame::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                          int& natural) const {
  // A width of 500 asks for 281 (281.25 rounded).
  minimum = natural = static_cast<int>(std::lround(width / kAspectRatio));
}

void NewsImageFrame::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = static_cast<int>(std::lround(320 / kAspectRatio));
}

bool NewsImageFrame::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  // A width of 320 at a ratio of 1.5 is decoded at 480 pixels.
  const int pixelWidth =
      static_cast<int>(std::lround(width * UtilService::effectiveDevicePixelRatio(*this)));
  if (pixelWidth > 0 && pixelWidth != decodedWidth_) decodeFor(pixelWidth);
  cr->rectangle(0, 0, width, height);
  cr->clip();
  picture_.paint(cr, 0, 0, width, height);
  return true;
}

}  // namespace mensalo
