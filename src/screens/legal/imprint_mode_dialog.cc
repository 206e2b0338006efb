/*
 * Builds the dialog that picks an environment and the one shown while the change runs. The first
 * is described by a parameter object made before its base class is constructed; its content comes
 * from a callback that receives the dialog widget, which the cards need to close it. A card closes
 * it with an ImprintModeChoice as the result, the close button without one, and the opener acts on
 * that. The second offers no control, so its opener has to close it.
 */
#include "src/screens/legal/imprint_mode_dialog.h"
#include "src/widgets/circular_progress_indicator.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/card_button.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kDialogGap = 15;

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// to a newly added mode. The key serves as tile key and widget name, so it has to differ between
// modes.
const char* modeKey(AppMode mode) {
  switch (mode) {
    case AppMode::production:
      return "imprint_mode_production";
    case AppMode::test:
      return "imprint_mode_test";
    case AppMode::local:
      return "imprint_mode_local";
    case AppMode::unitTest:
      break;
  }
  return "imprint_mode_unit_test";
}

DefaultDialogParams paramsFor(AppMode current,
                              const std::shared_ptr<const AppLocalizations>& l10n) {
  DefaultDialogParams params;
  params.title = l10n ? l10n->screen_imprint_dialog_mode_title() : std::string("Modus");
  params.showSubmit = false;
  params.maxWidth = 520;
  // The captures are copies because the callback can run after this function has returned and its
  // parameters are gone.
  params.childrenBuilder = [current, l10n](Gtk::Widget& dialog) {
    const Theme& theme = WidgetTheme::current();
    std::vector<Gtk::Widget*> children;
    auto* icon = information::glyph(icons::kSettings, 32, theme.colorScheme.primary);
    icon->set_halign(Gtk::ALIGN_CENTER);
    children.push_back(icon);
    auto* hint = information::label(
        l10n ? l10n->screen_imprint_dialog_mode_content_hint() : std::string(),
        information::styled(theme, theme.textTheme.bodyMedium, theme.colorScheme.onSurface));
    hint->property_margin_top() = kDialogGap;
    children.push_back(hint);
    auto tile = [&dialog](const std::string& key, char32_t glyph, const std::string& title,
                          const std::string& subtitle, ImprintModeChoice choice) {
      CardButtonListTileParams p;
      p.listTileKey = key;
      p.icon = glyph;
      p.titleText = title;
      p.subtitleText = subtitle;
      p.showTrailingChevron = false;
      // The choice is copied into the handler, as the tile parameter is gone by the time of a tap.
      // Its type has to stay the one the opener asks showDialogDefault for.
      p.onTap = [&dialog, choice]() { UtilService::closeDialog(dialog, choice); };
      CardButton* card = CardButton::listTile(std::move(p));
      card->set_name(key);
      card->property_margin_top() = kDialogGap;
      return card;
    };
    for (AppMode mode : ImprintModeDialog::offeredModes(current)) {
      children.push_back(
          tile(modeKey(mode), icons::kSettings, AppModeExtension::getName(mode, l10n.get()),
               AppModeExtension::getDescription(mode, l10n.get()), ImprintModeChoice{mode, false}));
    }
    // The opener tests the mode first, so a mode set here would start a switch instead of showing
    // the notice.
    children.push_back(tile("imprint_mode_debug_service_modal", icons::kInfo, "Show service modal",
                            "Debug: ignore dates, respect platform",
                            ImprintModeChoice{std::nullopt, true}));
    return children;
  };
  const std::string close = l10n ? l10n->screen_imprint_dialog_mode_button_close() : "Close";
  auto* button = makeFilledIconButton(icons::kClose, close);
  button->set_name("imprint_mode_close");
  // The click signal belongs to Gtk::Button; for another kind of widget the cast gives null and no
  // handler is connected.
  if (auto* asButton = dynamic_cast<Gtk::Button*>(button)) {
    asButton->signal_clicked().connect([asButton]() { UtilService::closeDialog(*asButton); });
  }
  params.actions = {button};
  return params;
}

// The progress dialog of an environment change.
class SwitchingDialog : public DialogSurface {
 public:
  explicit SwitchingDialog(const std::string& message) {
    set_name("imprint_environment_switching");
    const Theme& theme = WidgetTheme::current();
    auto* box = information::column(20);
    box->property_margin() = 28;
    auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
        36, 4, WidgetTheme::current().colorScheme.primary);
    box->pack_start(*spinner, false, false);
    auto* text = information::label(message, information::styled(theme, theme.textTheme.bodyMedium,
                                                                 theme.colorScheme.onSurface));
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->set_xalign(0.5);
    text->set_max_width_chars(40);
    box->pack_start(*text, false, false);
    pack_start(*box, true, true);
    setAccessibleName(*this, message);
    // GTK 3 widgets start hidden, so the content has to be shown explicitly.
    show_all();
  }
};

}  // namespace

ImprintModeDialog::ImprintModeDialog(AppMode current, std::shared_ptr<const AppLocalizations> l10n)
    : DefaultDialog(paramsFor(current, l10n ? l10n : AppLocalizations::current())) {
  set_name("imprint_mode_dialog");
}

// Filtering a fixed list keeps the order stable: from test the result is production, local. From
// unit test nothing is filtered out and three modes come back.
std::vector<AppMode> ImprintModeDialog::offeredModes(AppMode current) {
  std::vector<AppMode> modes;
  for (AppMode mode : {AppMode::production, AppMode::test, AppMode::local}) {
    if (mode != current) modes.push_back(mode);
  }
  return modes;
}

std::unique_ptr<Gtk::Widget> makeEnvironmentSwitchingDialog(const std::string& message) {
  return std::make_unique<SwitchingDialog>(message);
}

}  // namespace mensalo
