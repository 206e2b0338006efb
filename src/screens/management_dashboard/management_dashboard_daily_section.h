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

// The figure texts of a day: portions, net revenue, margin and its per-portion profit.
struct DailyFigureTexts {
  std::string value;
  std::string label;
};
std::vector<DailyFigureTexts> dailyFigureTexts(const ManagementDashboardDay& day,
                                               const AppLocalizations& texts);

// The daily figures: a heading, and one row per day of the period, newest first, all built at
// once.
class ManagementDashboardDailySection : public Gtk::Box {
 public:
  static constexpr int kDateBox = 52;
  static constexpr int kCardPadding = 16;
  static constexpr int kSideBySideFrom = 520;

  ManagementDashboardDailySection(const ManagementDashboardData& data, bool ignoreWeekends,
                                  const AppLocalizations& texts, const Theme& theme);

  std::size_t rowCount() const { return figures_.size(); }
  DailyFiguresLayout layout() const { return layout_; }

 private:
  void layOut(DailyFiguresLayout layout);

  std::vector<Gtk::Grid*> figures_;
  DailyFiguresLayout layout_ = DailyFiguresLayout::sideBySide;
};

}  // namespace mensalo
