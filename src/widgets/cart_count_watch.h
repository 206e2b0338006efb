#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <functional>

#include "mensalo/async/broadcast.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

class CalendarService;

// Follows the number of entries of the meal planner's cart for a widget: from the moment the
// widget first sits below a service provider, it recounts on every change of the cart and of the
// food days, and calls back when the number changed. The subscriptions end with the watch.
class CartCountWatch {
 public:
  // `onCount` gets the first count when the watch attaches (initial true), then each new count.
  CartCountWatch(Gtk::Widget& owner, std::function<void(std::int64_t count, bool initial)> onCount);
  ~CartCountWatch();
  CartCountWatch(const CartCountWatch&) = delete;
  CartCountWatch& operator=(const CartCountWatch&) = delete;

  bool attached() const { return service_ != nullptr; }
  std::int64_t count() const { return count_; }
  CalendarService* service() const { return service_; }
  // The entries of the service's cart now; 0 without a cart or an entry list.
  static std::int64_t countOf(const CalendarService& service);

 private:
  void attach();
  void recount();

  Gtk::Widget& owner_;
  std::function<void(std::int64_t, bool)> onCount_;
  CalendarService* service_ = nullptr;
  std::int64_t count_ = 0;
  Subscription foodDays_;
  Subscription cart_;
  sigc::connection hierarchy_;
};

}  // namespace mensalo
