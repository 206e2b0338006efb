/*
 * Turns a dish's footprint figures into texts and shows them in a dialog together with the dish's
 * summary. show builds the dialog; the public constructor makes the labels and child widgets first
 * and delegates to the private one, which hands them to DefaultDialog. Where the context has no
 * localizations, texts written here stand in.
 */
#include "src/screens/calendar/co2_footprint_dialog.h"

#include "src/extensions/label_value.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/calendar/co2_footprint_card.h"
#include "src/screens/calendar/dish_summary.h"
#include "src/services/util_service.h"
#include "src/widgets/co2_indicator.h"

namespace mensalo {

// Carries the widgets from one constructor to the other: the base needs them as children before
// card_ can be set, and card_ must point at that same card.
struct Co2FootprintDialog::Parts {
  std::string title;
  std::string closeLabel;
  DishSummary* summary = nullptr;
  Co2FootprintCard* card = nullptr;
};

namespace {

constexpr const char* kExplanation =
    "Die Farben zeigen, wie viel CO₂-Äquivalent für diese Portion entsteht. Dunkelgrün bedeutet: "
    "Es wird sehr wenig CO₂ freigesetzt, was gut für das Klima ist. Je röter die Farbe wird, desto "
    "höher ist die Menge an CO₂. Speisen in den roten Stufen belasten die Umwelt daher am "
    "stärksten.";

Co2FootprintCard::Texts cardTexts(Gtk::Widget& context, const FoodDayDish& dish) {
  auto l10n = AppLocalizations::of(context);
  Co2FootprintCard::Texts texts;
  // A dish without a total counts as 0 kg, and a value without a level as level 1, so the card
  // still has an amount and a level to show.
  texts.kilograms =
      Co2Indicator::totalKilogramsForDish(dish.co2Per100g, dish.dishWeight).value_or(0);
  texts.level = Co2Indicator::levelForValue(texts.kilograms).value_or(1);
  texts.levelName = Co2Indicator::levelNameForLevel(texts.level, l10n.get());
  const std::string amount =
      Co2Indicator::formatKilograms(Co2Indicator::localeTagOf(context), texts.kilograms);
  texts.title = l10n ? l10n->screen_calendar_co2_footprint_title() : "CO₂-Fußabdruck";
  texts.separator = labelValueSeparator(l10n.get());
  // For level 3 the fallback reads "(Stufe 3)"; the card's headline puts it after the level's
  // name.
  texts.stageLabel = l10n ? l10n->screen_calendar_co2_footprint_stage_label(texts.level)
                          : "(Stufe " + std::to_string(texts.level) + ")";
  texts.amountText = l10n ? l10n->screen_calendar_co2_footprint_amount_text(amount)
                          : amount + " CO₂-Äquivalent je Portion";
  texts.explanation = l10n ? l10n->screen_calendar_co2_footprint_explanation() : kExplanation;
  return texts;
}

}  // namespace

// The lambda runs before the base is constructed, so it works from the arguments alone and touches
// no member. The widgets it makes are managed: the container that takes them in owns them.
Co2FootprintDialog::Co2FootprintDialog(Gtk::Widget& context, const FoodDayDish& dish)
    : Co2FootprintDialog(context, [&] {
        auto l10n = AppLocalizations::of(context);
        Parts parts;
        parts.title =
            l10n ? l10n->screen_calendar_dialog_nutrition_information_title() : "Informationen";
        parts.closeLabel =
            l10n ? l10n->screen_calendar_dialog_nutrition_information_button_close() : "ok";
        parts.summary = Gtk::make_managed<DishSummary>(dish);
        parts.card = Gtk::make_managed<Co2FootprintCard>(cardTexts(context, dish));
        return parts;
      }()) {}

Co2FootprintDialog::Co2FootprintDialog(Gtk::Widget&, const Parts& parts)
    : DefaultDialog([&] {
        DefaultDialogParams params;
        params.title = parts.title;
        params.showSubmit = true;
        params.submitLabel = parts.closeLabel;
        params.children = {parts.summary, parts.card};
        params.maxWidth = 520;
        return params;
      }()),
      card_(parts.card) {
  set_name(kName);
}

Future<void> Co2FootprintDialog::show(Gtk::Widget& context, const FoodDayDish& dish) {
  auto dialog = std::make_unique<Co2FootprintDialog>(context, dish);
  // Ownership of the dialog passes on here; the coroutine waits for the call to complete and drops
  // its result.
  co_await UtilService::showDialogDefault<bool>(context, std::move(dialog), true,
                                                std::string(kGuardKey));
}

}  // namespace mensalo
