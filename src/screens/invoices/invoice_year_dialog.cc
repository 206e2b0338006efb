/*
 * Builds the dialog in which one calendar year is picked from a grid. The constructor hands a set
 * of parameters to the general dialog, whose builder callback later creates the year buttons. A
 * click on a year closes the dialog with that number as its result, so no submit button is needed,
 * while cancel closes it without one.
 */
#include "src/screens/invoices/invoice_year_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/shell/profile_switcher_dialog.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

void styleYearButton(Gtk::Button& button, bool selected) {
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& scheme = theme.colorScheme;
  // An unselected year has a fully transparent fill and is tinted only under the pointer. The
  // selected one keeps its fill on hover.
  const Color fill = selected ? scheme.primary : scheme.surfaceContainerHigh.withAlpha(0);
  const Color hover = selected ? scheme.primary : scheme.onSurface.withAlpha(20);
  setWidgetStylesheet(button,
                      "button { border-radius: 18px; min-height: 36px; min-width: 72px; "
                      "border: none; box-shadow: none; background-image: none; "
                      "background-color: " +
                          fill.toCss() + "; } button:hover { background-color: " + hover.toCss() +
                          "; }");
  TextStyle style = theme.textTheme.bodyLarge;
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  style.color = selected ? scheme.onPrimary : scheme.onSurface;
  // The text is styled on the label itself, so the button must already have its label when this
  // runs.
  if (auto* label = dynamic_cast<Gtk::Label*>(button.get_child())) {
    setWidgetCss(*label, textStyleCss(style));
  }
}

Gtk::Widget* yearPicker(Gtk::Widget& dialog, int currentYear, int selectedYear) {
  auto* flow = Gtk::make_managed<Gtk::FlowBox>();
  flow->set_name("invoice_year_picker");
  flow->set_selection_mode(Gtk::SELECTION_NONE);
  flow->set_min_children_per_line(3);
  flow->set_max_children_per_line(3);
  flow->set_homogeneous(true);
  flow->set_row_spacing(8);
  flow->set_column_spacing(8);
  // Stays null when the selected year is not among those offered; the list then opens unscrolled.
  Gtk::Button* selected = nullptr;
  for (int year : InvoiceYearDialog::offeredYears(currentYear)) {
    auto* button = Gtk::make_managed<Gtk::Button>(std::to_string(year));
    button->set_name("invoice_year_" + std::to_string(year));
    button->set_relief(Gtk::RELIEF_NONE);
    styleYearButton(*button, year == selectedYear);
    // The year is captured by value because the loop variable changes. The dialog is captured by
    // reference, which holds as the buttons live inside it.
    button->signal_clicked().connect([&dialog, year]() { UtilService::closeDialog(dialog, year); });
    flow->add(*button);
    // The year buttons are the Tab stops, not the cells that hold them.
    if (auto* cell = dynamic_cast<Gtk::FlowBoxChild*>(button->get_parent())) {
      cell->set_can_focus(false);
    }
    if (year == selectedYear) selected = button;
  }
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_size_request(-1, InvoiceYearDialog::kPickerHeight);
  scroller->add(*flow);
  if (selected != nullptr) {
    // The picked year is in view and takes the focus when the dialog opens.
    selected->signal_map().connect([selected, scroller]() {
      int x = 0, y = 0;
      if (selected->translate_coordinates(*scroller, 0, 0, x, y)) {
        auto adjustment = scroller->get_vadjustment();
        // y is measured from the top of the visible part, so the current scroll value is added.
        // With value 0, y 400, a view of 200 and a button of 36 the result is 400 - 82 = 318,
        // which centres the button. The lower limit of 0 keeps the first rows at the top.
        adjustment->set_value(std::max(
            0.0, adjustment->get_value() + y -
                     (adjustment->get_page_size() - selected->get_allocated_height()) / 2));
      }
    });
  }
  return scroller;
}

DefaultDialogParams paramsFor(int currentYear, int selectedYear,
                              const std::shared_ptr<const AppLocalizations>& l10n) {
  DefaultDialogParams params;
  params.title = l10n ? l10n->screen_invoice_date_range_select_hint() : std::string();
  params.showSubmit = false;
  params.maxWidth = 520;
  // The builder runs after this function has returned, so it keeps copies of both years.
  params.childrenBuilder = [currentYear, selectedYear](Gtk::Widget& dialog) {
    return std::vector<Gtk::Widget*>{yearPicker(dialog, currentYear, selectedYear)};
  };
  const std::string cancel = l10n ? l10n->screen_login_dialog_button_cancel()
                                  : ProfileSwitcherDialog::toolkitCancelLabel();
  auto* button = makeFilledIconButton(icons::kClose, cancel);
  button->set_name("invoice_year_cancel");
  if (auto* asButton = dynamic_cast<Gtk::Button*>(button)) {
    // No value is passed, so the caller receives an empty result and keeps its year.
    asButton->signal_clicked().connect([asButton]() { UtilService::closeDialog(*asButton); });
  }
  params.actions = {button};
  return params;
}

}  // namespace

InvoiceYearDialog::InvoiceYearDialog(int currentYear, int selectedYear,
                                     std::shared_ptr<const AppLocalizations> l10n)
    : DefaultDialog(
          paramsFor(currentYear, selectedYear, l10n ? l10n : AppLocalizations::current())) {
  set_name("invoice_year_dialog");
}

std::vector<int> InvoiceYearDialog::offeredYears(int currentYear) {
  std::vector<int> years;
  // Both ends are included and the years ascend, with next year as the last. If kYearsBack were 3,
  // then 2024 would give 2021 to 2025, five years.
  for (int year = currentYear - kYearsBack; year <= currentYear + 1; ++year)
    years.push_back(year);
  return years;
}

}  // namespace mensalo
