#pragma once

#include <gtkmm/button.h>
#include <gtkmm/container.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/models/dish_text_spans.h"
#include "src/screens/calendar/calendar_styles.h"
#include "src/screens/calendar/order_button.h"
#include "src/themes/color.h"
#include "src/widgets/accessibility.h"

namespace mensalo {

class AnimatedValue;
class AppLocalizations;
class CircularProgressIndicator;
class Co2IndicatorFace;
class DishDescription;
class DishRichText;
class DishTextLayout;
class FoodDayDish;
class PendingOrderEvent;
class ShoppingCartInput;

// What one card shows, taken from the plan when the card is built or refreshed.
struct DishCardInput {
  std::string title;
  // Null without a description.
  const DishDescription* description = nullptr;
  // The meal's dish; null on a recipe-group card.
  const FoodDayDish* dish = nullptr;
  // The card of a meal (a dish that can be ordered), not of a recipe group.
  bool isDish = false;
  std::optional<std::string> dishKey;
  std::string mealGroupKey;
  // dishKey, or for a recipe group "<delivery date>::<title>".
  std::string cardId;
  bool isLast = false;
  bool orderWithoutCart = false;
  // The language of dates and of the CO2 figure.
  std::string languageCode = "de";
  // The catalogue (null: the built-in fallbacks) and what the dish texts are laid out with.
  std::shared_ptr<const AppLocalizations> l10n;
  DishTextContext textContext;
};

// What a card does; the day column supplies it.
struct DishCardActions {
  // Orders or cancels (no amount) or sets the amount; absent on a recipe-group card.
  std::function<void(std::optional<int>)> onOrder;
  // The text area: the dish's information.
  std::function<void()> onInfo;
  // The CO2 row: the footprint dialog.
  std::function<void()> onCo2;
};

// One card of a day column: the dish's (or recipe group's) name and text, which open the dish's
// information, its CO2 row, and the order button or the amount stepper. It keeps no order state
// of its own: refresh() shows the dish and the pending requests as they are now, keeping the
// stepper (and what the user is typing into it) where the kind of control stays the same.
// A page holds dozens of cards, and its first frame costs about as much as its widgets: the card
// lays its few controls out itself, and they draw their texts, marks and pictures themselves.
class DishCard : public Gtk::Container {
 public:
  DishCard(const DishCardInput& input, DishCardActions actions, const PendingOrderEvent& pending);
  ~DishCard() override;

  // Shows the dish anew: its texts, its CO2 row and its order control.
  void refresh(const DishCardInput& input, const PendingOrderEvent& pending);
  // Only the dish's order state or the pending requests changed: shows the order control anew
  // where what it shows differs; true when it did.
  bool showOrderState(const DishCardInput& input, const PendingOrderEvent& pending);

  // How often built cards were shown anew since the start, whole or only their order control:
  // what a change of the plan costs, for the tests and the benchmark.
  struct Counts {
    std::uint64_t refreshes = 0;
    std::uint64_t orderControls = 0;
  };
  static const Counts& counts();

  const std::string& cardId() const { return cardId_; }
  const DishOrderLook& look() const { return look_; }
  // The text area (a button on a dish card).
  Gtk::Widget& textArea() { return *textArea_; }
  // The text it shows.
  const DishTextLayout& text() const;
  // Null where the card has none.
  OrderButton* orderButton() const { return orderButton_; }
  ShoppingCartInput* stepper() const { return stepper_; }
  Gtk::Button* co2Button() const { return co2_; }
  // The CO2 row's picture and tip; null without a CO2 row.
  Co2IndicatorFace* co2Indicator() const;
  // Null until a loader was first shown.
  CircularProgressIndicator* stepperLoader() const { return stepperLoader_; }
  // The accessible texts of the order control.
  const std::string& orderLabel() const { return orderLabel_; }
  const std::string& orderValue() const { return orderValue_; }
  const std::string& orderHint() const { return orderHint_; }

  // The status part of the order button's accessible value; none for a dish that is neither
  // locked, in the cart nor ordered.
  static std::optional<std::string> semanticOrderStatus(const FoodDayDish& dish,
                                                        const AppLocalizations* l10n);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback,
                    gpointer callbackData) override;
  GType child_type_vfunc() const override;
  bool on_focus(Gtk::DirectionType direction) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  struct Layout;
  // What refresh() shows; a card built shows it too, without counting as shown anew.
  void showDish(const DishCardInput& input, const PendingOrderEvent& pending);
  // Where the children stand within a width; the card's height in `height`.
  Layout layOut(int width) const;
  void buildTextArea();
  void showText(const DishCardInput& input);
  void showCo2(const DishCardInput& input);
  void showOrderControl(const DishCardInput& input);
  void showStepperLoader();
  void describeOrderButton(const DishCardInput& input);
  // Takes a child out and deletes it.
  void drop(Gtk::Widget* child);
  // The children in reading order, which is also the order of Tab and of drawing.
  std::vector<Gtk::Widget*> children() const;

  DishCardActions actions_;
  std::string cardId_;
  bool isDish_ = false;
  bool isLast_ = false;
  DishOrderLook look_;
  Gtk::Widget* textArea_ = nullptr;
  DishRichText* recipeText_ = nullptr;
  Gtk::Button* co2_ = nullptr;
  std::optional<double> co2Kilograms_;
  OrderButton* orderButton_ = nullptr;
  ShoppingCartInput* stepper_ = nullptr;
  CircularProgressIndicator* stepperLoader_ = nullptr;
  std::unique_ptr<AnimatedValue> stepperOpacity_;
  // The stepper was shown waiting for a request of the dish or its group.
  bool stepperWaited_ = false;
  std::string orderLabel_;
  // The status part of orderValue_.
  std::string orderStatus_;
  std::string orderValue_;
  std::string orderHint_;
  sigc::connection themeChanged_;
};

}  // namespace mensalo
