#pragma once

#include <gtkmm/box.h>

#include <optional>

#include "src/themes/color.h"

namespace mensalo {

// Draws a moving light band over its placeholder child, only where the child has paint.
class ShimmerLoading : public Gtk::Box {
 public:
  explicit ShimmerLoading(Gtk::Widget* child);
  ~ShimmerLoading() override;

  // `count` bars, 8 high with radius 8, 4 apart.
  static ShimmerLoading* withBodyText(Color color, int count);
  // One bar 26 high with radius 8.
  static ShimmerLoading* withHeadline(Color color);

  // The band's position: -1 to 2 over 1500 ms, repeating.
  double slide() const { return slide_; }
  void setSlide(double slide);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  void on_map() override;

 private:
  double slide_ = -1;
  std::optional<double> childOriginX_;
  std::int64_t startUs_ = -1;
  guint tickId_ = 0;
};

}  // namespace mensalo
