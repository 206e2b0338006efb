#pragma once

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/widgets/cover_image.h"
#include "src/widgets/image_carousel.h"

namespace mensalo {

// The picture of one page with cover fitting: the entry's image, else the placeholder.
class ImageCarousel::PageImage : public Gtk::DrawingArea {
 public:
  PageImage(std::shared_ptr<const std::vector<std::uint8_t>> bytes, double imageHeight);

  void setDecodeSize(std::optional<int> width, std::optional<int> height);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  CoverImage image_;
  bool loaded_ = false;
  bool placeholder_ = true;
  std::optional<int> width_, height_;
};

}  // namespace mensalo
