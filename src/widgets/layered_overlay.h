#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/overlay.h>

namespace mensalo {

// An overlay whose shown modal layers (a11y::markModalLayer) hide what lies beneath them from
// assistive technology, as a page covered by an opaque surface is hidden from the eye.
class LayeredOverlay : public Glib::ExtraClassInit, public Gtk::Overlay {
 public:
  LayeredOverlay();
};

// Layers as wide as the overlay (horizontally filling) are measured at its width, not at their
// natural one, and placed as the toolkit places them.
void placeLayersAtTheOverlaysWidth(Gtk::Overlay& overlay);

}  // namespace mensalo
