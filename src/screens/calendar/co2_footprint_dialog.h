#pragma once

#include "mensalo/async/future.h"
#include "src/models/dish.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

class Co2FootprintCard;

// A dish's CO2 footprint per portion: the dish, its level on the five-level scale, the amount and
// what the colours mean.
class Co2FootprintDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "co2_footprint_dialog";
  static constexpr const char* kGuardKey = "co2_footprint_dialog";

  Co2FootprintDialog(Gtk::Widget& context, const FoodDayDish& dish);

  // Opens the dialog; a second request while one is open shows nothing.
  static Future<void> show(Gtk::Widget& context, const FoodDayDish& dish);

  Co2FootprintCard& card() { return *card_; }

 private:
  struct Parts;
  Co2FootprintDialog(Gtk::Widget& context, const Parts& parts);

  Co2FootprintCard* card_ = nullptr;
};

}  // namespace mensalo
