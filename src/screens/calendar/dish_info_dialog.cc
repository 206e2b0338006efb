/*
 * Builds the information dialog of one dish: its text and recipe groups, the legend of its marks,
 * allergens, additives, nutrition values, components and carbohydrates. show() collects the legend
 * marks and constructs the dialog, whose constructor lets paramsFor lay out the sections in
 * display order before the base dialog is built. The text builders turn the dish's optional lists
 * into plain strings or spans without touching a widget, and buildSection puts such a result under
 * a heading. Names of allergens and additives given per component take the place of the list for
 * the whole dish, so the two are not shown side by side.
 */
#include "src/screens/calendar/dish_info_dialog.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "src/extensions/label_value.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

using AL = AppLocalizations;

// Takes a pointer to the catalogue's getter instead of its result, so that the null check happens
// before the call; without a catalogue the text is empty.
std::string text(const std::shared_ptr<const AppLocalizations>& l10n,
                 std::string (AppLocalizations::*get)() const) {
  return l10n ? (l10n.get()->*get)() : std::string();
}

// Treats an empty list like an absent one, so callers can fall back with a single null check. The
// pointer leads into the optional passed in and is valid only as long as that lives.
template <typename Named>
const std::vector<Named>* nonEmpty(const std::optional<std::vector<Named>>& list) {
  return list && !list->empty() ? &*list : nullptr;
}

// Trimmed names in the order of their first appearance, without blanks and repeats.
template <typename Named>
std::vector<std::string> distinctNames(const std::vector<Named>* list,
                                       std::vector<std::string> into = {}) {
  if (list == nullptr) return into;
  // Names already in the list count as seen, which lets a second list be appended to the first
  // without repeats. They are compared as they stand, so they should be trimmed already.
  std::set<std::string> seen(into.begin(), into.end());
  for (const Named& entry : *list) {
    std::string name = trimmed(entry.name.value_or(""));
    if (name.empty() || !seen.insert(name).second) continue;
    into.push_back(std::move(name));
  }
  return into;
}

// The separator goes in only once there is text before it, so an empty first part leaves no
// separator at the front, while an empty part further on still gets one.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const auto& part : parts) {
    if (!out.empty()) out += separator;
    out += part;
  }
  return out;
}

// Tells "nothing to show" from a text, so that the caller can leave out the whole section.
std::optional<std::string> joinedOrNone(const std::vector<std::string>& names) {
  if (names.empty()) return std::nullopt;
  return joined(names, ", ");
}

// The dish's own components win over those of its description; the two lists are never merged. The
// result is a copy, so callers may loop over it directly.
std::vector<ComponentAllergen> componentsOf(const FoodDayDish& dish) {
  if (dish.componentAllergens && !dish.componentAllergens->empty()) return *dish.componentAllergens;
  if (dish.dishDescription && !dish.dishDescription->componentAllergens.empty())
    return dish.dishDescription->componentAllergens;
  return {};
}

// Judges blank names by the same trimming as distinctNames. The two must agree: a true result here
// hides the list for the whole dish, which is only right if buildComponentLines then really lists
// a name.
template <typename Named>
bool anyNamed(const std::optional<std::vector<Named>>& list) {
  if (!list) return false;
  for (const Named& entry : *list) {
    if (!trimmed(entry.name.value_or("")).empty()) return true;
  }
  return false;
}

bool hasComponentAllergens(const FoodDayDish& dish) {
  for (const auto& component : componentsOf(dish)) {
    if (anyNamed(component.allergens)) return true;
  }
  return false;
}

bool hasComponentAdditives(const FoodDayDish& dish) {
  for (const auto& component : componentsOf(dish)) {
    if (anyNamed(component.additives)) return true;
  }
  return false;
}

// "3.20g Name": the dose, its unit straight after it, then the name; a missing unit or name is
// left out.
std::string valueLine(double dose, const std::optional<ArticleUnit>& unit,
                      const std::optional<std::string>& name) {
  std::string line = DishInfoDialog::fixed2(dose);
  if (unit && unit->unit) line += *unit->unit;
  if (name && !name->empty()) line += " " + *name;
  return line;
}

