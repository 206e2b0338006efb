// Arbitrary HTML texts (news, notices, help pages) through layout, painting, the links and their
// taps, with images from data: URLs and asset names. The first byte picks the width. Any picture
// is fine; a crash, hang or leak is not.
#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "mensalo/ui/html_view.h"
#include "mensalo/url_launcher/url_policy.h"

namespace {

// The theme's rules that the application's HTML texts are shown with, in short.
constexpr const char* kCss =
    "body { color: #202020; font-size: 15px; } a { color: #0060a0; } img { max-width: 100%; }";

}  // namespace

constexpr int kMaxWidth = 40 + 255 * 4;
constexpr int kMaxPainted = 2048;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int width = 40 + data[0] * 4;
  std::string html(reinterpret_cast<const char*>(data + 1), size - 1);

  mensalo::ui::HtmlRenderer renderer;
  renderer.setContent(html, kCss);
  const int height = renderer.layout(width);
  const int painted = std::clamp(height, 1, kMaxPainted);
  // One surface for every input, as a window keeps its own: a new one each time would cost more
  // than the text (megabytes to allocate and clear).
  static cairo_surface_t* const surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMaxWidth, kMaxPainted);
  cairo_t* cr = cairo_create(surface);
  cairo_rectangle(cr, 0, 0, width, painted);
  cairo_clip(cr);
  renderer.paint(cr, 0, 0, width, painted);
  cairo_destroy(cr);

  const auto& runs = renderer.textRuns();
  if (!runs.empty()) renderer.textOf(0, runs.size() - 1);
  for (const auto& link : renderer.links()) {
    mensalo::url_launcher::launchableUrl(link.href);
    for (const auto& box : link.boxes) {
      renderer.hover(box.x + box.width / 2, box.y + box.height / 2);
      renderer.click(box.x + box.width / 2, box.y + box.height / 2);
    }
  }
  renderer.refusedImages();
  // A narrower second layout, as a window that shrinks.
  renderer.layout(std::max(1, width / 3));
  return 0;
}
