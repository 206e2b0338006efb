/*
 * A vertical box that waits until it first sits below a ServiceProvider: the hierarchy and parent
 * signals both lead to checkAttached, which sets its flag before calling onAttached, so a signal
 * raised while the content is being built cannot start it again.
 */
#include "src/screens/screen.h"

#include <gtkmm/window.h>

#include "src/provider/service_provider.h"

namespace mensalo {

Screen::Screen(std::string key) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), key_(std::move(key)) {
  set_name(key_);
  set_hexpand(true);
  set_vexpand(true);
  signal_hierarchy_changed().connect([this](Gtk::Widget*) { checkAttached(); });
  signal_parent_changed().connect([this](Gtk::Widget*) { checkAttached(); });
}

Screen::~Screen() {
  *alive_ = false;
}

bool Screen::mounted() const {
  const Gtk::Widget* top = static_cast<const Gtk::Widget*>(get_toplevel());
  return top != nullptr && top != this && top->get_is_toplevel();
}

void Screen::checkAttached() {
  if (attached_) return;
  ServiceProvider* provider = ServiceProvider::maybeOf(*this);
  if (!provider) return;
  attached_ = true;
  onAttached(*provider);
}

}  // namespace mensalo
