/*
 * Puts a drawn round face and a chevron glyph inside an event box and turns clicks, key presses
 * and assistive activation into the one onTap_ callback. The face and the focus ring look up the
 * current WidgetTheme each time they are drawn, while the glyph holds the colour that restyle()
 * last gave it. A click needs a left press followed by a left release, with pressed_ carrying the
 * state between the two handlers.
 */
#include "src/widgets/image_carousel_arrow_button.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/themes/focus_ring.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/image_carousel_parts.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using namespace image_carousel_detail;

namespace {
void arrowClassInit(void* widgetClass, void*) {
  a11y::useButtonLikeAccessible(widgetClass);
}
}  // namespace

// The type name and the class hook have to be registered before the EventBox base creates the
// GObject, which is why ExtraClassInit stands ahead of it in the list of bases.
ImageCarousel::ArrowButton::ArrowButton(bool next, std::function<void()> onTap)
    : Glib::ObjectBase("MensaloCarouselArrow"),
      Glib::ExtraClassInit(&arrowClassInit),
      onTap_(std::move(onTap)) {
  set_name(next ? "image_carousel_next" : "image_carousel_previous");
  // With the next call this makes an input-only window above the children: face and glyph stay
  // visible, but clicks on them arrive here.
  set_visible_window(false);
  set_above_child(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);
  set_can_focus(true);
  const ToolkitTexts& texts = toolkitTexts(displayLanguage());
  a11y::setName(*this, next ? texts.nextPage : texts.previousPage);
  a11y::setActivate(*this, onTap_);
  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  auto* face = Gtk::make_managed<Gtk::DrawingArea>();
  // 32 + 2 * 2 = 36 pixels, the face with room for the shadow around it.
  const int side = static_cast<int>(kArrowSize + 2 * kArrowShadowRoom);
  face->set_size_request(side, side);
  face->signal_draw().connect([face](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double c = face->get_allocated_width() / 2.0;
    const double r = kArrowSize / 2;
    // Elevation 2: a soft shadow a little below the face.
    for (int i = 2; i >= 1; --i) {
      // The wide, faint circle comes first (radius 17.5, alpha 0.05), then the narrow one (16.75,
      // 0.10); where they overlap the dark adds up, so the shadow fades outwards.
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

bool ImageCarousel::ArrowButton::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Paints the face and the glyph, so the ring has to come after it.
  Gtk::EventBox::on_draw(cr);
  if (has_visible_focus()) {
    // Inside the face, as on the other round buttons that stand on a picture: its colour stands
    // out from the face, whatever the picture around it.
    const ColorScheme& scheme = WidgetTheme::current().colorScheme;
    const double c = get_allocated_width() / 2.0;
    constexpr double kRingInset = 3;
    cr->begin_new_path();
    // A stroke is centred on its path, so half its width is taken off too: the ring's outer edge
    // lies 16 - 3 = 13 from the centre.
    cr->arc(c, c, kArrowSize / 2 - kRingInset - FocusRing::kWidth / 2, 0, 2 * M_PI);
    setSourceColor(cr, FocusRing::colorOn(scheme, scheme.surfaceContainer));
    cr->set_line_width(FocusRing::kWidth);
    cr->stroke();
  }
  return true;
}

bool ImageCarousel::ArrowButton::on_key_press_event(GdkEventKey* event) {
  if (focus::pressesButton(event)) {
    if (onTap_) onTap_();
    return true;
  }
  return Gtk::EventBox::on_key_press_event(event);
}

bool ImageCarousel::ArrowButton::on_button_press_event(GdkEventButton* event) {
  // A press of another button while the left one is held clears the flag, and the left release
  // then does nothing.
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
