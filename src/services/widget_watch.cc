/*
 * Ties a plain widget pointer to the widget's destroy notification, so the pointer becomes null by
 * itself when the widget goes first.
 */
#include "src/services/widget_watch.h"

#include <gtkmm/container.h>

namespace mensalo {

std::shared_ptr<WidgetWatch> WidgetWatch::make(Gtk::Widget& widget) {
  return std::shared_ptr<WidgetWatch>(new WidgetWatch(widget));
}

WidgetWatch::WidgetWatch(Gtk::Widget& widget) : widget_(&widget) {
  widget.add_destroy_notify_callback(this, &WidgetWatch::forget);
}

WidgetWatch::~WidgetWatch() {
  // Otherwise the widget, when destroyed later, would call forget with a deleted watch.
  if (widget_ != nullptr) widget_->remove_destroy_notify_callback(this);
}

void* WidgetWatch::forget(void* data) {
  static_cast<WidgetWatch*>(data)->widget_ = nullptr;
  return nullptr;
}

bool WidgetWatch::onScreen() const {
  if (widget_ == nullptr) return false;
  const Gtk::Widget* top = static_cast<const Gtk::Widget*>(widget_->get_toplevel());
  // A widget without a parent is its own toplevel, so a watched window itself does not count as on
  // screen.
  return top != nullptr && top != widget_ && top->get_is_toplevel();
}

}  // namespace mensalo
