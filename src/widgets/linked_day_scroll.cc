/*
 * Keeps one adjustment per day key and moves them all to a shared fraction of their own scroll
 * lengths. A scroll of one day, or a call from the scrollbar, sets the fraction and then jumps the
 * other days, while a flag keeps those jumps from counting as new scrolls. New extents work the
 * other way: the day is put back on the shared fraction. Work that needs a later layout waits for
 * the next frame and is dropped if this object is gone or the screen is unmounted. The epoch tells
 * listeners when the controllers or the largest extent changed.
 */
#include "src/widgets/linked_day_scroll.h"

#include <gtkmm/adjustment.h>

#include <algorithm>
#include <cmath>

#include "src/widgets/day_pager_port.h"
#include "src/widgets/day_scroll_view.h"

namespace mensalo {
namespace {

constexpr double kPixelTolerance = 0.5;
// Smaller changes of the fraction are not stored or signalled.
constexpr double kFractionTolerance = 0.0005;

// Sets the flag for its lifetime: the linking's own jumps fire listeners that must stand aside,
// and a failure inside never leaves the flag set.
class SyncGuard {
 public:
  explicit SyncGuard(bool& flag) : flag_(flag) { flag_ = true; }
  // Resets to false, not to the earlier value, so guards must not nest; callers return first when
  // the flag is already set.
  ~SyncGuard() { flag_ = false; }
  SyncGuard(const SyncGuard&) = delete;
  SyncGuard& operator=(const SyncGuard&) = delete;