// Writes one line per mark as "mark = tooltip", the mark being its picture where that can be
// decoded and its text otherwise. A mark with neither a usable picture nor a text shows its
// tooltip alone.
std::vector<DishSpan> legendSpans(const std::vector<TextSection>& marks, const DishTextStyle& base,
                                  int scale) {
  std::vector<DishSpan> spans;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const TextSection& mark = marks[i];
    const std::string tooltip = mark.tooltip.value_or("");
    std::shared_ptr<GdkPixbuf> image;
    if (mark.isIcon()) {
      if (auto bytes = inlineImageBytes(mark.iconData()))
        image = decodeInlineImage(*bytes, DishInfoDialog::kLegendImageHeight * scale);
    }
    if (image) {
      DishSpan icon;
      icon.kind = DishSpanKind::icon;
      icon.image = image;
      icon.size = DishInfoDialog::kLegendImageHeight;
      // Keeps the picture's proportions: one of 40 by 20 pixels becomes twice as wide as the
      // legend height. The cast makes this a floating-point division, so no fraction is lost.
      icon.width = DishInfoDialog::kLegendImageHeight * gdk_pixbuf_get_width(image.get()) /
                   static_cast<double>(gdk_pixbuf_get_height(image.get()));
      icon.semanticLabel = mark.text.value_or("");
      spans.push_back(std::move(icon));
      spans.push_back(textRun(" = " + tooltip, base));
    } else {
      // A picture that cannot be shown gives way to the mark's own text.
      const std::string markText = mark.text.value_or("");
      spans.push_back(textRun(markText.empty() ? tooltip : markText + " = " + tooltip, base));
    }
    // Breaks stand only between marks, so the section does not end in an empty line.
    if (i + 1 < marks.size()) spans.push_back(textRun("\n", base));
  }
  return spans;
}

// Strips every break at the end, not just one; buildNutritionText ends each of its lines with a
// break, which would leave an empty line at the foot of the section.
std::string withoutTrailingBreak(std::string text) {
  while (!text.empty() && text.back() == '\n')
    text.pop_back();
  return text;
}

// Runs while the base class is being initialised, so it works only on its arguments and not on the
// dialog's members. The order in which children are pushed is the order of the sections.
DefaultDialogParams paramsFor(Gtk::Widget& context, const FoodDayDish& dish,
                              const std::vector<TextSection>& legend) {
  auto l10n = AppLocalizations::of(context);
  const Theme& theme = WidgetTheme::current();
  const DishTextStyle body = dishTextStyleOf(theme.textTheme.bodySmall);
  DefaultDialogParams params;
  params.title = text(l10n, &AL::screen_calendar_dialog_nutrition_information_title);
  params.showSubmit = true;
  params.submitLabel = text(l10n, &AL::screen_calendar_dialog_nutrition_information_button_close);
  params.maxWidth = 520;

  // An unset flag counts as not article-based, so the dish text and its recipe groups are left out
  // only where the flag is explicitly true.
  if (!dish.isArticleBased.value_or(false)) {
    auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    head->set_name("dish_info_dish_text");
    auto* description = Gtk::make_managed<DishRichText>();
    description->set_name("dish_info_description");
    if (dish.dishDescription) {
      DishDescription copy = *dish.dishDescription;
      // The source holds its own copy of the description, because the dish passed in by reference
      // may be gone when the spans are made. The captured context is the text widget itself, not
      // the widget the dialog was opened from, and the surface colour is looked up on each call.
      description->setSpanSource([copy, &context = *description] {
        return toSpanList(copy, dishTextContextOf(context),
                          toRgbaColor(WidgetTheme::current().colorScheme.surface),
                          {.translationOnly = true});
      });
      description->setAccessibleText(accessibleText(copy, dishTextContextOf(*description)));
    }
    head->pack_start(*description, false, false);
    std::vector<std::string> groups;
    for (const auto& group : dish.recipeGroups.value_or(std::vector<RecipeGroup>{}))
      groups.push_back(group.name.value_or(""));
    if (dish.recipeGroups && !dish.recipeGroups->empty()) {
      auto* included = Gtk::make_managed<DishRichText>();
      included->set_name("dish_info_recipe_groups");
      included->setSpans({textRun(
          text(l10n,
               &AL::screen_calendar_dialog_nutrition_information_included_recipe_group_prefix) +
              " " + joined(groups, ", "),
          body)});
      head->pack_start(*included, false, false);
    }
    params.children.push_back(head);
  }

  if (!legend.empty()) {
    // The scale factor is kept at 1 or more, since it multiplies the height at which legend
    // pictures are decoded.
    params.children.push_back(DishInfoDialog::buildSection(
        text(l10n, &AL::screen_calendar_dialog_nutrition_information_sub_title_legend),
        legendSpans(legend, body, std::max(1, context.get_scale_factor())), "dish_info_legend"));
  }
  if (auto allergens = DishInfoDialog::buildDisplayedDishAllergenText(dish)) {
    params.children.push_back(DishInfoDialog::buildSection(
        text(l10n, &AL::screen_calendar_dialog_nutrition_information_sub_title_allergen),
        {textRun(*allergens, body)}, "dish_info_allergens"));
  }
  if (auto additives = DishInfoDialog::buildDisplayedDishAdditiveText(dish)) {
    params.children.push_back(DishInfoDialog::buildSection(
        text(l10n, &AL::screen_calendar_dialog_nutrition_information_sub_title_additive),
        {textRun(*additives, body)}, "dish_info_additives"));
  }
  // The nutrition list decides whether this section appears; a calorie figure on its own does not
  // bring it up.
  if (dish.nutritions && !dish.nutritions->empty()) {
    params.children.push_back(DishInfoDialog::buildSection(
        text(l10n, &AL::screen_calendar_dialog_nutrition_information_sub_title_nutrition_per_100g),
        {textRun(withoutTrailingBreak(DishInfoDialog::buildNutritionText(dish)), body)},
        "dish_info_nutrition"));
  }
  if (auto components = DishInfoDialog::buildComponentAllergenSpans(
          dish, body, labelValueSeparator(l10n.get()))) {
    params.children.push_back(DishInfoDialog::buildSection(
        text(l10n, &AL::screen_calendar_dialog_nutrition_information_sub_title_component_allergen),
        *components, "dish_info_components"));
  }
  if (dish.carbsValues && !dish.carbsValues->empty()) {
    // The notice gets a bold copy of the body style in the error colour, leaving the style of the
    // values above it unchanged.
    DishTextStyle notice = body;
    notice.fontWeight = 700;
    notice.color = toRgbaColor(theme.colorScheme.error);
    params.children.push_back(DishInfoDialog::buildSection(
        text(l10n, &AL::screen_calendar_dialog_nutrition_information_sub_title_carbs),
        {textRun(DishInfoDialog::buildCarbsText(dish) + "\n\n", body),
         textRun(text(l10n, &AL::screen_calendar_dialog_nutrition_information_carbs_notice),
                 notice)},
        "dish_info_carbs"));
  }
  return params;
}

}  // namespace

