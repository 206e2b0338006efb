/*
 * Builds a dialog with a question and three buttons and hands the choice to its opener as the
 * dialog's result: none, true or false. The content is assembled in a free function before the
 * base class is constructed, so the buttons close the dialog through themselves and not through a
 * dialog pointer. The constructor then only names the dialog and sets its opening focus.
 */
#include "src/screens/management_dashboard/management_dashboard_refresh_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/services/util_service.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/wrap_box.h"

namespace mensalo {

namespace {

Gtk::Button* outlinedIconButton(char32_t glyph, const std::string& label) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->get_style_context()->add_class("outlined");
  // A button holds a single child, so the icon and the label share one row.
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* icon = Gtk::make_managed<ui::IconGlyph>(glyph, 18);
  icon->set_valign(Gtk::ALIGN_CENTER);
  row->pack_start(*icon, false, false);
  row->pack_start(*Gtk::make_managed<Gtk::Label>(upperCaseLabel(label)), false, false);
  row->set_halign(Gtk::ALIGN_CENTER);
  button->add(*row);
  return button;
}

DefaultDialogParams refreshParams(const AppLocalizations& texts) {
  DefaultDialogParams params;
  params.title = texts.screen_management_dashboard_refresh();
  auto* text = Gtk::make_managed<Gtk::Label>(texts.screen_management_dashboard_refresh_choice());
  text->set_name("management_dashboard_refresh_text");
  text->set_xalign(0);
  text->set_line_wrap(true);
  text->set_max_width_chars(60);
  params.children = {text};

  auto* cancel =
      Gtk::make_managed<Gtk::Button>(upperCaseLabel(toolkitTexts(texts.localeCode).cancel));
  cancel->set_name("management_dashboard_refresh_cancel");
  cancel->get_style_context()->add_class("text");
  // The handler captures its own button, which exists as long as it can be clicked. Closing
  // without a value is the answer on which the screen changes nothing.
  cancel->signal_clicked().connect([cancel]() { UtilService::closeDialog(*cancel); });

  auto* recalculate =
      outlinedIconButton(icons::kCalculate, texts.screen_management_dashboard_recalculate());
  recalculate->set_name("management_dashboard_recalculate");
  // The any must hold a bool, because the screen opens this dialog with showDialogDefault<bool>
  // and passes the value to load as its refresh flag.
  recalculate->signal_clicked().connect(
      [recalculate]() { UtilService::closeDialog(*recalculate, std::any(true)); });

  // The clicked signal needs the button type, so the cast holds only while makeFilledIconButton
  // builds a Gtk::Button.
  auto* reload = static_cast<Gtk::Button*>(
      makeFilledIconButton(icons::kRefresh, texts.screen_management_dashboard_reload()));
  reload->set_name("management_dashboard_reload");
  reload->signal_clicked().connect(
      [reload]() { UtilService::closeDialog(*reload, std::any(false)); });
  reload->set_can_default(true);
  // One row while the three answers fit the dialog, else wrapped to its end.
  auto* actions = Gtk::make_managed<WrapBox>(15, 8, true);
  actions->set_name("management_dashboard_refresh_actions");
  actions->append(*cancel);
  actions->append(*recalculate);
  actions->append(*reload);
  params.actions = {actions};
  params.maxWidth = ManagementDashboardRefreshDialog::kWidth;
  return params;
}

}  // namespace

ManagementDashboardRefreshDialog::ManagementDashboardRefreshDialog(const AppLocalizations& texts)
    : DefaultDialog(refreshParams(texts)) {
  set_name("management_dashboard_refresh_dialog");
  // The reload answer takes the keyboard when the dialog opens.
  signal_map().connect([this]() {
    // The button pointer stayed behind in refreshParams, so the button is found by the name set
    // there. If the two strings differ, nothing takes the focus here.
    if (Gtk::Widget* reload = findDescendant(*this, "management_dashboard_reload")) {
      reload->grab_focus();
    }
  });
}

ManagementDashboardRefreshDialog::~ManagementDashboardRefreshDialog() {
  *token_ = false;
}

}  // namespace mensalo
