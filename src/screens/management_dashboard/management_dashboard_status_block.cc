#include "src/screens/management_dashboard/management_dashboard_status_block.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/progressbar.h>

#include <algorithm>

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
constexpr int kProgressGap = 8;
// The bar's height, as its style sheet sets it.
constexpr int kBarHeight = 4;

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

// The room of the progress line, kept whether or not it shows, so that the page below does not
// move while a calculation is followed: the text (as tall as the given one would be) above the
// bar, which stands at the bottom.
class ManagementDashboardStatusBlock::ProgressArea : public Gtk::Box {
 public:
  ProgressArea() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, kProgressGap) {
    set_name("management_dashboard_progress_area");
  }

  // What the room is measured with while no text shows.
  void setReservedText(std::string text) {
    if (text == reserved_) return;
    reserved_ = std::move(text);
    queue_resize();
  }
  void place(Gtk::Label& text, Gtk::ProgressBar& bar) {
    text_ = &text;
    pack_start(text, false, false);
    pack_end(bar, false, false);
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    int min = 0, nat = 0;
    get_preferred_width_vfunc(min, nat);
    get_preferred_height_for_width_vfunc(nat, minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_height_for_width_vfunc(width, minimum, natural);
    const int reserved = reservedHeight(width);
    minimum = std::max(minimum, reserved);
    natural = std::max(natural, reserved);
  }

 private:
  int reservedHeight(int width) const {
    if (text_ == nullptr) return 0;
    auto layout = const_cast<Gtk::Label*>(text_)->create_pango_layout(reserved_);
    if (auto attributes = text_->get_attributes(); attributes.gobj() != nullptr) {
      layout->set_attributes(attributes);
    }
    layout->set_width(std::max(1, width) * PANGO_SCALE);
    layout->set_wrap(Pango::WRAP_WORD_CHAR);
    int w = 0, h = 0;
    layout->get_pixel_size(w, h);
    return h + kProgressGap + kBarHeight;
  }

  Gtk::Label* text_ = nullptr;
  std::string reserved_;
};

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
  progressText_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  progressText_->set_no_show_all(true);
  // One bar: it follows a calculation's fraction, or pulses while nothing is known yet.
  progressBar_ = Gtk::make_managed<Gtk::ProgressBar>();
  progressBar_->set_pulse_step(0.1);
  progressBar_->set_no_show_all(true);
  progressArea_ = Gtk::make_managed<ProgressArea>();
  progressArea_->place(*progressText_, *progressBar_);
  pack_start(*progressArea_, false, false);
  show_all();
}

// The bar's tick callback ends with the bar, which goes before this box.
ManagementDashboardStatusBlock::~ManagementDashboardStatusBlock() = default;

void ManagementDashboardStatusBlock::setPulsing(bool pulsing) {
  if (pulsing == (tick_ != 0)) return;
  if (!pulsing) {
    gtk_widget_remove_tick_callback(GTK_WIDGET(progressBar_->gobj()), tick_);
    tick_ = 0;
    return;
  }
  // The bar moves on the frame clock, a step every tenth of a second, only while it is drawn.
  tick_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(progressBar_->gobj()),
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
  const bool enabled = refreshEnabled(state);
  if (!enabled && refresh_->is_focus()) {
    // The keyboard waits on the neighbour while the refresh it started runs, and goes back after
    // unless it has been moved on meanwhile.
    details_->grab_focus();
    refocusRefresh_ = details_->is_focus();
  }
  refresh_->set_sensitive(enabled);
  if (enabled && refocusRefresh_) {
    refocusRefresh_ = false;
    if (details_->is_focus()) refresh_->grab_focus();
  }
  if (auto* glyph = dynamic_cast<ui::IconGlyph*>(refresh_->get_child())) {
    glyph->setColor(toRgba(refresh_->get_sensitive() ? s.primary : s.onSurface.withAlpha(97)));
  }

  const StatusProgress shown = statusProgress(state);
  const bool determinate = shown == StatusProgress::calculation && showsProgressBar(state);
  const bool pulsing = shown == StatusProgress::indeterminate;
  applyTextStyle(*progressText_, theme.textTheme.bodySmall, theme, s.onSurfaceVariant);
  // The room is kept for the text as the newest progress, or a first one, would read.
  ManagementDashboardProgress sample;
  if (state.progress) sample = *state.progress;
  progressArea_->setReservedText(progressText(sample, texts));
  progressText_->set_visible(shown == StatusProgress::calculation);
  if (shown == StatusProgress::calculation) {
    progressText_->set_text(progressText(*state.progress, texts));
  }
  setPulsing(pulsing);
  progressBar_->set_visible(determinate || pulsing);
  // The key tells the two uses apart; screen readers hear the progress or what is loading.
  progressBar_->set_name(pulsing ? "management_dashboard_progress_indeterminate"
                                 : "management_dashboard_progress");
  if (determinate) {
    progressBar_->set_fraction(state.progress->fraction());
    setAccessibleName(*progressBar_, progressText_->get_text());
  } else if (pulsing) {
    setAccessibleName(*progressBar_, refreshText);
  }
  const std::string height = "; border:none; min-height:" + std::to_string(kBarHeight) + "px; }";
  setWidgetStylesheet(
      *progressBar_,
      "progressbar progress { background-color:" + s.primary.toCss() + height +
          " progressbar trough { background-color:" + s.primary.withAlpha(41).toCss() + height);
}

}  // namespace mensalo
