/*
 * Builds a dialog's title row and keeps its colours in step with the theme. The constructor packs
 * the label first and the close button second, then calls restyle, which finds them again by that
 * order; each later theme change runs restyle once more.
 */
#include "src/widgets/dialog_title.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

DialogTitle::DialogTitle(std::optional<std::string> title)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) {
  set_name("dialog_title");
  auto* label = Gtk::make_managed<Gtk::Label>(title.value_or(""));
  label->set_name("dialog_title_text");
  label->set_xalign(0);
  label->set_line_wrap(true);
  a11y::markDialogTitle(*label);
  pack_start(*label, true, true);
  auto* close = Gtk::make_managed<Gtk::Button>();
  close->set_name("dialog_title_close");
  close->get_style_context()->add_class("icon");
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(icons::kClose, 24);
  glyph->set_name("dialog_title_close_icon");
  close->add(*glyph);
  close->set_valign(Gtk::ALIGN_CENTER);
  close->signal_clicked().connect([this]() { UtilService::popTop(*this); });
  // The cross alone says nothing to a screen reader: the button is named by what it does.
  auto catalogue = AppLocalizations::current();
  a11y::setName(*close, catalogue ? catalogue->screen_imprint_dialog_mode_button_close() : "");
  pack_start(*close, false, false);
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &DialogTitle::restyle));
  restyle();
  show_all();
}

void DialogTitle::restyle() {
  const Theme& theme = WidgetTheme::current();
  // Packing order matters here: child 0 is the label and child 1 the button holding the glyph. A
  // widget packed before either would take its styling, and the unchecked cast to Gtk::Bin needs
  // child 1 to be a single-child container.
  auto children = get_children();
  if (children.size() < 2) return;
  // A copy, so the weight and colour set below leave the theme's own bodyLarge as it is.
  TextStyle style = theme.textTheme.bodyLarge;
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  style.fontWeight = 700;
  style.color = theme.colorScheme.primary;
  setWidgetCss(*children[0], textStyleCss(style));
  if (auto* glyph =
          dynamic_cast<ui::IconGlyph*>(static_cast<Gtk::Bin*>(children[1])->get_child())) {
    glyph->setColor(toRgba(theme.colorScheme.onSurfaceVariant));
  }
}

}  // namespace mensalo
