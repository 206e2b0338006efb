#pragma once

#include <cstdint>
#include <memory>
#include <string>

typedef struct _GdkDisplay GdkDisplay;
typedef struct _cairo_surface cairo_surface_t;

namespace mensalo::ui {

// Pixels sent to an X display server from any thread, through a connection of the process's own,
// into a pixmap that the window's thread then paints from: a window-sized picture sent by the
// thread that draws the window held up its frame for the copy into shared memory, the faults of
// that memory's fresh pages and the transfer.
//
// What a worker needs to know of a display, taken on the thread of the display's toolkit.
struct UploadDisplay {
  std::string name;  // the display's name, for the connection of our own
  std::uint32_t root = 0;
  bool hasAlphaVisual = false;  // whether depth-32 (premultiplied ARGB) pixmaps can be painted
};

// The display's facts for uploads; null when it is no X display (nothing can be sent then).
std::shared_ptr<const UploadDisplay> uploadDisplayOf(GdkDisplay* display);

// Copies a cairo image (RGB24 or premultiplied ARGB32) into a new pixmap of its pixel size and
// waits until the server has it. Any thread. 0 when it could not be sent (another format, a
// server that takes pixels in another byte order, a failed connection or request): the caller
// sends the pixels itself then.
std::uint32_t uploadToDisplay(const UploadDisplay& display, cairo_surface_t* image);

// Frees a pixmap that was uploaded but never handed to uploadedSurface. Any thread.
void discardUpload(const UploadDisplay& display, std::uint32_t pixmap);

// On the toolkit's thread: a copy of a cairo image (RGB24 or premultiplied ARGB32) in a new
// pixmap of the display of `onDisplay` (an X surface), sent through the toolkit's own connection,
// in order with what is drawn after it, and owned by the returned surface. Null when it cannot be
// sent so (no X surface, another format, a server that takes pixels in another byte order).
// Painted onto a server surface instead, the pixels went through the toolkit's pool of shared
// memory, whose megabytes it kept for as long as any block of them was in use.
cairo_surface_t* copyToPixmap(cairo_surface_t* onDisplay, cairo_surface_t* image);

// On the toolkit's thread: a cairo surface over an uploaded pixmap, for painting onto the
// display's surfaces; it frees the pixmap when it is destroyed. Null when the display is no X
// display (the pixmap is freed then).
cairo_surface_t* uploadedSurface(GdkDisplay* display, std::uint32_t pixmap, int width, int height,
                                 bool alpha);

}  // namespace mensalo::ui
