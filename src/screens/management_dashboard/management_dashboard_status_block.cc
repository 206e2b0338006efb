#include "src/screens/management_dashboard/management_dashboard_status_block.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/screens/management_dashboard/management_dashboard_status.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr gint64 kPulseMicros = 100000;

Gtk::Button* iconButton(const std::string& name, ui::IconGlyph*& glyph, char32_t icon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->get_style_context()->add_class("text");
  glyph = Gtk::make_managed<ui::IconGlyph>(icon, 24);
  button->add(*glyph);
  button->set_valign(Gtk::ALIGN_CENTER);
  return button;
}

}  // namespace

ManagementDashboardStatusBlock::ManagementDashboardStatusBlock(std::function<void()> onDetails,
                                                               std::function<void()> onRefresh)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  set_name("management_dashboard_status_block");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  status_ = Gtk::make_managed<Gtk::Label>();
  status_->set_name("management_dashboard_status");
  status_->set_xalign(0);
  status_->set_line_wrap(true);
  status_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  row->pack_start(*status_, true, true);
  details_ = iconButton("management_dashboard_details", detailsIcon_, icons::kInfo);
  details_->signal_clicked().connect([onDetails]() {
    if (onDetails) onDetails();
  });
  row->pack_start(*details_, false, false);
  ui::IconGlyph* refreshIcon = nullptr;
  refresh_ = iconButton("management_dashboard_refresh", refreshIcon, icons::kRefresh);
  refresh_->signal_clicked().connect([onRefresh]() {
    if (onRefresh) onRefresh();
  });
  row->pack_start(*refresh_, false, false);
  pack_start(*row, false, false);

  progressText_ = Gtk::make_managed<Gtk::Label>();
  progressText_->set_name("management_dashboard_progress_label");
  progressText_->set_xalign(0);
  progressText_->set_line_wrap(true);
  progressText_->set_no_show_all(true);
  pack_start(*progressText_, false, false);
  progressBar_ = Gtk::make_managed<Gtk::ProgressBar>();
  progressBar_->set_name("management_dashboard_progress");
  progressBar_->set_no_show_all(true);
  pack_start(*progressBar_, false, false);
  pulseBar_ = Gtk::make_managed<Gtk::ProgressBar>();
  pulseBar_->set_name("management_dashboard_progress_indeterminate");
  pulseBar_->set_pulse_step(0.1);
  pulseBar_->set_no_show_all(true);
  pack_start(*pulseBar_, false, false);
  show_all();
}

// The bar's tick callback ends with the bar, which goes before this box.
ManagementDashboardStatusBlock::~ManagementDashboardStatusBlock() = default;

void ManagementDashboardStatusBlock::setPulsing(bool pulsing) {
  if (pulsing == (tick_ != 0)) return;
  if (!pulsing) {
    gtk_widget_remove_tick_callback(GTK_WIDGET(pulseBar_->gobj()), tick_);
    tick_ = 0;
    return;
  }
  // The bar moves on the frame clock, a step every tenth of a second, only while it is drawn.
  tick_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(pulseBar_->gobj()),
      +[](GtkWidget* bar, GdkFrameClock* clock, gpointer data) -> gboolean {
        auto* self = static_cast<ManagementDashboardStatusBlock*>(data);
        const gint64 now = gdk_frame_clock_get_frame_time(clock);
        if (now - self->lastPulse_ >= kPulseMicros) {
          self->lastPulse_ = now;
          gtk_progress_bar_pulse(GTK_PROGRESS_BAR(bar));
        }
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
}

void ManagementDashboardStatusBlock::update(const ManagementDashboardScreenState& state,
                                            const AppLocalizations& texts) {
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  status_->set_text(statusText(state, texts));
  applyTextStyle(*status_, theme.textTheme.bodySmall, theme, s.onSurface);

  const std::string detailsText = texts.screen_management_dashboard_details();
  details_->set_tooltip_text(detailsText);
  setAccessibleName(*details_, detailsText);
  const bool attention = needsAttention(state);
  detailsIcon_->setFill(attention ? 1 : 0);
  detailsIcon_->setColor(toRgba(attention && state.error ? s.error : s.primary));

  const std::string refreshText = texts.screen_management_dashboard_refresh();
  refresh_->set_tooltip_text(refreshText);
  setAccessibleName(*refresh_, refreshText);
  refresh_->set_sensitive(refreshEnabled(state));
  if (auto* glyph = dynamic_cast<ui::IconGlyph*>(refresh_->get_child())) {
    glyph->setColor(toRgba(refresh_->get_sensitive() ? s.primary : s.onSurface.withAlpha(97)));
  }

  const StatusProgress shown = statusProgress(state);
  progressText_->set_visible(shown == StatusProgress::calculation);
  progressBar_->set_visible(shown == StatusProgress::calculation && showsProgressBar(state));
  pulseBar_->set_visible(shown == StatusProgress::indeterminate);
  setPulsing(shown == StatusProgress::indeterminate);
  if (shown == StatusProgress::calculation) {
    progressText_->set_text(progressText(*state.progress, texts));
    applyTextStyle(*progressText_, theme.textTheme.bodySmall, theme, s.onSurfaceVariant);
    progressBar_->set_fraction(state.progress->fraction());
    setAccessibleName(*progressBar_, progressText_->get_text());
  }
  const std::string bar =
      "progressbar progress { background-color:" + s.primary.toCss() +
      "; border:none; min-height:4px; } progressbar trough { background-color:" +
      s.primary.withAlpha(41).toCss() + "; border:none; min-height:4px; }";
  setWidgetStylesheet(*progressBar_, bar);
  setWidgetStylesheet(*pulseBar_, bar);
}

}  // namespace mensalo
