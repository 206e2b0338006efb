/*
 * Finds the calendar service above a widget and turns its two change streams into one callback
 * that fires when the count differs. The constructor tries to attach at once and again on each
 * hierarchy change, since the owner is often built before it has a parent.
 */
#include "src/widgets/cart_count_watch.h"

#include <gtkmm/widget.h>

#include "src/provider/service_provider.h"
#include "src/services/calendar_service.h"

namespace mensalo {

CartCountWatch::CartCountWatch(Gtk::Widget& owner, std::function<void(std::int64_t, bool)> onCount)
    : owner_(owner), onCount_(std::move(onCount)) {
  hierarchy_ = owner_.signal_hierarchy_changed().connect([this](Gtk::Widget*) { attach(); });
  attach();
}

CartCountWatch::~CartCountWatch() {
  hierarchy_.disconnect();
}

std::int64_t CartCountWatch::countOf(const CalendarService& service) {
  if (!service.cart() || !service.cart()->entries) return 0;
  return static_cast<std::int64_t>(service.cart()->entries->size());
}

void CartCountWatch::attach() {
  // The first service found is kept, so later moves of the widget neither subscribe twice nor
  // report a second initial count.
  if (service_ != nullptr) return;
  ServiceProvider* provider = ServiceProvider::maybeOf(owner_);
  if (provider == nullptr) return;
  service_ = provider->calendarService ? provider->calendarService : &CalendarService::instance();
  count_ = countOf(*service_);
  // Both streams: a cart change shows at once, not only with the next food days.
  foodDays_ = service_->onFoodDaysChange().listen(
      [this](const CalendarService::FoodDayList&) { recount(); });
  cart_ = service_->onCartChange().listen([this](const Cart&) { recount(); });
  if (onCount_) onCount_(count_, true);
}

void CartCountWatch::recount() {
  const std::int64_t next = countOf(*service_);
  // A change of the food days often leaves the cart's size as it was.
  if (next == count_) return;
  count_ = next;
  if (onCount_) onCount_(next, false);
}

}  // namespace mensalo
