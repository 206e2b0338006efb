/*
 * Builds a two-step chooser dialog whose tiles are rebuilt in place. One shared state holds the
 * groups, the weeks, the labels and the current group, and fill() reads it to draw either the
 * group tiles or a back tile followed by the week tiles. Tapping a group or the back tile goes
 * through chooseGroup(), which changes the state and calls fill() again. Tapping a week closes the
 * dialog with that group and the week's Monday, which reaches the caller through the future from
 * show().
 */
#include "src/screens/home/meal_plan_download_dialog.h"

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <algorithm>

#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/widgets/card_button.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/toolkit_texts.h"

namespace mensalo {

namespace {

// An empty name counts as a missing one, so a group with name "" and description "Vegan" is titled
// "Vegan".
std::string groupTitle(const MealGroup& group, const std::string& fallback) {
  if (group.name && !group.name->empty()) return *group.name;
  if (group.description && !group.description->empty()) return *group.description;
  return fallback;
}

std::string upper(const std::string& text) {
  // The label is shown in capitals as the toolkit's buttons are; Glib knows every script.
  return Glib::ustring(text).uppercase();
}

}  // namespace

// Gathers everything into the state first and delegates, because the private constructor needs the
// labels and a place for the body box before the base class is built. Without localizations the
// title and the cancel label fall back to German, while the back label comes from the language
// code alone.
MealPlanDownloadDialog::MealPlanDownloadDialog(std::vector<MealGroup> groups,
                                               std::vector<home::MealPlanWeekOption> weeks,
                                               std::shared_ptr<const AppLocalizations> l10n,
                                               std::string languageCode)
    : MealPlanDownloadDialog(
          [&] {
            auto state = std::make_shared<State>();
            state->groups = std::move(groups);
            state->weeks = std::move(weeks);
            state->groupFallback = l10n ? l10n->screen_dashboard_meal_plan_title() : "";
            state->tileSubtitle = l10n ? l10n->screen_dashboard_action_download() : "";
            state->backLabel = toolkitTexts(languageCode).back;
            return state;
          }(),
          l10n ? l10n->screen_dashboard_meal_plan_dialog_title() : "Speiseplan herunterladen",
          upper(l10n ? l10n->screen_cart_order_dialog_cancel_button() : "Abbrechen")) {}

// The base class is initialized before state_, so the lambda works on the parameter, and only
// afterwards is that moved into the member. Moving it earlier would leave the lambda with a null
// state.
MealPlanDownloadDialog::MealPlanDownloadDialog(std::shared_ptr<State> state,
                                               const std::string& title,
                                               const std::string& cancelLabel)
    : DefaultDialog([&] {
        DefaultDialogParams params;
        params.title = title;
        params.maxWidth = 520;
        // A managed widget belongs to the container it is put into, so the state's pointer only
        // borrows the box and is good for as long as the dialog keeps it.
        state->body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
        state->body->set_name("meal_plan_download_body");
        params.children = {state->body};
        auto* cancel = static_cast<Gtk::Button*>(makeFilledIconButton(icons::kCancel, cancelLabel));
        cancel->set_name("meal_plan_download_cancel");
        cancel->signal_clicked().connect([cancel]() { UtilService::closeDialog(*cancel); });
        params.actions = {cancel};
        return params;
      }()),
      state_(std::move(state)) {
  set_name(kName);
  fill();
}

// The group is taken by value, so a tile hands over a copy and the list in the state stays whole
// for the way back. Passing nullopt returns to the group step.
void MealPlanDownloadDialog::chooseGroup(std::optional<MealGroup> group) {
  state_->chosen = std::move(group);
  fill();
}

void MealPlanDownloadDialog::fill() {
  Gtk::Box& body = *state_->body;
  // Only the children go; the box itself stays, which keeps state_->body valid and leaves the
  // title and the cancel button untouched.
  discardChildren(body);
  std::vector<Gtk::Widget*> tiles;
  if (!state_->chosen) {
    for (std::size_t i = 0; i < state_->groups.size(); ++i) {
      CardButtonListTileParams p;
      p.icon = icons::kChefHat;
      p.titleText = groupTitle(state_->groups[i], state_->groupFallback);
      p.subtitleText = state_->tileSubtitle;
      // The tile remembers an index, which stays right because the lists are not changed after
      // construction.
      p.onTap = [this, i]() { chooseGroup(state_->groups[i]); };
      CardButton* tile = CardButton::listTile(std::move(p));
      tile->set_name("meal_plan_group_" + std::to_string(i));
      tiles.push_back(tile);
    }
  } else {
    CardButtonListTileParams back;
    back.icon = icons::kChevronLeft;
    back.titleText = state_->backLabel;
    back.subtitleText = groupTitle(*state_->chosen, "");
    back.showTrailingChevron = false;
    back.onTap = [this]() { chooseGroup(std::nullopt); };
    CardButton* backTile = CardButton::listTile(std::move(back));
    backTile->set_name("meal_plan_back");
    tiles.push_back(backTile);
    for (std::size_t i = 0; i < state_->weeks.size(); ++i) {
      const home::MealPlanWeekOption& week = state_->weeks[i];
      CardButtonListTileParams p;
      p.icon = icons::kCalendarMonth;
      p.titleText = week.title;
      p.subtitleText = week.caption;
      p.onTap = [this, i]() {
        // Week tiles are built only while a group is chosen, but reading an empty optional would
        // be undefined, so the tap checks again.
        if (!state_->chosen) return;
        UtilService::closeDialog(*this,
                                 MealPlanDownloadChoice{*state_->chosen, state_->weeks[i].monday});
      };
      CardButton* tile = CardButton::listTile(std::move(p));
      tile->set_name("meal_plan_week_" + std::to_string(i));
      tiles.push_back(tile);
    }
  }
  for (Gtk::Widget* tile : tiles)
    body.pack_start(*tile, false, false);
  // GTK 3 widgets start hidden, so tiles added after the dialog is on screen need this call.
  // During the constructor's fill the dialog is not mapped yet, and the focus is left alone.
  body.show_all();
  // The keyboard stays in the dialog when the tile it was on is replaced.
  if (!tiles.empty() && get_mapped()) tiles.front()->grab_focus();
}

Future<std::optional<MealPlanDownloadChoice>> MealPlanDownloadDialog::show(
    Gtk::Widget& context, std::vector<MealGroup> groups,
    std::vector<home::MealPlanWeekOption> weeks) {
  auto dialog = std::make_unique<MealPlanDownloadDialog>(std::move(groups), std::move(weeks),
                                                         AppLocalizations::of(context),
                                                         displayLanguageOf(context));
  return UtilService::showDialogDefault<MealPlanDownloadChoice>(context, std::move(dialog), true);
}

}  // namespace mensalo
