#pragma once

#include <gtkmm/box.h>

#include <cstdint>
#include <functional>

#include "src/themes/color.h"

namespace mensalo {

// The six stars of a feedback rating: filled below the rating, outlined above. With a tap
// callback each star is a button that reports its position (0 for the first).
class FeedbackStars : public Gtk::Box {
 public:
  static constexpr int kCount = 6;

  FeedbackStars(std::int64_t rating, int size, Color color,
                std::function<void(int position)> onTap = {});

  // Whether the star at the position is drawn filled.
  bool filledAt(int position) const;

 private:
  std::int64_t rating_;
};

}  // namespace mensalo
