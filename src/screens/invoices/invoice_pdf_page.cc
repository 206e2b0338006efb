/*
 * Draws one page picture in a frame of the page's proportions and turns wheel, mouse and key
 * events into zoom and pan. The view is held in zoom_ and in panX_ and panY_, which are fractions
 * of the page, so it survives a resize or a picture of another resolution. Input handlers go
 * through zoomAt() and panBy(), which clamp the pan and queue a redraw. After a zoom or a new
 * allocation the picture's width is compared with the width needed, and the owner is told if it
 * falls short.
 */
#include "src/screens/invoices/invoice_pdf_page.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <gdkmm/general.h>
#include <gdkmm/window.h>

#include <algorithm>
#include <cmath>

namespace mensalo {

namespace {

constexpr double kWheelStep = 1.2;
// A share of the whole page, not of the frame: at zoom 4 the frame shows 0.25 of the page, so one
// key press moves it by a fifth of the frame.
constexpr double kKeyPan = 0.05;
constexpr double kDoubleClickZoom = 2;

}  // namespace

// The ratio is a divisor in the height request, so zero, negative and NaN values become 1.
InvoicePdfPage::InvoicePdfPage(double aspectRatio)
    : aspectRatio_(aspectRatio > 0 ? aspectRatio : 1) {
  set_can_focus(true);
  set_hexpand(true);
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK |
             Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::KEY_PRESS_MASK);
  // on_draw() paints the focus frame, so gaining or losing focus needs a redraw; returning false
  // lets the other focus handlers run.
  signal_focus_in_event().connect([this](GdkEventFocus*) {
    queue_draw();
    return false;
  });
  signal_focus_out_event().connect([this](GdkEventFocus*) {
    queue_draw();
    return false;
  });
}

void InvoicePdfPage::setPicture(Glib::RefPtr<Gdk::Pixbuf> picture) {
  picture_ = std::move(picture);
  queue_draw();
}

Gtk::SizeRequestMode InvoicePdfPage::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void InvoicePdfPage::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 100;
  natural = 800;
}

// Minimum and natural height are equal, so the page asks for exactly its own proportions: at ratio
// 0.8 a width of 800 gives a height of 1000.
void InvoicePdfPage::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                          int& natural) const {
  minimum = natural = std::max(1, static_cast<int>(std::lround(width / aspectRatio_)));
}

int InvoicePdfPage::wantedPixelWidth() const {
  return static_cast<int>(std::ceil(get_allocated_width() * zoom_ * get_scale_factor()));
}

// For a frame 800 wide at zoom 1 and pan 0, zooming to 2 at x = 600 finds page point 0.75 and sets
// panX_ to 0.75 - 600 / 1600 = 0.375. Near an edge clampPan() has the last word, so the point can
// shift when zooming out. The lower bound of 1 on the sizes avoids dividing by zero before
// allocation.
void InvoicePdfPage::zoomAt(double zoom, double x, double y) {
  const double w = std::max(1, get_allocated_width());
  const double h = std::max(1, get_allocated_height());
  const double next = std::clamp(zoom, 1.0, kMaxZoom);
  // The page point under (x, y) stays under it.
  const double px = panX_ + x / (w * zoom_);
  const double py = panY_ + y / (h * zoom_);
  zoom_ = next;
  panX_ = px - x / (w * zoom_);
  panY_ = py - y / (h * zoom_);
  clampPan();
  queue_draw();
  checkSharpness();
}

void InvoicePdfPage::panBy(double dx, double dy) {
  panX_ += dx;
  panY_ += dy;
  clampPan();
  queue_draw();
}

// At zoom 2 half the page is visible, so the pan runs from 0 to 0.5; at zoom 1 only 0 is left.
// This relies on zoom_ being at least 1, since std::clamp is undefined when the upper bound lies
// below the lower.
void InvoicePdfPage::clampPan() {
  const double visible = 1 / zoom_;
  panX_ = std::clamp(panX_, 0.0, 1 - visible);
  panY_ = std::clamp(panY_, 0.0, 1 - visible);
}

// The tenth of slack spares small enlargements: a picture 1000 wide is kept until more than 1100
// pixels are wanted. The callback can fire again on each zoom or allocation until a wider picture
// is set, so it must bear repeated calls.
void InvoicePdfPage::checkSharpness() {
  if (!picture_ || !needsSharper_) return;
  if (wantedPixelWidth() > picture_->get_width() * 1.1) needsSharper_();
}

void InvoicePdfPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::DrawingArea::on_size_allocate(allocation);
  checkSharpness();
}

bool InvoicePdfPage::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  if (picture_) {
    cr->save();
    cr->rectangle(0, 0, w, h);
    cr->clip();
    const double scaleX = w * zoom_ / picture_->get_width();
    const double scaleY = h * zoom_ / picture_->get_height();
    // The shift comes before the scaling, so it is in frame pixels: width 800, zoom 2 and pan 0.25
    // move the page 400 to the left.
    cr->translate(-panX_ * w * zoom_, -panY_ * h * zoom_);
    cr->scale(scaleX, scaleY);
    Gdk::Cairo::set_source_pixbuf(cr, picture_, 0, 0);
    auto pattern = cr->get_source();
    // The filter belongs to the pattern, so it is set after the pixbuf has become the source and
    // before paint() uses it.
    cairo_pattern_set_filter(pattern->cobj(), CAIRO_FILTER_GOOD);
    cr->paint();
    cr->restore();
  }
  if (has_focus()) {
    get_style_context()->render_focus(cr, 2, 2, w - 4, h - 4);
  }
  return true;
}

bool InvoicePdfPage::on_scroll_event(GdkEventScroll* event) {
  // Without Ctrl the wheel scrolls the list of pages.
  if (!(event->state & GDK_CONTROL_MASK)) return false;
  double factor = 1;
  if (event->direction == GDK_SCROLL_UP) factor = kWheelStep;
  if (event->direction == GDK_SCROLL_DOWN) factor = 1 / kWheelStep;
  // Fractions of a notch multiply up: two events with delta_y -0.5 zoom by 1.2 together, as one
  // full step does.
  if (event->direction == GDK_SCROLL_SMOOTH) factor = std::pow(kWheelStep, -event->delta_y);
  zoomAt(zoom_ * factor, event->x, event->y);
  return true;
}

bool InvoicePdfPage::on_button_press_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  grab_focus();
  // GDK sends the plain presses before the double one, so on a zoomed page a drag has already
  // begun here; the release ends it.
  if (event->type == GDK_2BUTTON_PRESS) {
    zoomAt(zoom_ > 1 ? 1 : kDoubleClickZoom, event->x, event->y);
    return true;
  }
  if (zoom_ > 1) {
    dragFrom_ = std::make_pair(event->x, event->y);
    if (auto window = get_window())
      window->set_cursor(Gdk::Cursor::create(get_display(), "grabbing"));
  }
  return true;
}

bool InvoicePdfPage::on_button_release_event(GdkEventButton* event) {
  if (event->button != 1) return false;
  dragFrom_.reset();
  if (auto window = get_window()) window->set_cursor();
  return true;
}

bool InvoicePdfPage::on_motion_notify_event(GdkEventMotion* event) {
  if (!dragFrom_) return false;
  const double w = std::max(1, get_allocated_width()), h = std::max(1, get_allocated_height());
  // The sign is reversed because the page follows the pointer: 80 pixels to the right at width 800
  // and zoom 2 change panX_ by -0.05.
  panBy(-(event->x - dragFrom_->first) / (w * zoom_),
        -(event->y - dragFrom_->second) / (h * zoom_));
  // Each event measures from the last one, so after pushing against an edge the page moves as soon
  // as the pointer turns back.
  dragFrom_ = std::make_pair(event->x, event->y);
  return true;
}

bool InvoicePdfPage::on_key_press_event(GdkEventKey* event) {
  const double cx = get_allocated_width() / 2.0, cy = get_allocated_height() / 2.0;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_KP_Add:
    case GDK_KEY_equal:
      zoomAt(zoom_ * kWheelStep, cx, cy);
      return true;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
      zoomAt(zoom_ / kWheelStep, cx, cy);
      return true;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
      zoomAt(1, cx, cy);
      return true;
    default:
      break;
  }
  if (zoom_ <= 1) return false;  // the arrows move through the page list then
  switch (event->keyval) {
    case GDK_KEY_Left:
      panBy(-kKeyPan, 0);
      return true;
    case GDK_KEY_Right:
      panBy(kKeyPan, 0);
      return true;
    case GDK_KEY_Up:
      panBy(0, -kKeyPan);
      return true;
    case GDK_KEY_Down:
      panBy(0, kKeyPan);
      return true;
    default:
      return false;
  }
}

}  // namespace mensalo
