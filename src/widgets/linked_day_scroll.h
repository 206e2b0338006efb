#pragma once

#include <glibmm/refptr.h>
#include <sigc++/signal.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Gtk {
class Adjustment;
}  // namespace Gtk

namespace mensalo {

class DayScrollView;
class FrameWaiter;

// Links the vertical scrolling of the calendar's day columns through one shared fraction:
// scrolling a day to a fraction of its own scrollable length moves every other day to the same
// fraction of its length, so meal groups of different lengths move together. Each day has one
// scroll controller (an adjustment) under its day key, which outlives the day's column: a column
// built again opens at the shared fraction. Positions move only when more than 0.5 px off;
// nothing here rebuilds a screen.
//
// Use from a screen:
//   LinkedDayScroll linked(frames, isMounted);
//   column: linked.attach(LinkedDayScroll::dayKey(day.deliveryDate, i), *scrolledWindow);
//   each rebuild: linked.scheduleDisposeUnusedLinkedControllers(keysOfAllLoadedDays);
//   the scrollbar: a LinkedDayScrollbar over the pager's right edge, and
//   linked.signalEpochChanged() -> pager.setEndPadding(hasAnyLinkedScrollableContent() ? 10 : 0).
class LinkedDayScroll {
 public:
  using Controller = Glib::RefPtr<Gtk::Adjustment>;

  // Where a controller stands, when it is attached to a laid-out view whose extents are known.
  struct Position {
    double minScrollExtent = 0;
    double maxScrollExtent = 0;
    double pixels = 0;
  };

  LinkedDayScroll(FrameWaiter& frames, std::function<bool()> isMounted);
  ~LinkedDayScroll();
  LinkedDayScroll(const LinkedDayScroll&) = delete;
  LinkedDayScroll& operator=(const LinkedDayScroll&) = delete;

  // The day key of page i: the delivery date text as received ("index" without one), "#", i.
  static std::string dayKey(const std::optional<std::string>& deliveryDate, int index);
  // The widget name of a day's scroll view.
  static std::string scrollViewName(const std::string& dayKey);

  bool isSyncingLinkedScroll = false;
  // The largest maximum scroll extent seen among the days.
  double linkedMaxScrollExtentSeen = 0;
  // The day keys of the last build.
  std::set<std::string> activeLinkedKeys;

  // The shared fraction, 0 to 1; the signal tells every change.
  double linkedScrollFraction() const { return fraction_; }
  sigc::signal<void(double)>& signalFractionChanged() { return fractionChanged_; }
  // Counts changes of the set of controllers and of the largest extent: the scrollbar and the
  // pager's end padding follow it.
  int linkedScrollEpoch() const { return epoch_; }
  sigc::signal<void(int)>& signalEpochChanged() { return epochChanged_; }

  Controller getLinkedScrollController(const std::string& dayKey);
  // Puts the day's scroll view on the day's controller (the linked scrollbar stands in for one of
  // its own) and counts it as the controller's client while it exists.
  Controller attach(const std::string& dayKey, DayScrollView& view);
  // Counts a client of the day's controller for as long as the returned handle lives.
  std::shared_ptr<void> holdClient(const std::string& dayKey);
  bool hasClient(const Controller& controller) const;
  std::vector<std::string> keys() const;

  // The scrollbar's callback.
  void applyLinkedFraction(double fraction);
  void syncControllerToLinkedFraction(const Controller& controller);
  void updateLinkedMaxExtentFromController(const Controller& controller);
  void recomputeLinkedMaxScrollExtentSeen();
  std::optional<Position> resolveLinkedScrollPosition(const Controller& controller) const;
  bool hasScrollableContent(const Controller& controller) const;
  bool hasAnyLinkedScrollableContent() const;
  // The controller with the largest extent, when that extent is above 0.5 px.
  Controller findReferenceScrollController() const;
  // The controller of the current day when a view uses it.
  Controller activeDayScrollController(const std::vector<std::string>& dayKeys, int dayIndex) const;
  // What the scrollbar follows: the current day when it can scroll, else the reference.
  Controller scrollbarController(const std::vector<std::string>& dayKeys, int dayIndex) const;
  // After the next frame, drops the controllers of keys no longer loaded that no view uses.
  void scheduleDisposeUnusedLinkedControllers(const std::vector<std::string>& dayKeys);

  std::weak_ptr<void> lifetime() const { return life_; }

 private:
  struct Entry;
  Entry* entryOf(const Controller& controller) const;
  void onOffsetChanged(const std::string& dayKey);
  void onExtentsChanged(const std::string& dayKey);
  void setFraction(double fraction);
  void bumpEpoch();
  // Moves the controller to its target for the fraction when more than 0.5 px away.
  void jumpToFraction(Entry& entry, double fraction);

  FrameWaiter& frames_;
  std::function<bool()> isMounted_;
  std::map<std::string, std::shared_ptr<Entry>> linkedScrollControllers_;
  double fraction_ = 0;
  int epoch_ = 0;
  sigc::signal<void(double)> fractionChanged_;
  sigc::signal<void(int)> epochChanged_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace mensalo