// Writes two decimals with a point whatever the locale, as std::to_chars ignores it: 3.2 becomes
// "3.20". A number too long for the buffer gives "0.00".
std::string DishInfoDialog::fixed2(double value) {
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (error != std::errc()) return "0.00";
  return std::string(buffer, end);
}

// Collects the marks in two passes. Sections with the same text and picture are merged first: the
// later one replaces the content but keeps the earlier place, so A, B, A' gives A', B. Only then
// are superscripts with a tooltip and something to show picked out, so it is the last of the equal
// sections that decides whether the mark appears.
std::vector<TextSection> DishInfoDialog::buildLegendSections(const FoodDayDish& dish) {
  if (!dish.dishDescription) return {};
  std::vector<TextSection> ordered;
  std::map<std::string, std::size_t> placeOf;
  for (const TextSection& section : dish.dishDescription->textSections) {
    const std::string key = section.text.value_or("") + "_" + section.iconDataUrl.value_or("");
    if (auto found = placeOf.find(key); found != placeOf.end()) {
      ordered[found->second] = section;
    } else {
      placeOf[key] = ordered.size();
      ordered.push_back(section);
    }
  }
  // Filtering has to wait until here, because placeOf holds indexes into the ordered list.
  std::vector<TextSection> marks;
  for (auto& section : ordered) {
    const bool shows =
        !section.iconDataUrl.value_or("").empty() || !section.text.value_or("").empty();
    if (section.superscript.value_or(false) && !section.tooltip.value_or("").empty() && shows)
      marks.push_back(std::move(section));
  }
  return marks;
}

// Falls back to the description's allergens only when the dish's own list is absent or empty. A
// list holding nothing but blank names still counts as the dish's own and yields no text.
std::optional<std::string> DishInfoDialog::buildDishAllergenText(const FoodDayDish& dish) {
  const auto* own = nonEmpty(dish.allergens);
  if (own == nullptr && dish.dishDescription) own = &dish.dishDescription->allergens;
  return joinedOrNone(distinctNames(own));
}

std::optional<std::string> DishInfoDialog::buildDishAdditiveText(const FoodDayDish& dish) {
  const auto* own = nonEmpty(dish.additives);
  if (own == nullptr && dish.dishDescription) own = &dish.dishDescription->additives;
  return joinedOrNone(distinctNames(own));
}

// Gives way as soon as one component names an allergen, since the component section then lists
// them. Additives are decided separately, so a dish can show its additives as a whole and its
// allergens by component.
std::optional<std::string> DishInfoDialog::buildDisplayedDishAllergenText(const FoodDayDish& dish) {
  if (hasComponentAllergens(dish)) return std::nullopt;
  return buildDishAllergenText(dish);
}

std::optional<std::string> DishInfoDialog::buildDisplayedDishAdditiveText(const FoodDayDish& dish) {
  if (hasComponentAdditives(dish)) return std::nullopt;
  return buildDishAdditiveText(dish);
}

