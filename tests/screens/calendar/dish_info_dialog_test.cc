/*
 * Checks the dish information dialog in two layers. The first tests call its static text builders
 * on dishes made from JSON and compare strings, spans or legend entries, with no window. The later
 * ones open the dialog on a test page, let the event loop run and find the parts by widget name.
 * Small helpers build the name lists and the dish, and read the text back from a widget.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "src/models/dish.h"
#include "src/screens/calendar/dish_info_dialog.h"
#include "src/widgets/dish_rich_text.h"
#include "tests/screens/calendar/dialog_page.h"

namespace mensalo {
namespace {

using test::WidgetTester;
using Strings = std::vector<std::string>;
using Text = std::optional<std::string>;

// Makes the list shape used for allergens, additives and recipe groups: one object with a name per
// entry. Blank and repeated names pass unchanged, since filtering them is what the builders are
// tested for.
Json named(std::initializer_list<const char*> names) {
  Json list = Json::array();
  for (const char* name : names)
    list.push_back({{"name", name}});
  return list;
}

// Takes the map by value, so the id filled in here does not show up in the caller's data.
FoodDayDish dishOf(Json map) {
  if (!map.contains("id")) map["id"] = "dish-1";
  return FoodDayDish::fromMap(map);
}

// A one-pixel PNG, as the backend sends marks.
constexpr const char* kPixel =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQ"
    "GAhKmMIQAAAABJRU5ErkJggg==";

// A missing widget or one of another type reads as empty text, so a test fails on the comparison
// and not on a null pointer.
std::string textOf(GtkWidget* widget) {
  auto* rich = dynamic_cast<DishRichText*>(Glib::wrap(widget));
  return rich ? rich->text() : "";
}

TEST(DishInfoDialogTexts, DishLevelAllergensAndAdditives) {
  struct Case {
    const char* name;
    Json dish;
    // The first pair is what the dish holds; the displayed pair is what is left for the dish-wide
    // sections once the components have taken over. No value means there is nothing to show.
    Text allergens, additives, displayedAllergens, displayedAdditives;
  };
  const Json description = {{"allergens", named({"Sellerie", " Senf "})},
                            {"additives", named({"Farbstoff"})}};
  // Names are trimmed before they are compared, so Gluten with a space before it and Gluten with
  // one after it are the same. Allergens and additives give way separately: a component with only
  // allergens hides the dish's allergens and leaves its additives. In the last row the component
  // lists only additives, so the additives leave the display.
  const std::vector<Case> cases = {
      {"the dish's own lists, trimmed, first seen kept, blanks left out",
       {{"allergens", named({" Gluten", "Ei", "Gluten ", "", "  ", "Milch", "Ei"})},
        {"additives", named({"Konservierungsstoff"})}},
       "Gluten, Ei, Milch",
       "Konservierungsstoff",
       "Gluten, Ei, Milch",
       "Konservierungsstoff"},
      {"empty lists fall back to the dish text's",
       {{"allergens", Json::array()}, {"dishDescription", description}},
       "Sellerie, Senf",
       "Farbstoff",
       "Sellerie, Senf",
       "Farbstoff"},
      {"only blank names give no text",
       {{"allergens", named({" ", ""})}},
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"allergens per component replace the dish's allergens, not its additives",
       {{"allergens", named({"Gluten"})},
        {"additives", named({"Farbstoff"})},
        {"componentAllergens", Json::array({{{"name", "Soße"}, {"allergens", named({"Milch"})}}})}},
       "Gluten",
       "Farbstoff",
       std::nullopt,
       "Farbstoff"},
      {"components named only by blanks count for nothing",
       {{"allergens", named({"Gluten"})},
        {"componentAllergens", Json::array({{{"name", "Soße"}, {"allergens", named({" "})}}})}},
       "Gluten",
       std::nullopt,
       "Gluten",
       std::nullopt},
      {"the dish text's components count when the dish has none",
       {{"additives", named({"Farbstoff"})},
        {"dishDescription",
         {{"componentAllergens",
           Json::array({{{"name", "Brot"}, {"additives", named({"Säuerungsmittel"})}}})}}}},
       std::nullopt,
       "Farbstoff",
       std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FoodDayDish dish = dishOf(c.dish);
    EXPECT_EQ(DishInfoDialog::buildDishAllergenText(dish), c.allergens);
    EXPECT_EQ(DishInfoDialog::buildDishAdditiveText(dish), c.additives);
    EXPECT_EQ(DishInfoDialog::buildDisplayedDishAllergenText(dish), c.displayedAllergens);
    EXPECT_EQ(DishInfoDialog::buildDisplayedDishAdditiveText(dish), c.displayedAdditives);
  }
}

TEST(DishInfoDialogTexts, ComponentLines) {
  // Four components, two lines. Soße merges allergens, then additives, and drops repeats across
  // both, so Senf stands once. Beilage has no lists and Salat only blank names, so both go. The
  // third has no name but still lists Gluten, which is kept under an empty name.
  const FoodDayDish dish =
      dishOf({{"componentAllergens",
               Json::array({
                   {{"name", " Soße "},
                    {"allergens", named({"Milch", " Senf", "Milch"})},
                    {"additives", named({"Senf", "Farbstoff"})}},
                   {{"name", "Beilage"}},
                   {{"allergens", named({"Gluten"})}},
                   {{"name", "Salat"}, {"allergens", named({""})}, {"additives", named({" "})}},
               })}});
  const auto lines = DishInfoDialog::buildComponentLines(dish);
  EXPECT_EQ(lines, (std::vector<ComponentFoodPropertyLine>{{"Soße", {"Milch", "Senf", "Farbstoff"}},
                                                           {"", {"Gluten"}}}));
  // The spans joined give the shown text. The unnamed component gets no colon, and the last line
  // no line break.
  auto spans = DishInfoDialog::buildComponentAllergenSpans(dish);
  ASSERT_TRUE(spans);
  std::string all;
  for (const auto& span : *spans)
    all += span.text;
  EXPECT_EQ(all, "Soße: Milch, Senf, Farbstoff\nGluten");
  // Indexing an empty list would be undefined, so the test stops here first. The name is a span of
  // its own, apart from the colon, and carries the bold weight.
  ASSERT_FALSE(spans->empty());
  EXPECT_EQ((*spans)[0].text, "Soße");
  EXPECT_EQ((*spans)[0].style.fontWeight, 700);

  EXPECT_FALSE(DishInfoDialog::buildComponentAllergenSpans(dishOf(Json::object())));

  // French sets its narrow no-break space before the colon.
  const auto frenchSpans = DishInfoDialog::buildComponentAllergenSpans(dish, {}, "\u202f: ");
  ASSERT_TRUE(frenchSpans);
  std::string french;
  for (const auto& span : *frenchSpans)
    french += span.text;
  EXPECT_EQ(french, "Soße\u202f: Milch, Senf, Farbstoff\nGluten");
}

TEST(DishInfoDialogTexts, NutritionAndCarbohydratesWithAFixedPoint) {
  // A German process locale must not turn the point into a comma.
  const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::string restore = previous ? previous : "C";
  // Fett and Eiweiß are kept; Zucker with a dose of 0 and Salz with none are left out, as is Soße
  // among the carbohydrates.
  const FoodDayDish dish = dishOf(
      {{"caloriesPer100g", 100},
       {"nutritions",
        Json::array(
            {{{"name", "Fett"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"normedDose", 3.2}},
             {{"name", "Zucker"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"normedDose", 0}},
             {{"name", "Salz"}, {"unit", {{"id", "g"}, {"unit", "g"}}}},
             {{"name", "Eiweiß"},
              {"unit", {{"id", "g"}, {"unit", "g"}}},
              {"normedDose", 12.346}}})},
       {"carbsValues",
        Json::array(
            {{{"componentName", "Reis"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"dose", 28}},
             {{"componentName", "Soße"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"dose", 0}},
             {{"componentName", "Brot"},
              {"unit", {{"id", "g"}, {"unit", "g"}}},
              {"dose", 1.005}}})}});
  // 100 kcal times 4.1868 is 418.68 kJ, and 12.346 rounds to 12.35. This text ends with a line
  // break, which is gone where the dialog shows it.
  EXPECT_EQ(DishInfoDialog::buildNutritionText(dish),
            "418.68 kJ / 100.00 kcal\n3.20g Fett\n12.35g Eiweiß\n");
  // 1.005 has no exact binary form and is stored slightly below, so two decimals give 1.00 and not
  // 1.01. Unlike the nutrition text, the last line has no break after it.
  EXPECT_EQ(DishInfoDialog::buildCarbsText(dish), "28.00g Reis\n1.00g Brot");
  EXPECT_EQ(DishInfoDialog::buildNutritionText(dishOf(Json::object())), "");
  std::setlocale(LC_NUMERIC, restore.c_str());
}

TEST(DishInfoDialogTexts, LegendKeepsExplainedMarksOnce) {
  // A mark enters the legend only with all three: superscript, a text and a tooltip. 2 lacks the
  // tooltip, 3 is not raised, and the one after it has no text. Marks are told apart by their
  // text, so the second 1 overwrites the explanation and keeps the first place.
  const FoodDayDish dish = dishOf(
      {{"dishDescription",
        {{"textSections",
          Json::array({
              {{"text", "Nudeln"}},
              {{"text", "1"}, {"superscript", true}, {"tooltip", "Farbstoff"}},
              {{"text", "V"}, {"superscript", true}, {"iconDataUrl", kPixel}, {"tooltip", "vegan"}},
              {{"text", "2"}, {"superscript", true}},
              {{"text", "3"}, {"tooltip", "kein Hochtext"}},
              {{"superscript", true}, {"tooltip", "ohne Zeichen"}},
              // The same mark again: it replaces the first in its place.
              {{"text", "1"}, {"superscript", true}, {"tooltip", "mit Farbstoff"}},
          })}}}});
  const auto legend = DishInfoDialog::buildLegendSections(dish);
  ASSERT_EQ(legend.size(), 2u);
  EXPECT_EQ(legend[0].text, "1");
  EXPECT_EQ(legend[0].tooltip, "mit Farbstoff");
  EXPECT_EQ(legend[1].text, "V");
  EXPECT_TRUE(DishInfoDialog::buildLegendSections(dishOf(Json::object())).empty());
}

// A dish with everything the dialog shows.
Json fullDish() {
  // The picture of V decodes and that of B does not, so both ways of drawing a mark appear. No
  // component lists are given, so the dish-wide allergens and additives stay visible; a test that
  // wants components adds them.
  return {
      {"dishDescription",
       {{"textSections",
         Json::array({{{"text", "Gemüselasagne mit Tomatensoße"}},
                      {{"text", "1"}, {"superscript", true}, {"tooltip", "Farbstoff"}},
                      {{"text", "V"},
                       {"superscript", true},
                       {"iconDataUrl", kPixel},
                       {"tooltip", "vegetarisch"}},
                      {{"text", "B"},
                       {"superscript", true},
                       {"iconDataUrl", "data:image/png;base64,@@kein Bild@@"},
                       {"tooltip", "Bio"}}})}}},
      {"recipeGroups", named({"Vegetarisch", "Hausgemacht"})},
      {"allergens", named({"Gluten", "Ei"})},
      {"additives", named({"Farbstoff"})},
      {"caloriesPer100g", 152.5},
      {"nutritions",
       Json::array(
           {{{"name", "Fett"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"normedDose", 6.1}},
            {{"name", "Eiweiß"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"normedDose", 7}}})},
      {"carbsValues",
       Json::array(
           {{{"componentName", "Nudeln"}, {"unit", {{"id", "g"}, {"unit", "g"}}}, {"dose", 24}}})}};
}

TEST(DishInfoDialog, ShowsItsSectionsInOrderAndOpensOnce) {
  test::DialogPage page;
  const FoodDayDish dish = dishOf(fullDish());
  // Two calls before the event loop runs, as from a double tap: one dialog opens, and both results
  // must be ready once it is closed.
  auto first = DishInfoDialog::show(*page.page, dish);
  auto second = DishInfoDialog::show(*page.page, dish);
  WidgetTester::pump();
  EXPECT_EQ(page.host.openCount(), 1u);
  ASSERT_NE(page.named(DishInfoDialog::kName), nullptr);
  EXPECT_NE(WidgetTester::findByText(page.root(), "Informationen"), nullptr);

  EXPECT_EQ(textOf(page.named("dish_info_recipe_groups")), "inkl. Vegetarisch, Hausgemacht");
  struct Section {
    const char* name;
    const char* title;
  };
  for (const Section& s :
       std::vector<Section>{{"dish_info_legend", "Legende"},
                            {"dish_info_allergens", "Allergene"},
                            {"dish_info_additives", "Zusatzstoffe"},
                            {"dish_info_nutrition", "Nährwerte pro 100g"},
                            {"dish_info_carbs", "Kohlenhydrat-Werte je Komponente je 100g"}}) {
    SCOPED_TRACE(s.name);
    GtkWidget* title = page.named(std::string(s.name) + "_title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(title)), s.title);
  }
  EXPECT_EQ(page.named("dish_info_components"), nullptr);
  // A picture that decodes shows as the picture; one that does not gives way to its letter.
  const std::string legend = textOf(page.named("dish_info_legend_text"));
  EXPECT_EQ(legend, "1 = Farbstoff\n\xEF\xBF\xBC = vegetarisch\nB = Bio");
  EXPECT_EQ(textOf(page.named("dish_info_allergens_text")), "Gluten, Ei");
  // 152.5 times 4.1868 is 638.487, shown as 638.49.
  EXPECT_EQ(textOf(page.named("dish_info_nutrition_text")),
            "638.49 kJ / 152.50 kcal\n6.10g Fett\n7.00g Eiweiß");
  EXPECT_EQ(textOf(page.named("dish_info_carbs_text")),
            "24.00g Nudeln\n\nÄNDERUNGEN VORBEHALTEN.\nBei relevanten Abweichungen gilt der "
            "tagaktuelle Aushang vor Ort.");
  test::writeCheckedPng(page.root(), "dish_info_dialog_light");

  // The close button only closes.
  GtkWidget* close = page.named("default_dialog_submit");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(gtk_widget_get_can_focus(close));
  WidgetTester::click(close);
  WidgetTester::pump();
  EXPECT_TRUE(first.isReady());
  EXPECT_TRUE(second.isReady());
  EXPECT_EQ(page.host.openCount(), 0u);
}

// The recipe groups are still in the map, so their absence comes from isArticleBased. The
// nutrition section goes with the erased list, and the component's Gluten replaces the dish's
// allergens. The component lists no additives, so the dish's own stay.
TEST(DishInfoDialog, ArticleBasedDishesShowOnlyTheSections) {
  test::DialogPage page;
  Json map = fullDish();
  map["isArticleBased"] = true;
  map.erase("nutritions");
  map["componentAllergens"] = Json::array({{{"name", "Brot"}, {"allergens", named({"Gluten"})}}});
  DishInfoDialog::show(*page.page, dishOf(map));
  WidgetTester::pump();
  EXPECT_EQ(page.named("dish_info_dish_text"), nullptr);
  EXPECT_EQ(page.named("dish_info_recipe_groups"), nullptr);
  // Calories without nutrition entries show no energy line: no nutrition section at all.
  EXPECT_EQ(page.named("dish_info_nutrition"), nullptr);
  EXPECT_EQ(page.named("dish_info_allergens"), nullptr);
  EXPECT_NE(page.named("dish_info_additives"), nullptr);
  EXPECT_EQ(textOf(page.named("dish_info_components_text")), "Brot: Gluten");
}

TEST(DishInfoDialog, Dark) {
  // The theme is global, so it is set before the page is built and set back at the end for later
  // tests. The inner block destroys the page before the change back.
  test::useTheme(Brightness::dark);
  {
    test::DialogPage page;
    DishInfoDialog::show(*page.page, dishOf(fullDish()));
    WidgetTester::pump();
    test::writeCheckedPng(page.root(), "dish_info_dialog_dark");
  }
  test::useTheme(Brightness::light);
}

}  // namespace
}  // namespace mensalo
