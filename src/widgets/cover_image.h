#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mensalo {

// A picture painted with cover fitting: scaled to fill its box, the overflow cropped evenly. The
// decoded picture is kept as the pixels it is painted from; on an X display it is sent to the
// display server once, at its first paint, not anew at every frame of an animation.
class CoverImage {
 public:
  CoverImage() = default;

  // Loads an asset ("assets/images/..."); false when it is missing or no image. With a decode
  // width or height the picture is decoded at that size (keeping its aspect ratio).
  bool loadAsset(const std::string& path, std::optional<int> decodeWidth = {},
                 std::optional<int> decodeHeight = {});
  // Loads a picture from outside; false for anything but a PNG, JPEG, GIF, WebP or SVG picture
  // within the size limits of ui::decodePicture.
  bool loadBytes(const std::vector<std::uint8_t>& bytes, std::optional<int> decodeWidth = {},
                 std::optional<int> decodeHeight = {});
  void clear() { picture_.clear(); }
  bool loaded() const { return static_cast<bool>(picture_); }
  const Cairo::RefPtr<Cairo::ImageSurface>& picture() const { return picture_; }

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
             double height) const;
  // Fills the box from the picture's top edge (centred across), enlarged by zoom about the box's
  // top centre; what overflows is cropped.
  void paintFromTop(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                    double height, double zoom) const;

 private:
  void paintAt(Cairo::Context& cr, double x, double y, double width, double height, double scale,
               double left, double top) const;

  Cairo::RefPtr<Cairo::ImageSurface> picture_;
};

}  // namespace mensalo