std::vector<ComponentFoodPropertyLine> DishInfoDialog::buildComponentLines(
    const FoodDayDish& dish) {
  std::vector<ComponentFoodPropertyLine> lines;
  for (const auto& component : componentsOf(dish)) {
    const std::vector<Allergen>* allergens = component.allergens ? &*component.allergens : nullptr;
    const std::vector<Additive>* additives = component.additives ? &*component.additives : nullptr;
    // Allergens come first, then the additives not yet named: "Milk, Egg" and "Egg, Colour" give
    // "Milk, Egg, Colour". A component left without items gets no line.
    std::vector<std::string> items = distinctNames(additives, distinctNames(allergens));
    if (items.empty()) continue;
    lines.push_back({trimmed(component.name.value_or("")), std::move(items)});
  }
  return lines;
}

std::optional<std::vector<DishSpan>> DishInfoDialog::buildComponentAllergenSpans(
    const FoodDayDish& dish, const DishTextStyle& base, const std::string& separator) {
  const auto lines = buildComponentLines(dish);
  if (lines.empty()) return std::nullopt;
  DishTextStyle bold = base;
  bold.fontWeight = 700;
  std::vector<DishSpan> spans;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) spans.push_back(textRun("\n", base));
    // A component without a name shows its items alone, without a separator in front.
    if (!lines[i].name.empty()) {
      spans.push_back(textRun(lines[i].name, bold));
      spans.push_back(textRun(separator + joined(lines[i].items, ", "), base));
    } else {
      spans.push_back(textRun(joined(lines[i].items, ", "), base));
    }
  }
  return spans;
}

std::string DishInfoDialog::buildNutritionText(const FoodDayDish& dish) {
  std::string out;
  if (dish.caloriesPer100g) {
    const double kcal = *dish.caloriesPer100g;
    out += fixed2(kcal * 4.1868) + " kJ / " + fixed2(kcal) + " kcal\n";
  }
  for (const auto& nutrition : dish.nutritions.value_or(std::vector<ValuedNutrition>{})) {
    // Written as a negated comparison so that a NaN dose is skipped too, which a test for "<= 0"
    // would let through.
    if (!nutrition.normedDose || !(*nutrition.normedDose > 0)) continue;
    out += valueLine(*nutrition.normedDose, nutrition.unit, nutrition.name) + "\n";
  }
  return out;
}

std::string DishInfoDialog::buildCarbsText(const FoodDayDish& dish) {
  std::vector<std::string> lines;
  for (const auto& value : dish.carbsValues.value_or(std::vector<ComponentNutritionValue>{})) {
    if (!value.dose || !(*value.dose > 0)) continue;
    lines.push_back(valueLine(*value.dose, value.unit, value.componentName));
  }
  return joined(lines, "\n");
}

// The name is also the stem for the heading ("_title") and the text ("_text"), so it should differ
// between sections. The box is managed: the container it is packed into takes ownership.
Gtk::Widget* DishInfoDialog::buildSection(const std::string& title, std::vector<DishSpan> spans,
                                          const std::string& name) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->set_name(name);
  box->get_style_context()->add_class("card");
  auto* heading = Gtk::make_managed<Gtk::Label>(title);
  heading->set_name(name + "_title");
  heading->set_xalign(0);
  heading->set_line_wrap(true);
  auto* body = Gtk::make_managed<DishRichText>();
  body->set_name(name + "_text");
  body->setSpans(std::move(spans));
  auto restyle = [heading] {
    const Theme& theme = WidgetTheme::current();
    TextStyle style = theme.textTheme.titleMedium;
    // The theme's font and text colour fill in only where the title style sets none of its own.
    if (!style.fontFamily) style.fontFamily = theme.fontFamily;
    style.color = style.color.value_or(theme.colorScheme.onSurface);
    setWidgetCss(*heading, textStyleCss(style));
  };
  restyle();
  setWidgetStylesheet(*box, "box { padding: 10px 12px; }");
  box->pack_start(*heading, false, false);
  box->pack_start(*body, false, false);
  box->show_all();
  return box;
}

// The base is initialised before the members, so paramsFor still reads the full dish and legend;
// both are moved into the members only afterwards.
DishInfoDialog::DishInfoDialog(Gtk::Widget& context, FoodDayDish dish,
                               std::vector<TextSection> legendSections)
    : DefaultDialog(paramsFor(context, dish, legendSections)),
      dish_(std::move(dish)),
      legendSections_(std::move(legendSections)) {
  set_name(kName);
}

Future<void> DishInfoDialog::show(Gtk::Widget& context, const FoodDayDish& dish) {
  // The dialog takes its own copy of the dish before the wait begins, so nothing after it reads
  // the caller's reference. The result of the dialog is dropped, as it only informs.
  auto dialog = std::make_unique<DishInfoDialog>(context, dish, buildLegendSections(dish));
  co_await UtilService::showDialogDefault<bool>(context, std::move(dialog), true,
                                                std::string(kGuardKey));
}

}  // namespace mensalo
