/*
 * Makes a label whose size request alone sets its width, so long text is cut instead of widening
 * the drawer, and colours it with a Pango attribute.
 */
#include "src/screens/shell/drawer_label.h"

namespace mensalo {

DrawerLabel::DrawerLabel(const std::string& text, int width) : Gtk::Label(text), width_(width) {
  set_ellipsize(Pango::ELLIPSIZE_END);
  set_single_line_mode(true);
  set_lines(1);
  set_xalign(0);
  // One character of natural width lets the size request alone fix the box.
  set_max_width_chars(1);
  set_size_request(width, -1);
  set_hexpand(false);
}

void DrawerLabel::setTextColor(double red, double green, double blue) {
  Pango::AttrList attributes;
  // Pango takes 16-bit channels, so 0.5 becomes 32767; each input must lie between 0 and 1.
  auto color = Pango::Attribute::create_attr_foreground(static_cast<guint16>(red * 65535),
                                                        static_cast<guint16>(green * 65535),
                                                        static_cast<guint16>(blue * 65535));
  attributes.insert(color);
  set_attributes(attributes);
}

}  // namespace mensalo
