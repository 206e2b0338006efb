#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/drawingarea.h>

#include <functional>
#include <optional>

namespace mensalo {

// One page of a PDF preview: the page's picture at the page's aspect ratio, zoomed in (never
// below 1) and panned on its own. Ctrl with the wheel, the plus and minus keys or a double click
// zoom; dragging or the arrow keys pan a zoomed page.
class InvoicePdfPage : public Gtk::DrawingArea {
 public:
  static constexpr double kMaxZoom = 4;

  // width / height of the page.
  explicit InvoicePdfPage(double aspectRatio);

  void setPicture(Glib::RefPtr<Gdk::Pixbuf> picture);
  const Glib::RefPtr<Gdk::Pixbuf>& picture() const { return picture_; }
  double aspectRatio() const { return aspectRatio_; }

  double zoom() const { return zoom_; }
  // The page point shown at the top left corner of the frame (0..1 of the page's size).
  double panX() const { return panX_; }
  double panY() const { return panY_; }
  // Zooms about a point of the frame (local pixels), kept in place; clamped to 1..kMaxZoom.
  void zoomAt(double zoom, double x, double y);
  void panBy(double dx, double dy);

  // The picture width in device pixels the page needs to look sharp now.
  int wantedPixelWidth() const;
  // Called when the page is shown larger than its picture is sharp for.
  void onNeedsSharperPicture(std::function<void()> callback) {
    needsSharper_ = std::move(callback);
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void clampPan();
  void checkSharpness();

  double aspectRatio_;
  Glib::RefPtr<Gdk::Pixbuf> picture_;
  double zoom_ = 1;
  double panX_ = 0;
  double panY_ = 0;
  std::optional<std::pair<double, double>> dragFrom_;
  std::function<void()> needsSharper_;
};

}  // namespace mensalo
