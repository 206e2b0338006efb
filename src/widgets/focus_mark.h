#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace Gtk {
class Widget;
}

namespace mensalo {

// Where the keyboard focus was, told by the control's name and its place among the controls of
// that name in a region: a control built anew in its place (a card rebuilt for a new status) takes
// the focus back, instead of it running off to the first control of the window.
class FocusMark {
 public:
  // The mark of a control inside the region; none for a control without a name of its own.
  static std::optional<FocusMark> of(const Gtk::Widget& control, Gtk::Widget& region);
  // The mark of the window's focus when it lies inside the region.
  static std::optional<FocusMark> ofFocusIn(Gtk::Widget& region);

  // The shown control of that name at the same place, else the last shown one of that name;
  // null when there is none.
  Gtk::Widget* find(Gtk::Widget& region) const;
  // Gives the focus to what find gives; false when there is nothing to take it.
  bool restore(Gtk::Widget& region) const;

  const std::string& name() const { return name_; }
  std::size_t place() const { return place_; }

 private:
  FocusMark(std::string name, std::size_t place) : name_(std::move(name)), place_(place) {}

  std::string name_;
  std::size_t place_ = 0;
};

}  // namespace mensalo
