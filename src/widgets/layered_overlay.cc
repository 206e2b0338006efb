#include "src/widgets/layered_overlay.h"

#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "src/widgets/accessibility.h"

namespace mensalo {
namespace {
void layeredClassInit(void* widgetClass, void*) {
  a11y::useLayeredOverlayAccessible(widgetClass);
}
}  // namespace

LayeredOverlay::LayeredOverlay()
    : Glib::ObjectBase("MensaloLayeredOverlay"), Glib::ExtraClassInit(&layeredClassInit) {
  placeLayersAtTheOverlaysWidth(*this);
}

void placeLayersAtTheOverlaysWidth(Gtk::Overlay& overlay) {
  // The toolkit places a layer by its natural size: a measurement of its whole content at a width
  // it is never laid out at, made as the overlay is realized (before it has a size) and at each
  // allocation. A layer as wide as the overlay is measured at that width, which its allocation
  // lays it out at; the rest follows the toolkit's rules.
  overlay.signal_get_child_position().connect(
      [&overlay](Gtk::Widget* layer, Gdk::Rectangle& position) {
        if (layer == nullptr || layer->get_halign() != Gtk::ALIGN_FILL) return false;
        // A scrolled main child has the toolkit place layers within its view.
        if (dynamic_cast<const Gtk::ScrolledWindow*>(overlay.get_child()) != nullptr) return false;
        const int areaWidth = overlay.get_allocated_width();
        const int areaHeight = overlay.get_allocated_height();
        // Realized before its first allocation (the toolkit's unset allocation, 1 x 1 at -1, -1):
        // the layer's window is placed again then.
        const Gtk::Allocation own = overlay.get_allocation();
        if (own.get_x() == -1 && own.get_y() == -1 && areaWidth <= 1 && areaHeight <= 1) {
          position = Gdk::Rectangle(0, 0, areaWidth, areaHeight);
          return true;
        }
        int minWidth = 0, naturalWidth = 0;
        layer->get_preferred_width(minWidth, naturalWidth);
        const int width = std::max(minWidth, areaWidth);
        int minHeight = 0, naturalHeight = 0;
        layer->get_preferred_height_for_width(width, minHeight, naturalHeight);
        int height = std::max(minHeight, std::min(areaHeight, naturalHeight));
        int y = 0;
        switch (layer->get_valign()) {
          case Gtk::ALIGN_FILL:
            height = std::max(height, areaHeight);
            break;
          case Gtk::ALIGN_CENTER:
            y = areaHeight / 2 - height / 2;
            break;
          case Gtk::ALIGN_END:
            y = areaHeight - height;
            break;
          default:
            break;
        }
        position = Gdk::Rectangle(0, y, width, height);
        return true;
      },
      false);
}

}  // namespace mensalo
