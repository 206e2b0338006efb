#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "src/models/dish.h"
#include "src/models/dish_text_spans.h"
#include "src/widgets/default_dialog.h"

namespace mensalo {

// One line of the per-component section: the component and the names of its allergens, then of
// its additives, without repeats.
struct ComponentFoodPropertyLine {
  std::string name;
  std::vector<std::string> items;
  bool operator==(const ComponentFoodPropertyLine&) const = default;
};

// Everything the meal plan knows about a dish beyond its name: its text and recipe groups, the
// legend of its marks, allergens and additives for the dish or per component, nutrition values per
// 100 g and carbohydrates per component. It only reads the dish it was opened for (a copy).
class DishInfoDialog : public DefaultDialog {
 public:
  static constexpr const char* kName = "dish_info_dialog";
  static constexpr const char* kGuardKey = "dish_info_dialog";
  // Height of a legend mark's picture.
  static constexpr int kLegendImageHeight = 16;

  DishInfoDialog(Gtk::Widget& context, FoodDayDish dish, std::vector<TextSection> legendSections);

  // Opens the dialog for the dish; a second request while one is open shows nothing.
  static Future<void> show(Gtk::Widget& context, const FoodDayDish& dish);

  // The dish text's marks: sections de-duplicated by text and picture (a later one replaces the
  // earlier in its place), kept when superscript, explained and showing a text or a picture.
  static std::vector<TextSection> buildLegendSections(const FoodDayDish& dish);
  // The dish's allergen (additive) names, trimmed, without blanks and repeats, joined by ", ";
  // from the dish text's lists when the dish has none.
  static std::optional<std::string> buildDishAllergenText(const FoodDayDish& dish);
  static std::optional<std::string> buildDishAdditiveText(const FoodDayDish& dish);
  // The dish-level texts, left out where the per-component section names that kind.
  static std::optional<std::string> buildDisplayedDishAllergenText(const FoodDayDish& dish);
  static std::optional<std::string> buildDisplayedDishAdditiveText(const FoodDayDish& dish);
  static std::vector<ComponentFoodPropertyLine> buildComponentLines(const FoodDayDish& dish);
  // The component lines as runs (names in bold, in base, and the separator the language sets
  // between a label and its value); none when no line results.
  static std::optional<std::vector<DishSpan>> buildComponentAllergenSpans(
      const FoodDayDish& dish, const DishTextStyle& base = {}, const std::string& separator = ": ");
  // Energy (when there are calories) and one line per nutrition value above 0, each ending with a
  // line break; numbers always with a "." and two decimals.
  static std::string buildNutritionText(const FoodDayDish& dish);
  // One line per carbohydrate value above 0, joined with line breaks.
  static std::string buildCarbsText(const FoodDayDish& dish);
  // A section: the title above the runs, on a card-coloured box.
  static Gtk::Widget* buildSection(const std::string& title, std::vector<DishSpan> spans,
                                   const std::string& name);
  // 3.2 reads "3.20", whatever the process locale.
  static std::string fixed2(double value);

  const FoodDayDish& dish() const { return dish_; }
  const std::vector<TextSection>& legendSections() const { return legendSections_; }

 private:
  FoodDayDish dish_;
  std::vector<TextSection> legendSections_;
};

}  // namespace mensalo
