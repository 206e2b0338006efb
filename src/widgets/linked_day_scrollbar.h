#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "src/widgets/linked_day_scroll.h"

namespace mensalo {

class PinnedScrollbarOverlay;

// The strip along the right edge of the day pager that holds the linked days' scrollbar: its
// thumb stands at the shared fraction and, dragged, sets it for every day; its step buttons
// scroll the day it follows, and the linking carries the move to the others. The scrollbar is
// built anew when the set of days or the largest extent changes, and on refresh().
class LinkedDayScrollbar : public Gtk::Box {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kBottomInset = 5;
  // Room the pager keeps free at its end while any day can scroll.
  static constexpr int kPagerEndPadding = 10;

  // chooseController answers the controller to follow now (usually
  // LinkedDayScroll::scrollbarController with the loaded days and the current day's index).
  LinkedDayScrollbar(LinkedDayScroll& linked,
                     std::function<LinkedDayScroll::Controller()> chooseController);
  ~LinkedDayScrollbar() override;

  // Follows the controller chosen now (after a change of the current day, say).
  void refresh();
  // The same, once the present event is handled: a change counted while the scrollbar's own
  // drag or step button runs must not destroy the scrollbar under its handler.
  void scheduleRefresh();
  // The scrollbar shown; null while no day can scroll.
  PinnedScrollbarOverlay* scrollbar() const { return overlay_; }

 private:
  LinkedDayScroll& linked_;
  std::weak_ptr<void> linkedLife_;
  std::function<LinkedDayScroll::Controller()> chooseController_;
  PinnedScrollbarOverlay* overlay_ = nullptr;
  sigc::connection epoch_;
  sigc::connection fraction_;
  sigc::connection pendingRefresh_;
};

}  // namespace mensalo
