#pragma once

#include <sigc++/signal.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "src/themes/color.h"

namespace Gtk {
class ScrolledWindow;
class ToggleButton;
}  // namespace Gtk

namespace mensalo {

// A tab's content: colour dots (a chart's legend) before the text, which wraps to two lines.
struct TabLabel {
  std::string text;
  std::vector<Color> colors;
  // Each dot gets a thin white ring.
  bool outlined = false;
  // The tab's widget name.
  std::string key;
};

// The dashboard's segmented bar: the selected tab is filled with the primary colour. Narrower
// than its threshold the bar scrolls sideways with its tabs from the leading edge; otherwise the
// tabs share the width.
class DashboardTabBar : public Gtk::Box {
 public:
  static constexpr int kTabHeight = 38;
  static constexpr int kDotSize = 9;

  DashboardTabBar(std::string key, int thresholdWidth);
  ~DashboardTabBar() override;

  // Rebuilds the tabs when their texts or dots changed.
  void setTabs(std::vector<TabLabel> tabs);
  // Moves the selection without telling the tap handler.
  void setSelected(int index);
  int selected() const { return selected_; }
  // Emitted with the index of a tapped tab, after the selection moved there.
  sigc::signal<void(int)>& signalTapped() { return tapped_; }
  // Whether the bar scrolls (its width is below the threshold).
  bool scrolls() const { return scrolls_; }
  Gtk::ToggleButton* tab(int index) const;

 private:
  void rebuild();
  void restyle();
  void applyMode(bool scrolls);
  void onTabClicked(int index);

  int threshold_;
  int selected_ = 0;
  bool scrolls_ = false;
  bool updating_ = false;
  bool modePending_ = false;
  std::vector<TabLabel> tabs_;
  std::vector<Gtk::ToggleButton*> buttons_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Box* row_ = nullptr;
  sigc::signal<void(int)> tapped_;
  sigc::connection themeChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
