#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/themes/theme.h"
#include "src/widgets/accessible_name.h"

namespace Gtk {
class Grid;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;

// The catalogue at the widget, else the German one (the screens' own fallback texts).
std::shared_ptr<const AppLocalizations> dashboardTexts(const Gtk::Widget& context);

// A rounded surface in one colour with an optional outline, holding its content.
class DashboardCard : public Gtk::Box {
 public:
  static constexpr double kRadius = 12;

  explicit DashboardCard(Color fill, std::optional<Color> outline = std::nullopt, int padding = 16,
                         int spacing = 12);
  void setFill(Color fill);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Color fill_;
  std::optional<Color> outline_;
};

// A section title in the large title style, bold, and the primary colour.
class SectionHeading : public Gtk::Label {
 public:
  SectionHeading(const std::string& text, const Theme& theme);
  // Shows the text in the theme's look (a new catalogue or theme).
  void update(const std::string& text, const Theme& theme);
};

// A wrapping, left-aligned label in the style and colour.
Gtk::Label* makeTextLabel(const std::string& text, const TextStyle& style, const Theme& theme,
                          Color color);

// A thin line between entries.
Gtk::Widget* makeDivider(const Theme& theme);

// Moves a child of the grid to another cell, keeping it (and its state) in the grid.
void moveInGrid(Gtk::Grid& grid, Gtk::Widget& child, int column, int row, int width = 1);

// The widget of that name below root (root included), or null.
Gtk::Widget* findDescendant(Gtk::Widget& root, const std::string& name);

// Gives the widget a style sheet ("* {...}" declarations) parsed once per text and shared by
// every widget that uses it: the daily rows hold hundreds of boxes and lines.
void useSharedStyle(Gtk::Widget& widget, const std::string& declarations);

// Caps the natural width of every wrapping label below root at about that many characters: a
// dialog's scrolling body takes its height from its content's natural size, for which a label
// would otherwise stand in one long line.
void capWrappingLabels(Gtk::Widget& root, int chars);

// The value around the estimate prefix ("ca. 12 %") when the figure is estimated.
std::string withEstimate(const std::string& value, bool estimated, const AppLocalizations& texts);

// Calls apply with the class of the widget's width whenever it changes, once the allocation
// that changed it is over (a relayout inside an allocation is ignored). apply runs first at
// once with the class of initialWidth.
void onWidthClass(Gtk::Widget& widget, int initialWidth, std::function<int(int width)> classify,
                  std::function<void(int widthClass)> apply);

}  // namespace mensalo
