#pragma once

#include <gdkmm/rgba.h>
#include <gtkmm/drawingarea.h>

#include <cstdint>

namespace mensalo::ui {

// Draws one glyph of the icon font by code point, centred in a square of the given size.
class IconGlyph : public Gtk::DrawingArea {
 public:
  IconGlyph(char32_t codepoint = 0, int size = 24);

  void setCodepoint(char32_t codepoint);
  void setSize(int size);
  // Without a colour the glyph takes the widget's style colour.
  void setColor(const Gdk::RGBA& color);
  void unsetColor();
  // The font's fill axis: 0 draws the outlined glyph, 1 the filled one.
  void setFill(double fill);
  double fill() const { return fill_; }
  char32_t codepoint() const { return codepoint_; }
  int size() const { return size_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  char32_t codepoint_;
  int size_;
  double fill_ = 0;
  bool hasColor_ = false;
  Gdk::RGBA color_;
};

}  // namespace mensalo::ui
