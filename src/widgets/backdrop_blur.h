#pragma once

#include <cairomm/refptr.h>
#include <cairomm/surface.h>

#include <cairomm/context.h>

namespace mensalo {

// Blurs an ARGB32 image surface in place with a Gaussian of the given sigma in device pixels
// (three box passes per direction, which stays within a few percent of the true kernel).
void blurImageSurface(const Cairo::RefPtr<Cairo::ImageSurface>& surface, double sigma);

// A blurred copy (sigma in logical pixels) of what the context's target holds below the box
// (0, 0, width, height) in user space: the "backdrop" a layer drawn over it blurs.
Cairo::RefPtr<Cairo::ImageSurface> blurredBackdropFromTarget(
    const Cairo::RefPtr<Cairo::Context>& cr, int width, int height, double sigma = 5.0);

}  // namespace mensalo
