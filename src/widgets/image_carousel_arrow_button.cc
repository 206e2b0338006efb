#include "src/widgets/image_carousel_arrow_button.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/widgets/image_carousel_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using namespace image_carousel_detail;

ImageCarousel::ArrowButton::ArrowButton(bool next, std::function<void()> onTap)
    : onTap_(std::move(onTap)) {
  set_name(next ? "image_carousel_next" : "image_carousel_previous");
  set_visible_window(false);
  set_above_child(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  auto* face = Gtk::make_managed<Gtk::DrawingArea>();
  const int side = static_cast<int>(kArrowSize + 2 * kArrowShadowRoom);
  face->set_size_request(side, side);
  face->signal_draw().connect([face](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double c = face->get_allocated_width() / 2.0;
    const double r = kArrowSize / 2;
    // Elevation 2: a soft shadow a little below the face.
    for (int i = 2; i >= 1; --i) {
      cr->arc(c, c + 1, r + i * 0.75, 0, 2 * M_PI);
      cr->set_source_rgba(0, 0, 0, 0.10 / i);
      cr->fill();
    }
    cr->arc(c, c, r, 0, 2 * M_PI);
    setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainer.withAlpha(230));
    cr->fill();
    return true;
  });
  stack->add(*face);
  glyph_ = Gtk::make_managed<ui::IconGlyph>(next ? icons::kChevronRight : icons::kChevronLeft,
                                            kArrowGlyph);
  glyph_->set_halign(Gtk::ALIGN_CENTER);
  glyph_->set_valign(Gtk::ALIGN_CENTER);
  stack->add_overlay(*glyph_);
  stack->show_all();
  add(*stack);
  restyle();
}

void ImageCarousel::ArrowButton::restyle() {
  glyph_->setColor(toRgba(WidgetTheme::current().colorScheme.primary));
  queue_draw();
}

void ImageCarousel::ArrowButton::on_realize() {
  Gtk::EventBox::on_realize();
  setPointerCursor(*this);
}

bool ImageCarousel::ArrowButton::on_button_press_event(GdkEventButton* event) {
  pressed_ = event->button == 1;
  return true;
}

bool ImageCarousel::ArrowButton::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1 || !pressed_) return true;
  pressed_ = false;
  if (onTap_) onTap_();
  return true;
}

}  // namespace mensalo
