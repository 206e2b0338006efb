#pragma once

#include <gtkmm/box.h>

namespace mensalo {

// The raised, rounded panel a dialog's content sits on, in the theme's dialog colour.
class DialogSurface : public Gtk::Box {
 public:
  DialogSurface();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
};

// A filled button with a leading icon-font glyph and the label in upper case.
Gtk::Widget* makeFilledIconButton(char32_t codepoint, const std::string& label);
// The same in the theme's one secondary look (raised), for cancel and other second choices.
Gtk::Widget* makeRaisedIconButton(char32_t codepoint, const std::string& label);

// The label as the buttons show it.
std::string upperCaseLabel(const std::string& text);

}  // namespace mensalo