 private:
  bool& flag_;
};

// A fraction of 0.25 over an extent of 400 gives 100. The upper bound is raised to at least the
// lower one, because std::clamp needs its bounds in order.
double targetFor(const LinkedDayScroll::Position& p, double fraction) {
  double target = p.maxScrollExtent > 0 ? p.maxScrollExtent * fraction : 0;
  return std::clamp(target, p.minScrollExtent, std::max(p.minScrollExtent, p.maxScrollExtent));
}

}  // namespace

// One day's adjustment with its signal connections and the number of views or handles using it.
struct LinkedDayScroll::Entry {
  Controller adjustment;
  int clients = 0;
  sigc::connection valueChanged;
  sigc::connection changed;
  // A view or caller can keep the adjustment alive longer than its entry, so the handlers, which
  // hold a raw pointer to the linking, are cut here.
  ~Entry() {
    valueChanged.disconnect();
    changed.disconnect();
  }
};

LinkedDayScroll::LinkedDayScroll(FrameWaiter& frames, std::function<bool()> isMounted)
    : frames_(frames), isMounted_(std::move(isMounted)) {}

LinkedDayScroll::~LinkedDayScroll() = default;

// The index keeps pages apart that share a date or have none: without a date, page 2 becomes
// "index#2".
std::string LinkedDayScroll::dayKey(const std::optional<std::string>& deliveryDate, int index) {
  return deliveryDate.value_or("index") + "#" + std::to_string(index);
}

std::string LinkedDayScroll::scrollViewName(const std::string& dayKey) {
  return "calendar_scroll_" + dayKey;
}

std::vector<std::string> LinkedDayScroll::keys() const {
  std::vector<std::string> all;
  for (const auto& [key, entry] : linkedScrollControllers_)
    all.push_back(key);
  return all;
}

// Searches by identity of the adjustment. One that is not in the map, such as a dropped
// controller, yields null and so counts as having no client.
LinkedDayScroll::Entry* LinkedDayScroll::entryOf(const Controller& controller) const {
  if (!controller) return nullptr;
  for (const auto& [key, entry] : linkedScrollControllers_) {
    if (entry->adjustment == controller) return entry.get();
  }
  return nullptr;
}

// Returns the day's existing adjustment or creates one with all values at zero, which resolves to
// no position until a view gives it extents.
LinkedDayScroll::Controller LinkedDayScroll::getLinkedScrollController(const std::string& dayKey) {
  auto it = linkedScrollControllers_.find(dayKey);
  if (it != linkedScrollControllers_.end()) return it->second->adjustment;
  auto entry = std::make_shared<Entry>();
  entry->adjustment = Gtk::Adjustment::create(0, 0, 0);
  entry->valueChanged = entry->adjustment->signal_value_changed().connect(
      [this, dayKey]() { onOffsetChanged(dayKey); });
  entry->changed =
      entry->adjustment->signal_changed().connect([this, dayKey]() { onExtentsChanged(dayKey); });
  linkedScrollControllers_[dayKey] = entry;
  Controller controller = entry->adjustment;
  // The frame callback can outlive this object; the expired weak pointer tells it so before any
  // member is touched.
  std::weak_ptr<int> life = life_;
  frames_.afterNextFrame([this, life, controller]() {
    if (life.expired() || !isMounted_()) return;
    updateLinkedMaxExtentFromController(controller);
    bumpEpoch();
  });
  return controller;
}

std::shared_ptr<void> LinkedDayScroll::holdClient(const std::string& dayKey) {
  getLinkedScrollController(dayKey);
  std::shared_ptr<Entry> entry = linkedScrollControllers_[dayKey];
  ++entry->clients;
  // Weak, so a handle that outlives the dropped entry does nothing. The returned pointer is null,
  // and its deleter still runs when the last copy goes.
  std::weak_ptr<Entry> weak = entry;
  return std::shared_ptr<void>(nullptr, [weak](void*) {
    if (auto held = weak.lock()) --held->clients;
  });
}

LinkedDayScroll::Controller LinkedDayScroll::attach(const std::string& dayKey,
                                                    DayScrollView& view) {
  // The client handle is stored as data on the view, so GObject releases it when the view is
  // finalized, or when a later attach replaces it.
  Controller controller = getLinkedScrollController(dayKey);
  view.set_vadjustment(controller);
  view.set_name(scrollViewName(dayKey));
  // The view is a client for as long as it exists.
  g_object_set_data_full(G_OBJECT(view.gobj()), "mensalo-linked-day-client",
                         new std::shared_ptr<void>(holdClient(dayKey)),
                         [](gpointer data) { delete static_cast<std::shared_ptr<void>*>(data); });
  std::weak_ptr<int> life = life_;
  frames_.afterNextFrame([this, life, controller]() {
    if (life.expired() || !isMounted_()) return;
    // The view is moved to the shared fraction first; its extent then counts towards the largest
    // one.
    syncControllerToLinkedFraction(controller);
    updateLinkedMaxExtentFromController(controller);
  });
  return controller;
}

bool LinkedDayScroll::hasClient(const Controller& controller) const {
  Entry* entry = entryOf(controller);
  return entry != nullptr && entry->clients > 0;
}

// Gives a position only for an adjustment in the map with at least one client and usable extents.
// Callers take an empty result as a reason to leave that day alone.
std::optional<LinkedDayScroll::Position> LinkedDayScroll::resolveLinkedScrollPosition(
    const Controller& controller) const {
  Entry* entry = entryOf(controller);
  if (entry == nullptr || entry->clients <= 0) return std::nullopt;
  const double lower = controller->get_lower(), upper = controller->get_upper();
  const double page = controller->get_page_size(), value = controller->get_value();
  // A view not laid out yet leaves its adjustment at zeros; values that are not finite are
  // unknown too.
  if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(page) ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  if (!(upper > 0 || page > 0)) return std::nullopt;
  Position p;
  p.minScrollExtent = lower;
  // Content of 1000 in a page of 400 scrolls at most to 600; content shorter than the page ends at
  // the lower bound.
  p.maxScrollExtent = std::max(lower, upper - page);
  p.pixels = value;
  return p;
}

void LinkedDayScroll::setFraction(double fraction) {
  fraction_ = fraction;
  fractionChanged_.emit(fraction_);
}

void LinkedDayScroll::bumpEpoch() {
  ++epoch_;
  epochChanged_.emit(epoch_);
}

void LinkedDayScroll::jumpToFraction(Entry& entry, double fraction) {
  auto p = resolveLinkedScrollPosition(entry.adjustment);
  if (!p) return;
  const double target = targetFor(*p, fraction);
  if (std::abs(p->pixels - target) > kPixelTolerance) entry.adjustment->set_value(target);
}

// Handles a day's own scroll: 300 of 600 makes the fraction 0.5, and a day with an extent of 200
// then moves to 100.
void LinkedDayScroll::onOffsetChanged(const std::string& dayKey) {
  if (isSyncingLinkedScroll) return;
  auto it = linkedScrollControllers_.find(dayKey);
  if (it == linkedScrollControllers_.end()) return;
  std::shared_ptr<Entry> scrolled = it->second;
  auto p = resolveLinkedScrollPosition(scrolled->adjustment);
  if (!p) return;
  // A scroll can only raise the largest extent; lowering it is left to the recomputation over all
  // days.
  if (p->maxScrollExtent > linkedMaxScrollExtentSeen + kPixelTolerance) {
    linkedMaxScrollExtentSeen = p->maxScrollExtent;
    bumpEpoch();
  }
  const double f =
      p->maxScrollExtent > 0 ? std::clamp(p->pixels / p->maxScrollExtent, 0.0, 1.0) : 0.0;
  // Emitted before the guard is set, so listeners of the fraction run while the flag is still
  // clear.
  if (std::abs(f - fraction_) > kFractionTolerance) setFraction(f);
  SyncGuard guard(isSyncingLinkedScroll);
  // A copy: a listener may add or drop controllers.
  auto entries = linkedScrollControllers_;
  for (auto& [key, entry] : entries) {
    if (entry != scrolled) jumpToFraction(*entry, f);
  }
}

// When a day at fraction 0.5 shrinks from an extent of 600 to 400, it moves to 200 and the
// fraction stays as it is.
void LinkedDayScroll::onExtentsChanged(const std::string& dayKey) {
  auto it = linkedScrollControllers_.find(dayKey);
  if (it == linkedScrollControllers_.end()) return;
  Controller controller = it->second->adjustment;
  // A view that was laid out anew (built again, resized, a group folded) keeps the shared
  // fraction: its new extents never count as a scroll of its own.
  syncControllerToLinkedFraction(controller);
  updateLinkedMaxExtentFromController(controller);
}

void LinkedDayScroll::applyLinkedFraction(double fraction) {
  // std::clamp would let a NaN through, and it would then spread to the days' positions.
  if (!std::isfinite(fraction)) return;
  const double f = std::clamp(fraction, 0.0, 1.0);
  if (std::abs(f - fraction_) > kFractionTolerance) setFraction(f);
  // During a running sync the fraction is still stored and signalled; only the jumps are skipped.
  if (isSyncingLinkedScroll) return;
  SyncGuard guard(isSyncingLinkedScroll);
  // The copy keeps the entries alive and the iteration valid if a listener changes the map during
  // a jump.
  auto entries = linkedScrollControllers_;
  for (auto& [key, entry] : entries)
    jumpToFraction(*entry, f);
}

void LinkedDayScroll::syncControllerToLinkedFraction(const Controller& controller) {
  if (isSyncingLinkedScroll) return;
  Entry* entry = entryOf(controller);
  if (entry == nullptr) return;
  auto p = resolveLinkedScrollPosition(controller);
  if (!p) return;
  const double target = targetFor(*p, fraction_);
  if (std::abs(p->pixels - target) <= kPixelTolerance) return;
  // The guard keeps this correction from reaching onOffsetChanged as a scroll by the user.
  SyncGuard guard(isSyncingLinkedScroll);
  controller->set_value(target);
}

void LinkedDayScroll::updateLinkedMaxExtentFromController(const Controller& controller) {
  if (resolveLinkedScrollPosition(controller)) recomputeLinkedMaxScrollExtentSeen();
}

// Takes the maximum over the days whose position is known, so it can also fall: once a day of 600
// is gone, a remaining 250 becomes the maximum.
void LinkedDayScroll::recomputeLinkedMaxScrollExtentSeen() {
  double m = 0;
  for (const auto& [key, entry] : linkedScrollControllers_) {
    if (auto p = resolveLinkedScrollPosition(entry->adjustment))
      m = std::max(m, p->maxScrollExtent);
  }
  if (std::abs(m - linkedMaxScrollExtentSeen) <= kPixelTolerance) return;
  linkedMaxScrollExtentSeen = m;
  bumpEpoch();
}

bool LinkedDayScroll::hasScrollableContent(const Controller& controller) const {
  if (!controller) return false;
  auto p = resolveLinkedScrollPosition(controller);
  return p && p->maxScrollExtent > kPixelTolerance;
}

bool LinkedDayScroll::hasAnyLinkedScrollableContent() const {
  // The stored maximum answers at once; the loop finds days whose extent has not been recorded
  // yet.
  if (linkedMaxScrollExtentSeen > kPixelTolerance) return true;
  for (const auto& [key, entry] : linkedScrollControllers_) {
    if (hasScrollableContent(entry->adjustment)) return true;
  }
  return false;
}

LinkedDayScroll::Controller LinkedDayScroll::findReferenceScrollController() const {
  Controller best;
  double bestMax = 0;
  for (const auto& [key, entry] : linkedScrollControllers_) {
    auto p = resolveLinkedScrollPosition(entry->adjustment);
    if (!p) continue;
    // The first known day is taken even with an extent of 0; on a tie the earlier key stays. The
    // final check rejects a best day that cannot scroll.
    if (!best || p->maxScrollExtent > bestMax) {
      best = entry->adjustment;
      bestMax = p->maxScrollExtent;
    }
  }
  return best && bestMax > kPixelTolerance ? best : Controller();
}

LinkedDayScroll::Controller LinkedDayScroll::activeDayScrollController(
    const std::vector<std::string>& dayKeys, int dayIndex) const {
  if (dayKeys.empty()) return {};
  // An index outside the list falls to the nearest day: with three keys, 7 becomes 2 and -1
  // becomes 0.
  const int i = std::clamp(dayIndex, 0, static_cast<int>(dayKeys.size()) - 1);
  auto it = linkedScrollControllers_.find(dayKeys[static_cast<std::size_t>(i)]);
  if (it == linkedScrollControllers_.end() || it->second->clients <= 0) return {};
  return it->second->adjustment;
}

LinkedDayScroll::Controller LinkedDayScroll::scrollbarController(
    const std::vector<std::string>& dayKeys, int dayIndex) const {
  Controller active = activeDayScrollController(dayKeys, dayIndex);
  return hasScrollableContent(active) ? active : findReferenceScrollController();
}

void LinkedDayScroll::scheduleDisposeUnusedLinkedControllers(
    const std::vector<std::string>& dayKeys) {
  std::set<std::string> keys(dayKeys.begin(), dayKeys.end());
  // The same set of keys schedules nothing, so repeated rebuilds with unchanged days cost no frame
  // callback.
  if (keys == activeLinkedKeys) return;
  activeLinkedKeys = keys;
  std::weak_ptr<int> life = life_;
  // The keys are captured by value, so the callback works with the set of this call even if
  // activeLinkedKeys changes before it runs.
  frames_.afterNextFrame([this, life, keys]() {
    if (life.expired() || !isMounted_()) return;
    bool removed = false;
    for (auto it = linkedScrollControllers_.begin(); it != linkedScrollControllers_.end();) {
      // A controller whose view still exists stays until the view goes.
      if (!keys.count(it->first) && it->second->clients <= 0) {
        it = linkedScrollControllers_.erase(it);
        removed = true;
      } else {
        ++it;
      }
    }
    if (removed) bumpEpoch();
    // A dropped day may have held the largest extent. This can raise the epoch a second time after
    // the removal did.
    recomputeLinkedMaxScrollExtentSeen();
  });
}

}  // namespace mensalo
