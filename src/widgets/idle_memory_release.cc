#include "src/widgets/idle_memory_release.h"

#include <malloc.h>

namespace mensalo {

IdleMemoryRelease::IdleMemoryRelease(Gtk::Widget& widget, std::function<void()> release)
    : release_(std::move(release)), frames_(widget) {
  if (!release_) release_ = [] { malloc_trim(0); };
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
