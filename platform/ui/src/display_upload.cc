/*
 * Moves cairo image pixels into X server pixmaps by two routes and wraps a pixmap as a cairo
 * surface that frees it. In the worker route, uploadDisplayOf gathers plain facts on the toolkit's
 * thread, uploadToDisplay sends the pixels over a separate xcb connection guarded by a lock, and
 * the id it returns goes to either uploadedSurface or discardUpload. The toolkit route,
 * copyToPixmap, sends through Xlib under an error trap and ends in uploadedSurface too. Pixels go
 * out unconverted, so both routes first check that the server's layout equals cairo's. Without X11
 * support in GDK the functions answer null or 0, or do nothing.
 */
#include "mensalo/ui/display_upload.h"

#include <cairo.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#ifdef GDK_WINDOWING_X11
#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <xcb/xcb.h>
#endif

namespace mensalo::ui {

#ifdef GDK_WINDOWING_X11
namespace {

// The process's own connection for uploads, to one display at a time; every use holds the lock,
// so that no two threads send on it at once.
struct UploadConnection {
  std::mutex lock;
  // The server destroys a connection's pixmaps when it closes, so this stays open after an upload;
  // uploaded pixmaps depend on it.
  xcb_connection_t* connection = nullptr;
  std::string display;
};

// Created at first use and never deleted, so no destructor closes the connection at exit while a
// worker may still be inside it.
UploadConnection& uploadConnection() {
  static auto* connection = new UploadConnection();
  return *connection;
}

// The connection to `display`, made or remade as needed; null when none can be made. Lock held.
xcb_connection_t* connectionTo(UploadConnection& c, const std::string& display) {
  // An xcb connection in error never recovers, so it is replaced like one to another display.
  if (c.connection != nullptr && (c.display != display || xcb_connection_has_error(c.connection))) {
    xcb_disconnect(c.connection);
    c.connection = nullptr;
  }
  if (c.connection == nullptr) {
    xcb_connection_t* made = xcb_connect(display.c_str(), nullptr);
    // xcb_connect answers an object even on failure; its error state tells, and it must still be
    // disconnected to be released.
    if (xcb_connection_has_error(made)) {
      xcb_disconnect(made);
      return nullptr;
    }
    c.connection = made;
    c.display = display;
  }
  return c.connection;
}

// Whether the server keeps pixels of `depth` as 32-bit words in the byte order of this machine's
// words, which is how cairo keeps them.
bool takesCairoPixels(const xcb_setup_t* setup, std::uint8_t depth) {
  // The number 1 has its 1 in the first byte on a little-endian machine and in the last on a
  // big-endian one.
  const std::uint32_t probe = 1;
  const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
  if (setup->image_byte_order !=
      (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST)) {
    return false;
  }
  // Depth 24 may also be stored as packed 3-byte pixels, hence the test of bits per pixel; a
  // 32-bit pad then means that rows follow each other without gaps.
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth)
      return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
  }
  return false;
}

// Does not block: polling ends at the first null. Events and errors of unchecked requests would
// otherwise pile up in the queue.
void dropEvents(xcb_connection_t* connection) {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
    free(event);
}

// The pixmap of an uploaded surface, freed through the toolkit's connection with the surface.
struct OwnedPixmap {
  // Weak, because a surface may outlive the display and must not keep it alive.
  GWeakRef display;
  Pixmap pixmap;
};
// cairo tells user data apart by the key's address; the content is unused.
const cairo_user_data_key_t kOwnedPixmap{};

// Runs when cairo destroys the surface, or directly from uploadedSurface when attaching failed.
// Once the display is gone or closed there is no connection left to free through, and just the
// record is released.
void freeOwnedPixmap(void* data) {
  auto* owned = static_cast<OwnedPixmap*>(data);
  if (GObject* object = static_cast<GObject*>(g_weak_ref_get(&owned->display))) {
    GdkDisplay* display = GDK_DISPLAY(object);
    if (!gdk_display_is_closed(display)) {
      XFreePixmap(gdk_x11_display_get_xdisplay(display), owned->pixmap);
    }
    g_object_unref(object);
  }
  // GObject remembers the address of a weak reference, so it is cleared before its memory goes.
  g_weak_ref_clear(&owned->display);
  delete owned;
}

}  // namespace
#endif

std::shared_ptr<const UploadDisplay> uploadDisplayOf(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  // The default screen's default visual takes the opaque pictures.
  if (DefaultDepth(xdisplay, DefaultScreen(xdisplay)) != 24) return nullptr;
  auto facts = std::make_shared<UploadDisplay>();
  // With this name a worker can open its own connection to the same server without touching the
  // GdkDisplay.
  facts->name = DisplayString(xdisplay);
  facts->root = static_cast<std::uint32_t>(RootWindow(xdisplay, DefaultScreen(xdisplay)));
  GdkVisual* rgba = gdk_screen_get_rgba_visual(gdk_display_get_default_screen(display));
  facts->hasAlphaVisual = rgba != nullptr && gdk_visual_get_depth(rgba) == 32;
  return facts;
#else
  (void)display;
  return nullptr;
#endif
}

