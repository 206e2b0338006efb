#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "mensalo/async/future.h"
#include "mensalo/ui/curves.h"

namespace mensalo {

// What the calendar's controllers know of a day pager: a horizontal row of pages, one per loaded
// day, of which `daysPerPage()` stand side by side. Page p is the index of the leftmost visible
// day; the position is fractional while the row moves. `DayPager` is the widget; tests drive the
// controllers with a fake.
class DayPagerPort {
 public:
  DayPagerPort() = default;
  virtual ~DayPagerPort() = default;
  DayPagerPort(const DayPagerPort&) = delete;
  DayPagerPort& operator=(const DayPagerPort&) = delete;

  // Laid out on screen: the position and the extents below are known.
  virtual bool hasClient() const = 0;
  // The position in pages; none while unknown.
  virtual std::optional<double> page() const = 0;
  // The position in pixels, with its bounds; the width of the visible row; the share of that
  // width one page takes (1 / days per page).
  virtual double pixels() const = 0;
  virtual double minScrollExtent() const = 0;
  virtual double maxScrollExtent() const = 0;
  virtual double viewportExtent() const = 0;
  virtual double viewportFraction() const = 0;
  // A drag, a fling or an animation is moving the row.
  virtual bool isScrolling() const = 0;

  // Shows n days side by side and stands on initialPage, as a pager built anew.
  virtual void setDaysPerPage(int daysPerPage, int initialPage) = 0;
  // Moves at once (clamped to the pages there are). Throws std::logic_error without a client.
  virtual void jumpToPage(int page) = 0;
  virtual void jumpToPixels(double pixels) = 0;
  // Moves over the duration on the frame clock; completes when the move has ended, also when a
  // drag or a jump cut it short. Fails without a client.
  virtual Future<void> animateToPage(int page, int durationMs, ui::Curve curve) = 0;

  // Whether this pager still exists, for work that waits across frames.
  std::weak_ptr<void> lifetime() const { return life_; }

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// A pager handed to work that waits: after each wait it answers null once the pager is gone.
class DayPagerRef {
 public:
  DayPagerRef() = default;
  DayPagerRef(DayPagerPort* pager)  // NOLINT: a pager is its own reference
      : pager_(pager), life_(pager != nullptr ? pager->lifetime() : std::weak_ptr<void>()) {}

  DayPagerPort* get() const { return life_.expired() ? nullptr : pager_; }
  // Present and laid out.
  bool hasClient() const {
    DayPagerPort* p = get();
    return p != nullptr && p->hasClient();
  }

 private:
  DayPagerPort* pager_ = nullptr;
  std::weak_ptr<void> life_;
};

// Waits for frames of the window without asking for any (`afterNextFrame`), or asks for one and
// waits for its end (`endOfFrame`). A check that waits for the next frame thus costs nothing
// while nothing on screen changes.
class FrameWaiter {
 public:
  virtual ~FrameWaiter() = default;
  // Runs fn after the next frame that the window paints for any reason; requests none.
  virtual void afterNextFrame(std::function<void()> fn) = 0;
  // Requests a frame and completes after it has been painted.
  virtual Future<void> endOfFrame() = 0;
};

}  // namespace mensalo
