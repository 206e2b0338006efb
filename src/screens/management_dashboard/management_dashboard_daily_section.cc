/*
 * Builds the dashboard's rows of daily figures once, in the constructor, and afterwards only moves
 * them. Each day becomes a tile, which takes its texts from dailyFigures and starts with all
 * figures on one grid line. A single width watch on the card then picks an arrangement through
 * dailyFiguresLayout, and layOut passes it to every tile, which repositions its existing widgets.
 * No method takes new data, so changed figures or texts need a new section.
 */
#include "src/screens/management_dashboard/management_dashboard_daily_section.h"

#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "src/extensions/date_format.h"
#include "src/extensions/label_value.h"
#include "src/extensions/number_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/management_dashboard_data.h"
#include "src/screens/management_dashboard/management_dashboard_parts.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/text_layout.h"

namespace mensalo {

namespace {

// Shown for an absent value only; a value that is present and zero is formatted as a number.
constexpr const char* kMissing = "–";
// Serves both as the grid's column spacing and in the fit calculation of dailyFiguresLayout; the
// two must agree, or the chosen arrangement would not match the room it takes.
constexpr int kFigureGap = 12;
constexpr int kLineGap = 8;

// Shows the day number above a marker, which is the word for today or else the short month. The
// index goes into the widget name only.
Gtk::Widget* dateBox(const ManagementDashboardDay& day, std::size_t index,
                     const AppLocalizations& texts, const Theme& theme) {
  const ColorScheme& s = theme.colorScheme;
  auto* box = Gtk::make_managed<DashboardCard>(s.primary.withAlpha(31), std::nullopt, 2, 2);
  box->set_name("management_dashboard_day_date_" + std::to_string(index));
  box->set_size_request(ManagementDashboardDailySection::kDateBox,
                        ManagementDashboardDailySection::kDateBox);
  // Keeps the box at the top of the row when the figures beside it stack into several lines.
  box->set_valign(Gtk::ALIGN_START);
  const date::year_month_day date = day.date.calendarDate();
  TextStyle dayStyle = theme.textTheme.titleLarge;
  dayStyle.fontSize = 20;
  dayStyle.fontWeight = 700;
  auto* number =
      makeStyledLabel(formatDaySkeleton(date, "dd", texts.localeCode), dayStyle, theme, s.primary);
  TextStyle markerStyle = theme.textTheme.labelSmall;
  markerStyle.fontSize = 10;
  const std::string marker = day.isToday ? texts.screen_management_dashboard_today()
                                         : formatDaySkeleton(date, "MMM", texts.localeCode);
  auto* mark = makeStyledLabel(upperCaseLabel(marker), markerStyle, theme, s.primary);
  // Ellipsis and the width cap keep a long translated marker from pushing the box beyond its
  // requested size, which is only a minimum.
  mark->set_ellipsize(Pango::ELLIPSIZE_END);
  mark->set_max_width_chars(6);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  column->set_valign(Gtk::ALIGN_CENTER);
  column->pack_start(*number, false, false);
  column->pack_start(*mark, false, false);
  // Expanding without filling leaves the column at its own height in the middle of the box.
  box->pack_start(*column, true, false);
  return box;
}

Gtk::Widget* figureWidget(const DailyFigure& f, const Theme& theme) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  TextStyle valueStyle = theme.textTheme.titleLarge;
  valueStyle.fontWeight = 700;
  auto* value = makeStyledLabel(f.value, valueStyle, theme, theme.colorScheme.onSurface);
  value->set_xalign(0);
  // An ellipsized label can shrink below its text width, so a long amount does not force the grid
  // wider than its room.
  value->set_ellipsize(Pango::ELLIPSIZE_END);
  auto* label = makeStyledLabel(f.label, theme.textTheme.bodySmall, theme,
                                theme.colorScheme.onSurfaceVariant);
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  column->pack_start(*value, false, false);
  column->pack_start(*label, false, false);
  column->set_hexpand(true);
  return column;
}

}  // namespace

// Works on the width left for the figures, not on that of the whole card; widths too small for two
// columns, even negative ones, give one per line.
DailyFiguresLayout dailyFiguresLayout(int width) {
  if (width >= ManagementDashboardDailySection::kSideBySideFrom) {
    return DailyFiguresLayout::sideBySide;
  }
  // A width of 300 gives 144 each, and 2 * 144 + 12 = 300 just fits. At 212 the columns are
  // exactly 100; at 211 the minimum of 100 still applies, 212 is too much and the figures go one
  // per line.
  const int each = std::max(100, (width - kFigureGap) / 2);
  return 2 * each + kFigureGap <= width ? DailyFiguresLayout::twoPerLine
                                        : DailyFiguresLayout::onePerLine;
}

// The order of the result is the order on screen and in the spoken text, since the tile places and
// reads the figures as they come.
std::vector<DailyFigure> dailyFigures(const ManagementDashboardDay& day,
                                      const AppLocalizations& texts) {
  const std::string& lang = texts.localeCode;
  std::vector<DailyFigure> figures;
  figures.push_back(
      {day.portions ? formatDecimal(static_cast<double>(*day.portions), lang) : kMissing,
       texts.screen_management_dashboard_portions()});
  figures.push_back({day.netRevenue ? formatEuro(*day.netRevenue, 0, lang) : kMissing,
                     texts.screen_management_dashboard_revenue()});
  // This figure carries two values: the margin on top, the profit per portion inside the label.
  // Either can be missing without the other, and the estimate mark is added only to a value that
  // exists.
  figures.push_back(
      {day.margin ? withEstimate(formatPercent(*day.margin, lang), day.isEstimated, texts)
                  : kMissing,
       texts.screen_management_dashboard_currency_per_portion(
           day.profitPerPortion
               ? withEstimate(formatEuro(*day.profitPerPortion, 2, lang), day.isEstimated, texts)
               : kMissing)});
  return figures;
}

