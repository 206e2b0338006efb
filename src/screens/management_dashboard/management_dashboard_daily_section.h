#pragma once

#include <gtkmm/box.h>

#include <vector>

namespace Gtk {
class Grid;
}

namespace mensalo {

class AppLocalizations;
struct ManagementDashboardData;
struct ManagementDashboardDay;
struct Theme;

// How a day's three figures stand beside its date box.
enum class DailyFiguresLayout { sideBySide, twoPerLine, onePerLine };
// From the width beside the date box: side by side from 520 px on, else wrapped in figures of
// max(100, (width - 12) / 2).
DailyFiguresLayout dailyFiguresLayout(int width);

// One figure of a day's row: its value above what it counts.
struct DailyFigure {
  std::string value;
  std::string label;
};
// A day's figures: portions, net revenue, margin and its per-portion profit.
std::vector<DailyFigure> dailyFigures(const ManagementDashboardDay& day,
                                      const AppLocalizations& texts);

// One day of the daily figures: its date box (keyed by the row's index) and its three figures.
class DailyFiguresListTile : public Gtk::Box {
 public:
  DailyFiguresListTile(const ManagementDashboardDay& day, std::size_t index,
                       const AppLocalizations& texts, const Theme& theme);

  void layOut(DailyFiguresLayout layout);

 private:
  Gtk::Grid* figures_ = nullptr;
};

// The daily figures: a heading, and one row per day of the period, newest first, all built at
// once.
class ManagementDashboardDailySection : public Gtk::Box {
 public:
  static constexpr int kDateBox = 52;
  static constexpr int kCardPadding = 16;
  static constexpr int kSideBySideFrom = 520;

  ManagementDashboardDailySection(const ManagementDashboardData& data, bool ignoreWeekends,
                                  const AppLocalizations& texts, const Theme& theme);

  std::size_t rowCount() const { return tiles_.size(); }
  DailyFiguresLayout layout() const { return layout_; }

 private:
  void layOut(DailyFiguresLayout layout);

  std::vector<DailyFiguresListTile*> tiles_;
  DailyFiguresLayout layout_ = DailyFiguresLayout::sideBySide;
};

}  // namespace mensalo
