#pragma once

#include <memory>

namespace Gtk {
class Widget;
}

namespace mensalo {

// Follows a widget across waits: after the widget is destroyed, get() answers null, so a step that
// resumes later never touches a dead widget.
class WidgetWatch {
 public:
  static std::shared_ptr<WidgetWatch> make(Gtk::Widget& widget);
  ~WidgetWatch();
  WidgetWatch(const WidgetWatch&) = delete;
  WidgetWatch& operator=(const WidgetWatch&) = delete;

  Gtk::Widget* get() const { return widget_; }
  // Alive and inside a window.
  bool onScreen() const;

 private:
  explicit WidgetWatch(Gtk::Widget& widget);
  static void* forget(void* data);

  Gtk::Widget* widget_;
};

// A watch of the widget; null for a null widget (a caller without a screen).
inline std::shared_ptr<WidgetWatch> watchOf(Gtk::Widget* widget) {
  return widget != nullptr ? WidgetWatch::make(*widget) : nullptr;
}

// The watched widget while it lives; null for a null watch.
inline Gtk::Widget* watched(const std::shared_ptr<WidgetWatch>& watch) {
  return watch ? watch->get() : nullptr;
}

}  // namespace mensalo
