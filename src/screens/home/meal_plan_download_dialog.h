#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "src/models/food_day.h"
#include "src/screens/home/dashboard_home_rules.h"
#include "src/widgets/default_dialog.h"

namespace Gtk {
class Box;
}

namespace mensalo {

class AppLocalizations;

// The week and meal group a customer chose to download the plan of.
struct MealPlanDownloadChoice {
  MealGroup group;
  TZDateTime monday;
};

// Asks first for the meal group, then for one of the offered weeks. It downloads nothing itself:
// the home screen, which outlives it, fetches and saves the plan of the answer.
class MealPlanDownloadDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "meal_plan_download_dialog";

  MealPlanDownloadDialog(std::vector<MealGroup> groups, std::vector<home::MealPlanWeekOption> weeks,
                         std::shared_ptr<const AppLocalizations> l10n, std::string languageCode);

  // The answer, or none when the dialog was closed without a week.
  static Future<std::optional<MealPlanDownloadChoice>> show(
      Gtk::Widget& context, std::vector<MealGroup> groups,
      std::vector<home::MealPlanWeekOption> weeks);

  const std::optional<MealGroup>& chosenGroup() const { return state_->chosen; }
  void chooseGroup(std::optional<MealGroup> group);

 private:
  struct State {
    std::vector<MealGroup> groups;
    std::vector<home::MealPlanWeekOption> weeks;
    std::optional<MealGroup> chosen;
    Gtk::Box* body = nullptr;
    std::string groupFallback;
    std::string tileSubtitle;
    std::string backLabel;
  };
  MealPlanDownloadDialog(std::shared_ptr<State> state, const std::string& title,
                         const std::string& cancelLabel);
  void fill();

  std::shared_ptr<State> state_;
};

}  // namespace mensalo