std::uint32_t uploadToDisplay(const UploadDisplay& display, cairo_surface_t* image) {
#ifdef GDK_WINDOWING_X11
  if (image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  const cairo_format_t format = cairo_image_surface_get_format(image);
  // Stays 0 for formats that cannot be sent, including ARGB32 on a display without an alpha
  // visual, and is refused below.
  std::uint8_t depth = 0;
  if (format == CAIRO_FORMAT_RGB24) depth = 24;
  if (format == CAIRO_FORMAT_ARGB32 && display.hasAlphaVisual) depth = 32;
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  // X coordinates are signed 16-bit numbers; the bound keeps the cast of y below from wrapping.
  if (depth == 0 || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
  // Completes pending cairo drawing, so that the memory read next holds the final picture.
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  const std::uint8_t* pixels = cairo_image_surface_get_data(image);
  // Rows are sent as one block, so they must be tight: 100 pixels take exactly 400 bytes.
  if (pixels == nullptr || stride != width * 4) return 0;

  UploadConnection& c = uploadConnection();
  // Held until the return, waiting included, so uploads run one after another and the connection
  // cannot be replaced midway.
  std::lock_guard lock(c.lock);
  xcb_connection_t* connection = connectionTo(c, display.name);
  if (connection == nullptr || !takesCairoPixels(xcb_get_setup(connection), depth)) return 0;
  // Ids are made on the client's side, so the requests below can name the pixmap before the server
  // has answered.
  const xcb_pixmap_t pixmap = xcb_generate_id(connection);
  const xcb_gcontext_t gc = xcb_generate_id(connection);
  // Checked requests keep their errors for their cookie instead of putting them in the event
  // queue.
  std::vector<xcb_void_cookie_t> sent;
  sent.push_back(xcb_create_pixmap_checked(connection, depth, pixmap, display.root,
                                           static_cast<std::uint16_t>(width),
                                           static_cast<std::uint16_t>(height)));
  sent.push_back(xcb_create_gc_checked(connection, gc, pixmap, 0, nullptr));
  // In requests well below the server's limit (counted in 4-byte units, header included).
  const std::size_t limit =
      std::min<std::size_t>(std::size_t{xcb_get_maximum_request_length(connection)} * 4, 1 << 20);
  // The 64 bytes leave room for the request header. With a limit of 1048576 and a width of 1000
  // (stride 4000), 262 rows fit, so 600 rows go as 262, 262 and 76.
  const int rowsPerRequest = std::max<int>(1, static_cast<int>((limit - 64) / stride));
  for (int y = 0; y < height; y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, height - y);
    sent.push_back(xcb_put_image_checked(
        connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(width),
        static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, depth,
        static_cast<std::uint32_t>(rows * stride), pixels + static_cast<std::size_t>(y) * stride));
  }
  xcb_free_gc(connection, gc);
  // The first check waits for the server to have done everything before it.
  bool failed = false;
  // Waiting matters because X gives no order between connections: the toolkit's could name the
  // pixmap before it was filled. The loop goes on after a failure to collect the remaining errors
  // too.
  for (xcb_void_cookie_t cookie : sent) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      failed = true;
      free(error);
    }
  }
  dropEvents(connection);
  if (failed) {
    // One refused band spoils the picture, so the whole pixmap is given up; the flush is needed
    // because xcb buffers requests.
    xcb_free_pixmap(connection, pixmap);
    xcb_flush(connection);
    return 0;
  }
  return pixmap;
#else
  (void)display;
  (void)image;
  return 0;
#endif
}

// Does nothing for 0. If the connection has since moved to another display, the old one was closed
// and the server dropped its pixmaps with it, so the id must not be freed on the new one.
void discardUpload(const UploadDisplay& display, std::uint32_t pixmap) {
#ifdef GDK_WINDOWING_X11
  if (pixmap == 0) return;
  UploadConnection& c = uploadConnection();
  std::lock_guard lock(c.lock);
  // Freed through the connection that made it: the toolkit's never used it.
  if (c.connection == nullptr || c.display != display.name) return;
  xcb_free_pixmap(c.connection, pixmap);
  xcb_flush(c.connection);
#else
  (void)display;
  (void)pixmap;
#endif
}

