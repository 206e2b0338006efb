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
  // The outlined font has no fill axis: filled, every outline of the glyph is painted solid, as
  // the font's filled style shows the shape.
  void setFilled(bool filled);
  bool filled() const { return filled_; }
  char32_t codepoint() const { return codepoint_; }
  int size() const { return size_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;

 private:
  char32_t codepoint_;
  int size_;
  bool hasColor_ = false;
  bool filled_ = false;
  Gdk::RGBA color_;
};

}  // namespace mensalo::ui
