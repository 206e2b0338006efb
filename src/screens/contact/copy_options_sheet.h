#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "src/widgets/dialog_surface.h"

namespace Gtk {
class ScrolledWindow;
}

namespace mensalo {

// A sheet at the bottom of the window listing what can be copied of one service centre; a tap on
// an entry hands its key and text to the callback.
class CopyOptionsSheet : public DialogSurface {
 public:
  static constexpr double kMaxHeightFraction = 0.8;

  using OnCopy = std::function<void(const std::string& key, const std::string& value)>;
  CopyOptionsSheet(std::vector<std::pair<std::string, std::string>> entries, OnCopy onCopy);

  Gtk::ScrolledWindow* scroller() const { return scroller_; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_parent_changed(Gtk::Widget* previous) override;

 private:
  Gtk::ScrolledWindow* scroller_ = nullptr;
};

}  // namespace mensalo
