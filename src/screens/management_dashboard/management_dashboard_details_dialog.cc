/*
 * Shows the status details of the dashboard in a dialog and keeps them current while it is open.
 * The list is built from a state by buildStatusDetails and sits in a named holder box, which the
 * constructor finds again after the base dialog has been made. Each update takes a snapshot of the
 * new content and swaps the list only if it differs from the one shown.
 */
#include "src/screens/management_dashboard/management_dashboard_details_dialog.h"

#include <gtkmm/label.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/management_dashboard_failures.h"
#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/screens/management_dashboard/management_dashboard_status.h"
#include "src/widgets/toolkit_texts.h"

namespace mensalo {

namespace {

// Runs while the base class is being constructed, before the dialog's own members exist, so the
// holder cannot be stored here and is looked up by its name later.
DefaultDialogParams detailsParams(const ManagementDashboardScreenState& state,
                                  const AppLocalizations& texts, const Theme& theme) {
  DefaultDialogParams params;
  params.title = texts.screen_management_dashboard_details();
  // The list stands in a holder of its own, where a new state puts its successor.
  auto* holder = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  holder->set_name("management_dashboard_details_holder");
  holder->pack_start(*buildStatusDetails(state, texts, theme), false, false);
  holder->show();
  params.children = {holder};
  params.maxWidth = ManagementDashboardDetailsDialog::kWidth;
  return params;
}

}  // namespace

// Returns a managed widget, already shown, that the caller has to pack into a container.
Gtk::Box* buildStatusDetails(const ManagementDashboardScreenState& state,
                             const AppLocalizations& texts, const Theme& theme) {
  const ColorScheme& s = theme.colorScheme;
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  list->set_name("management_dashboard_details_list");
  for (const StatusDetail& detail : statusDetails(state, texts)) {
    // The entry for the failure list reads state.data without a check, so statusDetails may set
    // this flag only for a state that has data.
    if (detail.failureList) {
      list->pack_start(*Gtk::make_managed<ManagementDashboardFailures>(
                           state.data->failures, state.costCenters, texts, theme),
                       false, false);
      continue;
    }
    auto* label = makeTextLabel(detail.text, theme.textTheme.bodyMedium, theme,
                                detail.warning ? s.error : s.onSurface);
    label->set_name(detail.key);
    label->set_selectable(true);
    // Has to follow set_selectable, which turns keyboard focus on; the text can be selected with
    // the pointer without making every line a Tab stop.
    label->set_can_focus(false);
    list->pack_start(*label, false, false);
  }
  capWrappingLabels(*list, 60);
  list->show_all();
  return list;
}

ManagementDashboardDetailsDialog::ManagementDashboardDetailsDialog(
    const ManagementDashboardScreenState& state, const AppLocalizations& texts, const Theme& theme)
    : DefaultDialog(detailsParams(state, texts, theme)), shown_(shownOf(state, texts)) {
  set_name("management_dashboard_details_dialog");
  holder_ = dynamic_cast<Gtk::Box*>(findDescendant(*this, "management_dashboard_details_holder"));
  if (Gtk::Widget* close = findDescendant(*this, "dialog_title_close")) {
    const std::string& tooltip = toolkitTexts(texts.localeCode).close;
    close->set_tooltip_text(tooltip);
    setAccessibleName(*close, tooltip);
  }
}

// Collects what the list is built from, apart from the theme, so a change of theme alone does not
// count as new content. A state without data has no failures.
ManagementDashboardDetailsDialog::Shown ManagementDashboardDetailsDialog::shownOf(
    const ManagementDashboardScreenState& state, const AppLocalizations& texts) {
  Shown shown{statusDetails(state, texts), {}, state.costCenters};
  if (state.data) shown.failures = state.data->failures;
  return shown;
}

void ManagementDashboardDetailsDialog::update(const ManagementDashboardScreenState& state,
                                              const AppLocalizations& texts, const Theme& theme) {
  Shown now = shownOf(state, texts);
  if (holder_ == nullptr || now == shown_) return;
  // Stored before the list is rebuilt, so the next update compares with what is then on screen.
  shown_ = std::move(now);
  // get_children returns a separate vector, so removing widgets does not disturb the loop. A
  // removed managed widget stays alive until it is deleted.
  for (Gtk::Widget* old : holder_->get_children()) {
    holder_->remove(*old);
    delete old;
  }
  holder_->pack_start(*buildStatusDetails(state, texts, theme), false, false);
}

// Clears the flag besides releasing it: code that still holds a locked copy of the token can read
// there that the dialog is gone.
ManagementDashboardDetailsDialog::~ManagementDashboardDetailsDialog() {
  *token_ = false;
}

}  // namespace mensalo
