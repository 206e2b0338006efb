#pragma once

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/widgets/cover_image.h"

namespace mensalo {

// The 16:9 picture of a news item, clipped to the frame with a hard edge and covering it. The
// picture is decoded at the pixel width it is shown at; without a readable picture the frame
// shows the no-news picture.
class NewsImageFrame : public Gtk::DrawingArea {
 public:
  static constexpr double kAspectRatio = 16.0 / 9.0;
  static constexpr const char* kPlaceholderAsset = "assets/images/header/no_news.jpg";

  NewsImageFrame();

  // A data URL or bare Base64 text; none or unreadable text shows the placeholder.
  void setImage(const std::optional<std::string>& imageBase64);
  // The bytes of the picture text: what follows the last ";base64,", decoded; none when empty
  // or no valid Base64.
  static std::optional<std::vector<std::uint8_t>> imageBytes(
      const std::optional<std::string>& imageBase64);

  bool showsPlaceholder() const { return !bytes_; }
  // The pixel width the shown picture was decoded for (0 before the first draw).
  int decodedWidth() const { return decodedWidth_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void decodeFor(int pixelWidth);

  std::optional<std::vector<std::uint8_t>> bytes_;
  CoverImage picture_;
  int decodedWidth_ = 0;
};

}  // namespace mensalo
