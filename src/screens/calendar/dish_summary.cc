/*
 * Packs a dish into a vertical box of one or two rich-text lines. Each line gives DishRichText a
 * function that builds its runs from the theme current at the time of the call, and that function
 * holds its own copies of the dish's values. The recipe-group line exists only when
 * recipeGroupNames returns text.
 */
#include "src/screens/calendar/dish_summary.h"

#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

// The comma depends on what is already in the result, not on the position, so skipped names leave
// no stray separator: "", "Rice", "Salad" gives "Rice, Salad". A missing list gives an empty
// string.
std::string DishSummary::recipeGroupNames(const FoodDayDish& dish) {
  std::string out;
  for (const auto& group : dish.recipeGroups.value_or(std::vector<RecipeGroup>{})) {
    if (!group.name || isBlank(*group.name)) continue;
    if (!out.empty()) out += ", ";
    out += *group.name;
  }
  return out;
}

DishSummary::DishSummary(const FoodDayDish& dish) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4) {
  set_name("co2DishSummary");
  auto* title = Gtk::make_managed<DishRichText>();
  title->set_name("co2DishSummaryText");
  const std::optional<DishDescription> description = dish.dishDescription;
  const std::string name = dish.name.value_or("");
  title->setSpanSource([description, name, title] {
    const Theme& theme = WidgetTheme::current();
    const DishTextStyle large = dishTextStyleOf(theme.textTheme.titleLarge);
    std::vector<DishSpan> spans;
    if (description) {
      spans = toSpanList(*description, dishTextContextOf(*title),
                         toRgbaColor(theme.colorScheme.surface),
                         {.baseStyle = large, .translationOnly = true});
    }
    // The name also stands in when a description is present but yields no runs.
    if (spans.empty() && !isBlank(name)) {
      DishTextStyle bold = large;
      bold.fontWeight = 700;
      spans.push_back(textRun(name, bold));
    }
    return spans;
  });
  pack_start(*title, false, false);
  // Neither text nor name: the line takes no space.
  title->set_no_show_all(title->text().empty());

  const std::string groups = recipeGroupNames(dish);
  if (!groups.empty()) {
    auto l10n = AppLocalizations::of(*this);
    auto* included = Gtk::make_managed<DishRichText>();
    included->set_name("co2DishSummaryRecipeGroups");
    included->setSpanSource([l10n, groups] {
      const std::string prefix =
          l10n ? l10n->screen_calendar_dialog_nutrition_information_included_recipe_group_prefix()
               : "inkl.";
      return std::vector<DishSpan>{textRun(
          prefix + " " + groups, dishTextStyleOf(WidgetTheme::current().textTheme.titleMedium))};
    });
    pack_start(*included, false, false);
  }
  // Must follow set_no_show_all above, or an empty title would be shown too.
  show_all();
}

}  // namespace mensalo
