#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <functional>
#include <string>

namespace mensalo {

// Paints a picture that is drawn once per key, size and screen scale for the process. On an X
// display every antialiased shape (a rounded box, a ring, a shadow) is rasterized anew each time
// it is drawn, and far dearer than painting pixels; a page paints the same few shapes dozens of
// times. `key` must name everything the picture depends on; `paint` draws it at (0, 0) in
// width x height.
void paintCachedPicture(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& key, int width,
                        int height, int scale, double x, double y,
                        const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint);

// The picture itself, for painting parts of it; null for an empty size.
Cairo::RefPtr<Cairo::ImageSurface> cachedPicture(
    const std::string& key, int width, int height, int scale,
    const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint);

// The pixbuf's pixels as an image in the process's memory (RGB24, or premultiplied ARGB32 where
// it has alpha); null for a pixbuf of another layout. The toolkit's own conversion makes an image
// of the display's kind, on X a block of the shared memory pool that its transfers then never
// give back while the picture lives, and fails without a display.
Cairo::RefPtr<Cairo::ImageSurface> imageOfPixbuf(const GdkPixbuf* pixbuf);

// Sets a picture of the cache (or any image) as cr's source at (x, y), as it is best painted onto
// cr's target.
void setPictureSource(const Cairo::RefPtr<Cairo::Context>& cr,
                      const Cairo::RefPtr<Cairo::ImageSurface>& picture, double x, double y);

// Fills width x height at the origin with cr's source in bands of rows: pixels that go to or come
// from the display server go through a shared memory segment as large as what is sent at once,
// which the toolkit keeps, so a window-sized picture sent whole kept one of its size.
void fillInBands(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

// Whether the surface is one of the X display server's, where pictures are best kept and
// composited.
bool onDisplayServer(const Cairo::RefPtr<Cairo::Surface>& surface);

// The toolkit sends pixels to and from the display server through a pool of shared memory that
// it lets go only when a later transfer finds every block of it free; blocks of the last
// transfers stay parked until then, so a window that sends nothing more kept the pool, a few
// megabytes of it touched, for good. This frees the parked blocks and with them the pool; for a
// moment when nothing is being drawn. Nothing for a target that is no X surface.
void releaseDisplayTransferPool(const Cairo::RefPtr<Cairo::Surface>& onDisplay);

// A copy of `image` on the display server that `target` draws to, with the image's pixel size and
// device scale, its pixels sent once (in bands); null when target is no X surface or the copy
// could not be made. Painted from there a picture is composited by the server instead of being
// sent anew at every paint.
Cairo::RefPtr<Cairo::Surface> copyToDisplayServer(const Cairo::RefPtr<Cairo::Surface>& target,
                                                  const Cairo::RefPtr<Cairo::ImageSurface>& image);

// A box whose top and bottom are drawn in the picture and whose middle is the same from row to
// row, stretched to any height without drawing it anew: the picture is `width` wide and
// 2 * cap + 1 high, its middle row fills everything between the two caps. Painted at (x, y).
void paintStretchedPicture(const Cairo::RefPtr<Cairo::Context>& cr, const std::string& key,
                           int width, int height, int cap, int scale, double x, double y,
                           const std::function<void(const Cairo::RefPtr<Cairo::Context>&)>& paint);

}  // namespace mensalo
