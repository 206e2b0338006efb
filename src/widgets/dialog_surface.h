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

// Paints a button as a raised one: the low surface colour with the primary text, on a soft
// shadow (the theme's filled buttons are the default).
void styleRaisedButton(Gtk::Widget& button);

// The label as the buttons show it.
std::string upperCaseLabel(const std::string& text);

}  // namespace mensalo
