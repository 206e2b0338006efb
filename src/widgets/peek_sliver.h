#pragma once

#include <gtkmm/drawingarea.h>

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

// The header of a scrolling page: its allocation is the layout extent, and it paints its child
// (a painter of childExtent height) into the clip of peekSliverClipPath.
class PeekSliver : public Gtk::DrawingArea {
 public:
  using Painter =
      std::function<void(const Cairo::RefPtr<Cairo::Context>&, double width, double height)>;
  PeekSliver(Painter child, double childExtent, double peekExtent, double cornerRadius);

  void setPeekExtent(double peekExtent);
  void setCornerRadius(double cornerRadius);
  void setChildExtent(double childExtent);
  double layoutSpan() const;

 protected:
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Painter child_;
  double childExtent_;
  double peekExtent_;
  double cornerRadius_;
};

}  // namespace mensalo
