#include "src/widgets/layered_overlay.h"

#include "src/widgets/accessibility.h"

namespace mensalo {
namespace {
void layeredClassInit(void* widgetClass, void*) {
  a11y::useLayeredOverlayAccessible(widgetClass);
}
}  // namespace

LayeredOverlay::LayeredOverlay()
    : Glib::ObjectBase("MensaloLayeredOverlay"), Glib::ExtraClassInit(&layeredClassInit) {}

}  // namespace mensalo