cairo_surface_t* copyToPixmap(cairo_surface_t* onDisplay, cairo_surface_t* image) {
#ifdef GDK_WINDOWING_X11
  if (onDisplay == nullptr || cairo_surface_get_type(onDisplay) != CAIRO_SURFACE_TYPE_XLIB ||
      image == nullptr || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  Display* xdisplay = cairo_xlib_surface_get_display(onDisplay);
  // Finds the GdkDisplay that the error traps and the returned surface need; null when GDK did not
  // open this connection.
  GdkDisplay* display = gdk_x11_lookup_xdisplay(xdisplay);
  if (display == nullptr || DefaultDepth(xdisplay, DefaultScreen(xdisplay)) != 24) return nullptr;
  const cairo_format_t format = cairo_image_surface_get_format(image);
  int depth = 0;
  if (format == CAIRO_FORMAT_RGB24) depth = 24;
  if (format == CAIRO_FORMAT_ARGB32) {
    // uploadedSurface will paint a depth-32 pixmap with this visual, so without it ARGB32 is
    // refused before anything is sent.
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gdk_display_get_default_screen(display));
    if (rgba != nullptr && gdk_visual_get_depth(rgba) == 32) depth = 32;
  }
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  if (depth == 0 || width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  cairo_surface_flush(image);
  const int stride = cairo_image_surface_get_stride(image);
  auto* pixels = reinterpret_cast<char*>(cairo_image_surface_get_data(image));
  if (pixels == nullptr || stride != width * 4) return nullptr;
  // The server must keep pixels as cairo does: 32-bit words in this machine's byte order.
  const std::uint32_t probe = 1;
  const bool littleEndian = *reinterpret_cast<const std::uint8_t*>(&probe) == 1;
  if (ImageByteOrder(xdisplay) != (littleEndian ? LSBFirst : MSBFirst)) return nullptr;
  int count = 0;
  bool wordPixels = false;
  if (XPixmapFormatValues* formats = XListPixmapFormats(xdisplay, &count)) {
    for (int i = 0; i < count; ++i) {
      if (formats[i].depth == depth)
        wordPixels = formats[i].bits_per_pixel == 32 && formats[i].scanline_pad == 32;
    }
    XFree(formats);
  }
  if (!wordPixels) return nullptr;

  // A description on the stack that borrows cairo's pixels. It must not go to XDestroyImage, which
  // would free them; XPutImage has taken what it needs when it returns.
  XImage picture{};
  picture.width = width;
  picture.height = height;
  picture.format = ZPixmap;
  picture.data = pixels;
  picture.byte_order = littleEndian ? LSBFirst : MSBFirst;
  picture.bitmap_unit = 32;
  picture.bitmap_bit_order = picture.byte_order;
  picture.bitmap_pad = 32;
  picture.depth = depth;
  picture.bytes_per_line = stride;
  picture.bits_per_pixel = 32;
  // cairo's words hold red, green and blue from bit 16 down. Alpha has no mask here and travels in
  // the top byte at depth 32.
  picture.red_mask = 0xff0000;
  picture.green_mask = 0xff00;
  picture.blue_mask = 0xff;
  if (XInitImage(&picture) == 0) return nullptr;
  // A refused request (a pixmap too large for the server) must not end the program: it is
  // caught, and the caller paints the picture its own way.
  gdk_x11_display_error_trap_push(display);
  const Pixmap pixmap = XCreatePixmap(xdisplay, RootWindow(xdisplay, DefaultScreen(xdisplay)),
                                      static_cast<unsigned>(width), static_cast<unsigned>(height),
                                      static_cast<unsigned>(depth));
  // Made for the pixmap rather than the root window, since a GC works only with drawables of its
  // own depth.
  GC gc = XCreateGC(xdisplay, pixmap, 0, nullptr);
  XPutImage(xdisplay, pixmap, gc, &picture, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XFreeGC(xdisplay, gc);
  // Popping waits for the server, so an error from any request since the push is seen here.
  if (gdk_x11_display_error_trap_pop(display) != 0) {
    // The pixmap may never have been created, and freeing it would then raise an error of its own;
    // the second trap swallows that.
    gdk_x11_display_error_trap_push(display);
    XFreePixmap(xdisplay, pixmap);
    gdk_x11_display_error_trap_pop_ignored(display);
    return nullptr;
  }
  return uploadedSurface(display, static_cast<std::uint32_t>(pixmap), width, height, depth == 32);
#else
  (void)onDisplay;
  (void)image;
  return nullptr;
#endif
}

// Pixmap ids hold for the whole server, so the toolkit's connection can paint and free what the
// upload connection made. alpha must match the pixmap's depth: true for 32, false for 24.
cairo_surface_t* uploadedSurface(GdkDisplay* display, std::uint32_t pixmap, int width, int height,
                                 bool alpha) {
#ifdef GDK_WINDOWING_X11
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display) || pixmap == 0) return nullptr;
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  Visual* visual = DefaultVisual(xdisplay, DefaultScreen(xdisplay));
  if (alpha) {
    GdkVisual* rgba = gdk_screen_get_rgba_visual(gdk_display_get_default_screen(display));
    if (rgba == nullptr) {
      XFreePixmap(xdisplay, pixmap);
      return nullptr;
    }
    visual = gdk_x11_visual_get_xvisual(rgba);
  }
  cairo_surface_t* surface = cairo_xlib_surface_create(xdisplay, pixmap, visual, width, height);
  // cairo does not own the drawable it is given, so this record carries the duty to free it.
  auto* owned = new OwnedPixmap{{}, pixmap};
  g_weak_ref_init(&owned->display, display);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kOwnedPixmap, owned, freeOwnedPixmap) !=
          CAIRO_STATUS_SUCCESS) {
    // Reached only when cairo did not take the record, so its destroy function will not run and
    // the pixmap is not freed twice.
    freeOwnedPixmap(owned);
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
#else
  (void)display;
  (void)pixmap;
  (void)width;
  (void)height;
  (void)alpha;
  return nullptr;
#endif
}

}  // namespace mensalo::ui
