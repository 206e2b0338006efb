#pragma once

#include <gtkmm/label.h>

#include <string>

namespace mensalo {

// One line of text in a box of fixed width; a longer text ends in an ellipsis.
class DrawerLabel : public Gtk::Label {
 public:
  DrawerLabel(const std::string& text, int width);
  int fixedWidth() const { return width_; }
  // Draws the text in this colour whatever the style sheets around say.
  void setTextColor(double red, double green, double blue);

 private:
  int width_;
};

}  // namespace mensalo
