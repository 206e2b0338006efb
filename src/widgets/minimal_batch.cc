/*
 * Styles a label as a badge through a stylesheet that restyle() builds from two colours and a
 * density. A badge made with the public constructor keeps the colours it was given. One made
 * through themed() has a role, from which restyle() reads its colours again at each theme change.
 * The text shown is upper-case, while label_ keeps the caller's spelling.
 */
#include "src/widgets/minimal_batch.h"

#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

MinimalBatch::MinimalBatch(Color backgroundColor, Color foregroundColor, std::string label,
                           VisualDensity density)
    : background_(backgroundColor),
      foreground_(foregroundColor),
      label_(std::move(label)),
      density_(density) {
  set_name("minimal_batch");
  // Reads the member, since the parameter has already been moved from.
  set_text(upperCaseLabel(label_));
  set_single_line_mode(true);
  set_valign(Gtk::ALIGN_CENTER);
  set_halign(Gtk::ALIGN_START);
  restyle();
}

MinimalBatch* MinimalBatch::themed(Role role, std::string label, VisualDensity density) {
  // The constructor styles the badge before role_ is set, so these default colours last only until
  // the restyle() below.
  auto* batch = Gtk::make_managed<MinimalBatch>(Color(), Color(), std::move(label), density);
  batch->role_ = role;
  batch->restyle();
  // A widget is sigc::trackable, so this connection ends with the badge.
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*batch, &MinimalBatch::restyle));
  return batch;
}

MinimalBatch* MinimalBatch::primary(std::string label, VisualDensity density) {
  return themed(Role::primary, std::move(label), density);
}

MinimalBatch* MinimalBatch::secondary(std::string label) {
  return themed(Role::secondary, std::move(label), VisualDensity::comfortable);
}

MinimalBatch* MinimalBatch::error(std::string label) {
  return themed(Role::error, std::move(label), VisualDensity::comfortable);
}

void MinimalBatch::restyle() {
  if (role_) {
    const ColorScheme& s = WidgetTheme::current().colorScheme;
    switch (*role_) {
      case Role::primary:
        background_ = s.primary;
        foreground_ = s.onPrimary;
        break;
      case Role::secondary:
        background_ = s.secondary;
        foreground_ = s.onSecondary;
        break;
      case Role::error:
        background_ = s.error;
        foreground_ = s.onError;
        break;
    }
  }
  // Only the side padding depends on density: 5 px when compact, otherwise 10 px.
  const int side = density_ == VisualDensity::compact ? 5 : 10;
  setWidgetStylesheet(
      *this, "label { background-color: " + background_.toCss() +
                 "; color: " + foreground_.toCss() + "; border-radius: " + std::to_string(kRadius) +
                 "px; padding: 2px " + std::to_string(side) +
                 "px; font-size: " + std::to_string(static_cast<int>(kFontSize)) + "px; }");
}

}  // namespace mensalo
