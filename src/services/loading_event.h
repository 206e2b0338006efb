#pragma once

namespace mensalo {

// Which part of the meal plan is loading; all three false means a load has ended.
struct LoadingEvent {
  bool isLoadingPreviousWeek = false;
  // The week of a chosen date, or the first week.
  bool isLoadingWeek = false;
  bool isLoadingNextWeek = false;

  bool operator==(const LoadingEvent&) const = default;
};

}  // namespace mensalo
