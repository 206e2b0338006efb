#pragma once

#include <cstdint>
#include <functional>

#include "mensalo/async/scheduler.h"
#include "src/widgets/widget_frame_waiter.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

// Hands the heap's free pages back to the system once the window has drawn no frame for a while.
// Building a page frees as much as it keeps (the replies it read, the page it replaced, pictures
// of the window a dialog blurred), and the allocator keeps what was freed resident for the
// process unless told otherwise: after a sign-in and one calendar page that was a third of the
// heap. The display server's transfer pool goes too (`releaseDisplayTransferPool`).
class IdleMemoryRelease {
 public:
  static constexpr std::int64_t kQuietMs = 2000;

  // `release` defaults to the allocator's own trim and the transfer pool's release.
  explicit IdleMemoryRelease(Gtk::Widget& widget, std::function<void()> release = {});
  IdleMemoryRelease(const IdleMemoryRelease&) = delete;
  IdleMemoryRelease& operator=(const IdleMemoryRelease&) = delete;

 private:
  void awaitFrame();

  std::function<void()> release_;
  WidgetFrameWaiter frames_;
  Timer quiet_;
};

}  // namespace mensalo
