#pragma once

#include <sigc++/connection.h>

#include <functional>
#include <memory>
#include <vector>

#include "src/widgets/day_pager_port.h"

typedef struct _GdkFrameClock GdkFrameClock;

namespace Gtk {
class Widget;
}

namespace mensalo {

// Frames of the window that holds a widget. Callbacks wait for the frame clock's "after-paint";
// while the widget is not realized they wait for it to be. Requests a frame only in endOfFrame.
class WidgetFrameWaiter final : public FrameWaiter {
 public:
  explicit WidgetFrameWaiter(Gtk::Widget& widget);
  ~WidgetFrameWaiter() override;
  WidgetFrameWaiter(const WidgetFrameWaiter&) = delete;
  WidgetFrameWaiter& operator=(const WidgetFrameWaiter&) = delete;

  void afterNextFrame(std::function<void()> fn) override;
  Future<void> endOfFrame() override;

  // Callbacks waiting for a frame.
  std::size_t waiting() const { return waiting_.size() + frameEnds_.size(); }

 private:
  void follow();
  void unfollow();
  void runWaiting();

  Gtk::Widget& widget_;
  std::vector<std::function<void()>> waiting_;
  std::vector<Promise<void>> frameEnds_;
  GdkFrameClock* clock_ = nullptr;
  unsigned long afterPaint_ = 0;
  sigc::connection realize_;
  sigc::connection unrealize_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
