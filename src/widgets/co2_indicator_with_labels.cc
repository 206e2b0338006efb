/*
 * Puts the CO2 scale above a row of five level names and sizes both from the same width, so that
 * each name lines up with its field in the artwork. The constructor builds the widgets and fills
 * labels_ in level order before it connects the signals. From then on, a change of widget
 * hierarchy rewrites the texts and a theme change reruns restyle().
 */
#include "src/widgets/co2_indicator_with_labels.h"

#include <gtkmm/label.h>

#include <cmath>

#include "src/generated/i18n/app_localizations.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

Co2IndicatorWithLabels::Co2IndicatorWithLabels(double kilograms,
                                               std::optional<std::string> localeName, double width)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kLabelGap) {
  set_name("co2IndicatorWithLabels");
  set_halign(Gtk::ALIGN_CENTER);
  indicator_ = Gtk::make_managed<Co2Indicator>(kilograms, std::move(localeName), width, false);
  pack_start(*indicator_, false, false);

  // Each name stands centred under its level's field.
  const double cell = width * Co2Indicator::kFieldWidth / Co2Indicator::kScaleWidth;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->set_name("co2IndicatorLabels");
  row->set_halign(Gtk::ALIGN_START);
  const double start = width * Co2Indicator::kFirstFieldStart / Co2Indicator::kScaleWidth;
  // This rounds the same edge as the first label's left below, so the row and its first cell begin
  // on one pixel.
  row->set_margin_start(static_cast<int>(std::lround(start)));
  auto l10n = AppLocalizations::of(*this);
  for (int level = 1; level <= 5; ++level) {
    auto* label = Gtk::make_managed<Gtk::Label>(Co2Indicator::levelNameForLevel(level, l10n.get()));
    label->set_name("co2LevelLabel_" + std::to_string(level));
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
    // With ellipsizing on, this keeps the natural width tiny, so the size request below sets the
    // cell and a long name is cut instead of pushing its neighbours aside.
    label->set_max_width_chars(1);
    label->set_justify(Gtk::JUSTIFY_CENTER);
    label->set_xalign(0.5);
    // Whole pixels from the exact edges, so that the rounding does not add up along the row.
    const long left = std::lround(start + (level - 1) * cell);
    // At width 225.83 the edges round to 81, 109, 137, 166, 194 and 222, giving cells of 28, 28,
    // 29, 28 and 28 pixels.
    const long right = std::lround(start + level * cell);
    label->set_size_request(static_cast<int>(right - left), -1);
    row->pack_start(*label, false, false);
    labels_.push_back(label);
  }
  pack_start(*row, false, false);
  // The catalogue is looked up from the widget's place in the tree, so the names are read again
  // whenever that place changes.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    auto texts = AppLocalizations::of(*this);
    for (int level = 1; level <= 5; ++level)
      labels_[level - 1]->set_text(Co2Indicator::levelNameForLevel(level, texts.get()));
  });
  // A tracked slot: it goes with the widget.
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &Co2IndicatorWithLabels::restyle));
  restyle();
  show_all();
}

void Co2IndicatorWithLabels::restyle() {
  const Theme& theme = WidgetTheme::current();
  TextStyle style = theme.textTheme.labelSmall;
  // Works on a copy of the theme's style: the family falls back to the theme's, and a colour
  // already set wins over onSurface.
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  style.fontSize = kLabelFontSize;
  style.fontWeight = 700;
  style.color = style.color.value_or(theme.colorScheme.onSurface);
  for (Gtk::Label* label : labels_)
    setWidgetCss(*label, textStyleCss(style));
}

}  // namespace mensalo
