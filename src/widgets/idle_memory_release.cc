#include "src/widgets/idle_memory_release.h"

#include <gdkmm/window.h>
#include <gtkmm/widget.h>
#include <malloc.h>

#include "src/widgets/picture_cache.h"

namespace mensalo {

IdleMemoryRelease::IdleMemoryRelease(Gtk::Widget& widget, std::function<void()> release)
    : release_(std::move(release)), frames_(widget) {
  if (!release_) {
    release_ = [&widget] {
      if (Glib::RefPtr<Gdk::Window> window = widget.get_window())
        releaseDisplayTransferPool(
            window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, 1, 1));
      malloc_trim(0);
    };
  }
  awaitFrame();
}

void IdleMemoryRelease::awaitFrame() {
  frames_.afterNextFrame([this] {
    // Every frame starts the wait anew: an animation or a page being built is not done yet.
    quiet_.start(kQuietMs, [this] { release_(); });
    awaitFrame();
  });
}

}  // namespace mensalo
