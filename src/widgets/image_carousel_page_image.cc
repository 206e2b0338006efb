#include "src/widgets/image_carousel_page_image.h"

#include <cmath>

namespace mensalo {

namespace {

bool larger(std::optional<int> wanted, std::optional<int> have) {
  return wanted && (!have || *wanted > *have);
}

}  // namespace

ImageCarousel::PageImage::PageImage(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                    double imageHeight)
    : bytes_(std::move(bytes)) {
  set_name("image_carousel_image");
  if (imageHeight > 0) set_size_request(-1, static_cast<int>(std::lround(imageHeight)));
}

void ImageCarousel::PageImage::setDecodeSize(std::optional<int> width, std::optional<int> height) {
  // Decoded once per entry change at the displayed size; a smaller layout keeps its picture.
  const bool needed = !loaded_ || larger(width, width_) || larger(height, height_);
  width_ = width;
  height_ = height;
  if (!needed) return;
  loaded_ = true;
  placeholder_ = !(bytes_ && !bytes_->empty() && image_.loadBytes(*bytes_, width_, {}));
  if (placeholder_) {
    // Bytes that are no picture show the placeholder too.
    image_.loadAsset(kPlaceholderAsset, height_ ? std::nullopt : width_, height_);
  }
  set_name(placeholder_ ? "image_carousel_placeholder" : "image_carousel_image");
  queue_draw();
}

bool ImageCarousel::PageImage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  image_.paint(cr, 0, 0, get_allocated_width(), get_allocated_height());
  return true;
}

}  // namespace mensalo
