#pragma once

#include <glibmm/refptr.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <string>

#include "src/models/cart.h"

namespace Gtk {
class Button;
class GestureDrag;
}  // namespace Gtk

namespace mensalo {

class DishRichText;

// One cart entry: its delivery date with the kind of entry, the amount and the dish text, and the
// delete button. Dragging it from its end towards its start uncovers the delete mark; let go far
// enough, it asks to be removed.
class CartEntryCard : public Gtk::EventBox {
 public:
  // How far (of the card's width) a drag must go to remove the entry.
  static constexpr double kDismissFraction = 0.4;

  struct Actions {
    std::function<void()> onDelete;
    std::function<void()> onSwiped;
  };

  // `languageCode` is the language of the dates.
  CartEntryCard(const CartEntry& entry, const std::string& languageCode, Actions actions);
  ~CartEntryCard() override;

  // "<amount> x", whole amounts without decimals; none for a cancellation.
  static std::optional<std::string> amountText(const CartEntry& entry);
  // The long date and the weekday of the Berlin calendar day of a delivery instant.
  static std::pair<std::string, std::string> dateTexts(std::int64_t deliveryMs,
                                                       const std::string& languageCode);

  Gtk::Button& deleteButton() { return *delete_; }
  double dragOffset() const { return offset_; }
  // What a drag does, in card pixels towards the start (tests drive it without a pointer).
  void dragBy(double dx);
  void endDrag();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void restyle();

  Actions actions_;
  Gtk::Widget* content_ = nullptr;
  Gtk::Button* delete_ = nullptr;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  double offset_ = 0;
  bool dismissed_ = false;
  std::vector<std::function<void()>> restylers_;
  sigc::connection themeChanged_;
};

}  // namespace mensalo
