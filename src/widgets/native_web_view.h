#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

namespace mensalo {

// Stands where a platform web view would show a page from the assets; this desktop build has
// none, so it shows a centred notice instead.
class NativeWebView : public Gtk::Box {
 public:
  NativeWebView(std::string docRoot, std::string entry);

  // Takes the notice from the catalogue in reach (empty text without one).
  void rebuild();
  std::string text() const { return label_.get_text(); }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previousTopLevel) override;

 private:
  std::string docRoot_;
  std::string entry_;
  Gtk::Label label_;
};

}  // namespace mensalo
