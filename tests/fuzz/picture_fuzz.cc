// Arbitrary pictures as the backend sends them (Base64 text of news and carousel images) into
// decoding, at the sizes the screens draw them. The first byte picks whether the rest is the
// Base64 text itself or the picture's bytes, sent encoded, and the size it is decoded at. No
// picture is fine; a crash, hang or leak is not.
#include <gtkmm/main.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/extensions/base64.h"
#include "src/widgets/cover_image.h"
#include "src/widgets/image_carousel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The picture wrappers need gtkmm's type table; no display is opened.
  static const bool wrappers = (Gtk::Main::init_gtkmm_internals(), true);
  (void)wrappers;
  if (size == 0) return 0;
  std::vector<std::uint8_t> rest(data + 1, data + size);
  mensalo::ImageCarouselEntry entry;
  if (data[0] & 1) {
    entry.image = std::string(rest.begin(), rest.end());
  } else {
    entry.image = mensalo::base64Encode(rest);
  }
  auto images = mensalo::ImageCarousel::decodeImages({entry});
  if (images.size() != 1) __builtin_trap();
  if (!images[0]) return 0;
  if (!(data[0] & 1) && *images[0] != rest) __builtin_trap();

  mensalo::CoverImage picture;
  // As a news card or a carousel page decodes it, or at its own size: one decode per input, as
  // the decode is most of the cost and the fuzzer varies the first byte as well as the rest.
  switch ((data[0] >> 1) % 3) {
    case 0:
      picture.loadBytes(*images[0], 320);
      break;
    case 1:
      picture.loadBytes(*images[0], std::nullopt, 180);
      break;
    default:
      picture.loadBytes(*images[0]);
  }
  return 0;
}