// Builds the row and, in the same pass over the figures, one accessible name for it: the full
// date, then every figure with its label, separated by commas.
DailyFiguresListTile::DailyFiguresListTile(const ManagementDashboardDay& day, std::size_t index,
                                           const AppLocalizations& texts, const Theme& theme)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  set_name("management_dashboard_day_" + std::to_string(index));
  property_margin_top() = 8;
  property_margin_bottom() = 8;
  pack_start(*dateBox(day, index, texts, theme), false, false);
  figures_ = Gtk::make_managed<Gtk::Grid>();
  figures_->set_column_spacing(kFigureGap);
  figures_->set_row_spacing(kLineGap);
  figures_->set_column_homogeneous(true);
  figures_->set_valign(Gtk::ALIGN_CENTER);
  std::string spoken = formatDaySkeleton(day.date.calendarDate(), "yMMMMd", texts.localeCode);
  int column = 0;
  for (const DailyFigure& f : dailyFigures(day, texts)) {
    // All figures start in row 0, which matches the section's initial sideBySide value until a
    // width has been classified.
    figures_->attach(*figureWidget(f, theme), column++, 0);
    spoken += ", " + labelValue(&texts, f.label, f.value);
  }
  pack_start(*figures_, true, true);
  setAccessibleName(*this, spoken);
}

// Computes every position from the figure's index alone, so any arrangement can follow any other
// and repeating one changes nothing.
void DailyFiguresListTile::layOut(DailyFiguresLayout layout) {
  std::vector<Gtk::Widget*> parts = figures_->get_children();
  // get_children lists the last attached first.
  std::reverse(parts.begin(), parts.end());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    int column = static_cast<int>(i), row = 0;
    if (layout == DailyFiguresLayout::twoPerLine) {
      // Three figures land at column 0 and 1 of row 0, then at column 0 of row 1.
      column = static_cast<int>(i % 2);
      row = static_cast<int>(i / 2);
    } else if (layout == DailyFiguresLayout::onePerLine) {
      column = 0;
      row = static_cast<int>(i);
    }
    moveInGrid(*figures_, *parts[i], column, row);
  }
}

ManagementDashboardDailySection::ManagementDashboardDailySection(
    const ManagementDashboardData& data, bool ignoreWeekends, const AppLocalizations& texts,
    const Theme& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  set_name("management_dashboard_daily");
  const ColorScheme& s = theme.colorScheme;
  pack_start(
      *Gtk::make_managed<SectionHeading>(texts.screen_management_dashboard_daily_figures(), theme),
      false, false);
  // Both ends of one line; the second moves below the first where they do not fit.
  auto* recent = makeStyledLabel(texts.screen_management_dashboard_recent_days(),
                                 theme.textTheme.titleMedium, theme, s.onSurface);
  auto* basis =
      makeStyledLabel(ignoreWeekends ? texts.screen_management_dashboard_net_without_weekends()
                                     : texts.screen_management_dashboard_net(),
                      theme.textTheme.bodySmall, theme, s.onSurfaceVariant);
  auto* ends = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  ends->pack_start(*recent, false, false);
  ends->pack_end(*basis, false, false);
  basis->set_valign(Gtk::ALIGN_CENTER);
  onWidthClass(
      *ends, 1000,
      [recent, basis](int width) {
        // Compares natural widths, at which neither text is shortened; the minimum is read only
        // because the call returns both. Texts of 150 and 200 px need 362 px with the gap of 12.
        int min = 0, a = 0, b = 0;
        recent->get_preferred_width(min, a);
        basis->get_preferred_width(min, b);
        return width >= a + b + 12 ? 1 : 0;
      },
      [ends, basis](int oneLine) {
        // In a vertical box the text packed at the end stands below the other, so turning the box
        // is enough and nothing is packed anew.
        ends->set_orientation(oneLine ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
        basis->set_halign(oneLine ? Gtk::ALIGN_END : Gtk::ALIGN_START);
      });
  pack_start(*ends, false, false);

  auto* card =
      Gtk::make_managed<DashboardCard>(s.surfaceContainerLow, std::nullopt, kCardPadding, 0);
  card->set_name("management_dashboard_daily_card");
  tiles_.reserve(data.days.size());
  for (std::size_t i = 0; i < data.days.size(); ++i) {
    // Dividers stand only between rows: three days get two, and an empty period leaves the card
    // empty.
    if (i > 0) card->pack_start(*makeDivider(theme), false, false);
    auto* tile = Gtk::make_managed<DailyFiguresListTile>(data.days[i], i, texts, theme);
    card->pack_start(*tile, false, false);
    // The card owns the tiles; this list only borrows them for layOut and rowCount.
    tiles_.push_back(tile);
  }
  pack_start(*card, false, false);
  // One watch for all rows: they share their width.
  const int beside = 2 * kCardPadding + kDateBox + 12;
  onWidthClass(
      *card, kSideBySideFrom + beside,
      [beside](int width) { return static_cast<int>(dailyFiguresLayout(width - beside)); },
      [this](int layout) { layOut(static_cast<DailyFiguresLayout>(layout)); });
  show_all();
}

// Records the arrangement for layout() and applies it to all rows, so they never differ from each
// other.
void ManagementDashboardDailySection::layOut(DailyFiguresLayout layout) {
  layout_ = layout;
  for (DailyFiguresListTile* tile : tiles_)
    tile->layOut(layout);
}

}  // namespace mensalo
