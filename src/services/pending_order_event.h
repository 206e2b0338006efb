#pragma once

#include <optional>
#include <set>
#include <string>

namespace mensalo {

// Which dishes and meal groups have an order operation in flight, and which of them have waited
// long enough to show a loader. Keys come from CalendarService::buildDishPendingKey and
// CalendarService::buildMealGroupPendingKey.
class PendingOrderEvent {
 public:
  PendingOrderEvent() = default;
  PendingOrderEvent(std::set<std::string> pendingDishIds, std::set<std::string> loaderDishIds,
                    std::set<std::string> pendingMealGroupIds,
                    std::set<std::string> loaderMealGroupIds)
      : pendingDishIds_(std::move(pendingDishIds)),
        loaderDishIds_(std::move(loaderDishIds)),
        pendingMealGroupIds_(std::move(pendingMealGroupIds)),
        loaderMealGroupIds_(std::move(loaderMealGroupIds)) {}

  const std::set<std::string>& pendingDishIds() const { return pendingDishIds_; }
  const std::set<std::string>& loaderDishIds() const { return loaderDishIds_; }
  const std::set<std::string>& pendingMealGroupIds() const { return pendingMealGroupIds_; }
  const std::set<std::string>& loaderMealGroupIds() const { return loaderMealGroupIds_; }

  // False for an absent key.
  bool isDishPending(const std::optional<std::string>& key) const {
    return key && pendingDishIds_.count(*key) > 0;
  }
  bool shouldShowDishLoader(const std::optional<std::string>& key) const {
    return key && loaderDishIds_.count(*key) > 0;
  }
  bool isMealGroupPending(const std::optional<std::string>& key) const {
    return key && pendingMealGroupIds_.count(*key) > 0;
  }
  bool shouldShowMealGroupLoader(const std::optional<std::string>& key) const {
    return key && loaderMealGroupIds_.count(*key) > 0;
  }

  bool operator==(const PendingOrderEvent&) const = default;

 private:
  std::set<std::string> pendingDishIds_;
  std::set<std::string> loaderDishIds_;
  std::set<std::string> pendingMealGroupIds_;
  std::set<std::string> loaderMealGroupIds_;
};

}  // namespace mensalo
