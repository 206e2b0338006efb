#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/eventbox.h>

#include <functional>

#include "src/widgets/image_carousel.h"

namespace mensalo::ui {
class IconGlyph;
}  // namespace mensalo::ui

namespace mensalo {

// A raised round button with a chevron; the keyboard reaches it (Enter and Space press it), and
// assistive technology sees a button named for the page it turns to.
class ImageCarousel::ArrowButton : public Glib::ExtraClassInit, public Gtk::EventBox {
 public:
  ArrowButton(bool next, std::function<void()> onTap);
  void restyle();

 protected:
  void on_realize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  std::function<void()> onTap_;
  ui::IconGlyph* glyph_ = nullptr;
  bool pressed_ = false;
};

}  // namespace mensalo
