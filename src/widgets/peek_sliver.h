#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/container.h>

#include <functional>

namespace mensalo {

// How a peek header lies in a scroll view: the content after it overlaps its lower edge by
// peekExtent, while the header still counts its full height as scroll extent.
struct PeekSliverGeometry {
  double scrollExtent = 0;
  double layoutExtent = 0;  // also the paint, hit-test and cache extent
  double maxPaintExtent = 0;
  bool visible = false;
  bool hasVisualOverflow = false;

  static PeekSliverGeometry compute(double childExtent, double peekExtent, double scrollOffset,
                                    double remainingPaintExtent);
};

// Adds the clip of the header: its painted part, and below it the two corner pieces bounded by
// quarter circles of cornerRadius that frame the content's rounded top corners.
void peekSliverClipPath(const Cairo::RefPtr<Cairo::Context>& cr, double width, double paintExtent,
                        double cornerRadius);

// The scrolling part of a page with a peek header: the header (a painter of childExtent height)
// and the content that follows it, laid out as PeekSliverGeometry says for the scroll view's
// present offset. The content starts at the header's layout extent, covering the header's last
// peekExtent; the header counts its full height as scroll extent, so that once the offset has
// passed the layout extent the content stays at the top of the view until the offset passes the
// header's full height. The header is painted over the content's top, through
// peekSliverClipPath, which gives the content its rounded top corners.
class PeekSliver : public Gtk::Container {
 public:
  using Painter =
      std::function<void(const Cairo::RefPtr<Cairo::Context>&, double width, double height)>;
  PeekSliver(Painter child, double childExtent, double peekExtent, double cornerRadius);
  ~PeekSliver() override;

  // The content after the header.
  void setFollowing(Gtk::Widget& following);
  // The scroll view's vertical position (none: the sliver stands at the top of a view as tall as
  // its allocation).
  void setScrollController(Glib::RefPtr<Gtk::Adjustment> controller);

  void setPeekExtent(double peekExtent);
  void setCornerRadius(double cornerRadius);
  void setChildExtent(double childExtent);
  double layoutSpan() const;
  // The header's geometry at the present scroll offset.
  PeekSliverGeometry geometry() const;

 protected:
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override { setFollowing(*widget); }
  void on_remove(Gtk::Widget* widget) override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double scrollOffset() const;
  double viewportExtent() const;
  // Where the content starts, in the sliver's own coordinates, at the present offset.
  int followingTop() const;
  void placeFollowing();
  void scrolled();

  Painter child_;
  double childExtent_;
  double peekExtent_;
  double cornerRadius_;
  Gtk::Widget* following_ = nullptr;
  Glib::RefPtr<Gtk::Adjustment> controller_;
  sigc::connection scrolled_;
  sigc::connection measured_;
  bool lastDrawnHeader_ = false;
  // The followingTop the content was last placed at; -1 before its first placing.
  int placedTop_ = -1;
};

}  // namespace mensalo
