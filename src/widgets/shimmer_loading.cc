/*
 * Draws its child into an off-screen group and tints the painted pixels with a slanted gradient. A
 * tick callback turns the frame clock's time into a slide, setSlide stores it and queues a redraw,
 * and on_draw turns it into the gradient's horizontal offset. The two factories supply children
 * made of rounded bars.
 */
#include "src/widgets/shimmer_loading.h"

#include <gtkmm/drawingarea.h>

#include <cmath>

#include "src/widgets/animated_value.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr double kPeriodUs = 1500000;

Gtk::Widget* bar(Color color, int height) {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  area->set_name("shimmer_bar");
  area->set_size_request(-1, height);
  area->set_hexpand(true);
  area->signal_draw().connect([area, color](const Cairo::RefPtr<Cairo::Context>& cr) {
    const double w = area->get_allocated_width(), h = area->get_allocated_height();
    roundedRectPath(cr, 0, 0, w, h, 8);
    setSourceColor(cr, color);
    cr->fill();
    return true;
  });
  return area;
}

}  // namespace

ShimmerLoading::ShimmerLoading(Gtk::Widget* child) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  set_name("shimmer_loading");
  if (child != nullptr) pack_start(*child, true, true);
  tickId_ = gtk_widget_add_tick_callback(
      GTK_WIDGET(gobj()),
      [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
        auto* self = static_cast<ShimmerLoading*>(data);
        // Where animations jump to their end, the endless band stands still (off the
        // placeholder): every frame would otherwise draw the placeholder anew.
        if (AnimatedValue::jumpsToEnd()) {
          // Returning G_SOURCE_REMOVE ends the callback, so the id is cleared first to keep the
          // destructor from removing it a second time.
          self->tickId_ = 0;
          self->setSlide(-1);
          return G_SOURCE_REMOVE;
        }
        std::int64_t now = gdk_frame_clock_get_frame_time(clock);
        if (self->startUs_ < 0) self->startUs_ = now;
        // The remainder keeps t in [0, 1): 750000 µs after the first tick, t is 0.5 and the slide
        // 0.5; at 1500000 they are back to 0 and -1.
        double t = std::fmod(static_cast<double>(now - self->startUs_), kPeriodUs) / kPeriodUs;
        self->setSlide(-1.0 + 3.0 * t);
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
  show_all();
}

ShimmerLoading::~ShimmerLoading() {
  // A widget that GTK has destroyed already took its tick callback with it.
  if (tickId_ != 0 && gobj() != nullptr)
    gtk_widget_remove_tick_callback(GTK_WIDGET(gobj()), tickId_);
}

ShimmerLoading* ShimmerLoading::withBodyText(Color color, int count) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_valign(Gtk::ALIGN_FILL);
  for (int i = 0; i < count; ++i)
    column->pack_start(*bar(color, 8), false, false);
  return Gtk::make_managed<ShimmerLoading>(column);
}

ShimmerLoading* ShimmerLoading::withHeadline(Color color) {
  return Gtk::make_managed<ShimmerLoading>(bar(color, 26));
}

void ShimmerLoading::setSlide(double slide) {
  slide_ = slide;
  queue_draw();
}

void ShimmerLoading::on_map() {
  Gtk::Box::on_map();
  // Measured once, so that neighbouring placeholders share one band across the window.
  if (!childOriginX_) {
    int x = 0, y = 0;
    // If the translation fails, the value stays empty, so drawing uses 0 and the next map tries
    // again.
    if (translate_coordinates(*get_toplevel(), 0, 0, x, y)) childOriginX_ = x;
  }
}

bool ShimmerLoading::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  // The group isolates this widget's paint from what is already on the surface; otherwise the ATOP
  // paint below would also tint the background behind it.
  cr->push_group();
  Gtk::Box::on_draw(cr);
  const double originX = childOriginX_.value_or(0);
  // With w 200 and originX 100, slides -1, 0 and 2 give dx -400, -100 and 500, so the gradient
  // begins and ends wholly outside the widget.
  const double dx = (w + originX) * slide_ - originX;
  // The gradient runs from alignment (-1, -0.3) to (1, 0.3) of the bounds.
  auto gradient = Cairo::LinearGradient::create(dx, h * 0.35, w + dx, h * 0.65);
  const bool light = !WidgetTheme::current().isDark();
  const Color edge(light ? 0xFFEBEBF4 : 0x33EBEBF4);
  const Color middle(light ? 0xFFF4F4F4 : 0xAAF4F4F4);
  auto stop = [&](double offset, Color c) {
    gradient->add_color_stop_rgba(offset, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0,
                                  c.alpha() / 255.0);
  };
  stop(0.1, edge);
  stop(0.3, middle);
  stop(0.4, edge);
  gradient->set_extend(Cairo::EXTEND_PAD);
  // ATOP keeps the group's alpha, so the gaps between bars stay transparent.
  cr->set_operator(Cairo::OPERATOR_ATOP);
  cr->set_source(gradient);
  cr->paint();
  cr->pop_group_to_source();
  cr->set_operator(Cairo::OPERATOR_OVER);
  cr->paint();
  return true;
}

}  // namespace mensalo
