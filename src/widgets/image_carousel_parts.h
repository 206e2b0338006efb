#pragma once

// What the inner parts of ImageCarousel (the page strip, the page pictures, the page dots and the
// arrow buttons, each in its own image_carousel_*.{h,cc}) share: their measures and the pointer
// cursor. Only the carousel's own sources include this.

#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <gtkmm/widget.h>

namespace mensalo {
namespace image_carousel_detail {

constexpr double kWideFrom = 800;
constexpr double kPageWidthPerEntry = 320;
constexpr double kDragSlop = 18;
constexpr double kDotCurrent = 12;
constexpr double kDotOther = 8;
constexpr int kDotRoom = 4;
constexpr double kArrowSize = 32;
constexpr double kArrowShadowRoom = 2;
constexpr int kArrowGlyph = 18;
constexpr int kEdgeGap = 8;
// The dots lie over the pages, this far above the bottom.
constexpr int kIndicatorBottom = 6;

inline void setPointerCursor(Gtk::Widget& widget) {
  if (auto window = widget.get_window())
    window->set_cursor(Gdk::Cursor::create(widget.get_display(), "pointer"));
}

}  // namespace image_carousel_detail
}  // namespace mensalo
