#pragma once

#include <gtkmm/drawingarea.h>

namespace mensalo {

// The chat's background: the doodle tile repeated at half its pixel size, dimmed (inverted as
// well in a dark theme) and blended with the surface colour.
class ChatBackground : public Gtk::DrawingArea {
 public:
  static constexpr const char* kAsset = "assets/images/chat-background.png";

  ChatBackground();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

}  // namespace mensalo
