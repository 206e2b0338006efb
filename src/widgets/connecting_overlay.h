#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <string>

#include "src/widgets/circular_progress_indicator.h"

namespace mensalo {

// Dims the whole window and blocks input while a visible sign-in runs outside the sign-in areas:
// a spinner and the connecting message on a card in the middle.
class ConnectingOverlay : public Gtk::EventBox {
 public:
  static constexpr const char* kName = "app_connection_overlay";
  // Shown when no catalogue is in scope.
  static constexpr const char* kFallbackMessage = "Verbinde...";

  ConnectingOverlay();

  // Shows (restyled for the theme and language in scope, taking the focus) or hides it.
  void present(bool shown);
  std::string message() const { return message_.get_text(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton*) override { return true; }
  bool on_button_release_event(GdkEventButton*) override { return true; }
  bool on_scroll_event(GdkEventScroll*) override { return true; }
  bool on_key_press_event(GdkEventKey*) override { return true; }

 private:
  void restyle();

  Gtk::Box card_{Gtk::ORIENTATION_VERTICAL};
  CircularProgressIndicator spinner_{36, 4, Color(0xFF000000)};
  Gtk::Label message_;
};

}  // namespace mensalo
