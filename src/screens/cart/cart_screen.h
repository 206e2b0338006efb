#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/cart.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk

namespace mensalo {

class CalendarService;
class CartEntryCard;
class ContentScreen;

// The cart: its entries (orders, changes, cancellations) with their dates and dishes, and the bar
// that orders or empties it. Follows the meal planner's cart while it is shown.
class CartScreen : public Screen {
 public:
  CartScreen();
  ~CartScreen() override;

  // What is shown now: the empty text alone, or the entries in the cart's order.
  bool showsEmpty() const { return showsEmpty_; }
  std::vector<std::string> shownDishIds() const;
  CartEntryCard* cardFor(const std::string& dishId) const;
  Gtk::Button* orderButton() const { return orderButton_; }
  Gtk::Button* clearButton() const { return clearButton_; }
  // Completes with the last removal started by a swipe (tests wait for it).
  const Future<bool>& lastRemoval() const { return lastRemoval_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  // A swiped entry is hidden while its removal runs, and after the backend took it until the next
  // cart event shows the cart without it.
  enum class Removal { running, taken };

  // `anew`: every card built again (another theme), else only those whose entry changed.
  void rebuild(bool anew = false);
  void removeSwiped(const std::string& dishId);
  std::string dateLanguage();
  void restyle();

  CalendarService* service_ = nullptr;
  Subscription cartSubscription_;
  std::map<std::string, Removal> removals_;
  Future<bool> lastRemoval_ = Future<bool>::ready(false);
  bool showsEmpty_ = true;
  Gtk::Label* empty_ = nullptr;
  ContentScreen* content_ = nullptr;
  Gtk::Label* hint_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::Box* bar_ = nullptr;
  Gtk::Button* orderButton_ = nullptr;
  Gtk::Button* clearButton_ = nullptr;
  // By dish id: the card and what it shows.
  std::map<std::string, std::pair<CartEntryCard*, std::string>> cards_;
  sigc::connection themeChanged_;
};

}  // namespace mensalo
