#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

#include "src/widgets/day_pager_port.h"

namespace mensalo::testing {

// Frames on demand: the test paints one with frame(). Counts the frames that were asked for.
class FakeFrames final : public FrameWaiter {
 public:
  void afterNextFrame(std::function<void()> fn) override { waiting.push_back(std::move(fn)); }
  Future<void> endOfFrame() override {
    ++requestedFrames;
    ends.emplace_back();
    return ends.back().future();
  }

  // Lays the pager out (onLayout), then completes the waits of this frame.
  void frame() {
    ++painted;
    if (onLayout) onLayout();
    auto due = std::move(waiting);
    waiting.clear();
    auto done = std::move(ends);
    ends.clear();
    for (auto& e : done)
      e.setValue();
    for (auto& fn : due)
      fn();
  }
  std::size_t pending() const { return waiting.size() + ends.size(); }

  std::function<void()> onLayout;
  std::vector<std::function<void()>> waiting;
  std::vector<Promise<void>> ends;
  int requestedFrames = 0;
  int painted = 0;
};

// A pager that moves only when told: jumps act at once, animations take `animationFrames`
// frames. Knobs make it fail or refuse to move; it records every move.
class FakeDayPager final : public DayPagerPort {
 public:
  FakeDayPager() = default;
  // Like the real pager, a pager that goes ends the moves waiting on it.
  ~FakeDayPager() override { stopAnimation(); }

  bool client = true;
  int count = 0;
  int perPage = 5;
  double width = 1000;
  double position = 0;
  // Extents that are not known yet (a row that was never laid out) read as NaN.
  bool unknownExtents = false;
  // A user drag holds the row.
  bool dragging = false;
  int animationFrames = 3;
  bool failAnimations = false;
  // Jumps that throw before the next ones work.
  int failingJumps = 0;
  // Jumps that are taken but leave the row where it is.
  bool stuck = false;

  std::vector<int> jumps;
  std::vector<int> animations;
  std::vector<int> setUps;
  std::function<void(int)> onSettled;

  int maxPage() const { return std::max(count - perPage, 0); }
  double pageExtent() const { return width / perPage; }

  bool hasClient() const override { return client; }
  std::optional<double> page() const override {
    if (!client) return std::nullopt;
    if (unknownExtents) return std::numeric_limits<double>::quiet_NaN();
    return position;
  }
  double pixels() const override {
    return unknownExtents ? std::numeric_limits<double>::quiet_NaN() : position * pageExtent();
  }
  double minScrollExtent() const override { return 0; }
  double maxScrollExtent() const override {
    return unknownExtents ? std::numeric_limits<double>::infinity() : maxPage() * pageExtent();
  }
  double viewportExtent() const override {
    return unknownExtents ? std::numeric_limits<double>::quiet_NaN() : width;
  }
  double viewportFraction() const override { return 1.0 / perPage; }
  bool isScrolling() const override { return dragging || animating_; }

  void setDaysPerPage(int daysPerPage, int initialPage) override {
    setUps.push_back(initialPage);
    perPage = daysPerPage;
    stopAnimation();
    position = std::clamp<double>(initialPage, 0, maxPage());
    lastSettled_ = static_cast<int>(std::lround(position));
  }
  void jumpToPage(int page) override {
    jumps.push_back(page);
    if (!client) throw std::logic_error("no client");
    if (failingJumps > 0) {
      --failingJumps;
      throw std::runtime_error("jump failed");
    }
    stopAnimation();
    if (!stuck) position = std::clamp<double>(page, 0, maxPage());
    settle();
  }
  void jumpToPixels(double px) override {
    if (!client) throw std::logic_error("no client");
    stopAnimation();
    if (!stuck) position = std::clamp(px / pageExtent(), 0.0, static_cast<double>(maxPage()));
    settle();
  }
  Future<void> animateToPage(int page, int, ui::Curve) override {
    animations.push_back(page);
    if (!client) return Future<void>::failedWith(std::logic_error("no client"));
    if (failAnimations) return Future<void>::failedWith(std::runtime_error("animation failed"));
    stopAnimation();
    from_ = position;
    to_ = stuck ? position : std::clamp<double>(page, 0, maxPage());
    left_ = std::max(animationFrames, 1);
    total_ = left_;
    animating_ = true;
    return done_.future();
  }

  // One frame of the running animation.
  void layout() {
    if (!animating_) return;
    --left_;
    position = from_ + (to_ - from_) * (1.0 - static_cast<double>(left_) / total_);
    if (left_ > 0) return;
    position = to_;
    stopAnimation();
    settle();
  }
  // The user drags the row to a position and lets it go there.
  void dragTo(double page) {
    stopAnimation();
    dragging = true;
    position = page;
    dragging = false;
    settle();
  }
  bool animating() const { return animating_; }

 private:
  void stopAnimation() {
    if (!animating_) return;
    animating_ = false;
    auto done = done_;
    done_ = Promise<void>();
    done.setValue();
  }
  void settle() {
    if (isScrolling()) return;
    int page = static_cast<int>(std::lround(position));
    if (page == lastSettled_) return;
    lastSettled_ = page;
    if (onSettled) onSettled(page);
  }

  bool animating_ = false;
  double from_ = 0, to_ = 0;
  int left_ = 0, total_ = 1;
  int lastSettled_ = 0;
  Promise<void> done_;
};

}  // namespace mensalo::testing
