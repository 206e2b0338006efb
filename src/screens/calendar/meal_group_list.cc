#include "src/screens/calendar/meal_group_list.h"

#include <gtkmm/adjustment.h>

#include <algorithm>

#include "src/widgets/picture_cache.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

bool shown(const Gtk::Widget* widget) {
  return widget != nullptr && widget->get_visible();
}

int naturalHeight(const Gtk::Widget* widget, int width) {
  if (!shown(widget)) return 0;
  int minimum = 0;
  int natural = 0;
  widget->get_preferred_height_for_width(width, minimum, natural);
  return std::max(minimum, natural);
}

}  // namespace

MealGroupList::MealGroupList() {
  set_has_window(false);
  set_name("meal_group_list");
  set_redraw_on_allocate(true);
}

MealGroupList::~MealGroupList() {
  scrolled_.disconnect();
}

void MealGroupList::addSection(Gtk::Widget& header, const std::vector<Gtk::Widget*>& cards) {
  sections_.push_back({&header, cards});
  header.set_parent(*this);
  for (Gtk::Widget* card : cards)
    card->set_parent(*this);
  updateFocusChain();
}

void MealGroupList::addCards(std::size_t section, const std::vector<Gtk::Widget*>& cards) {
  if (section >= sections_.size()) return;
  Section& into = sections_[section];
  into.cards.insert(into.cards.end(), cards.begin(), cards.end());
  for (Gtk::Widget* card : cards)
    card->set_parent(*this);
  updateFocusChain();
}

void MealGroupList::updateFocusChain() {
  std::vector<Gtk::Widget*> chain;
  for (const Section& section : sections_) {
    chain.push_back(section.header);
    chain.insert(chain.end(), section.cards.begin(), section.cards.end());
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  set_focus_chain(chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  queue_resize();
}

void MealGroupList::setCardsShown(std::size_t section, bool shown) {
  if (section >= sections_.size()) return;
  for (Gtk::Widget* card : sections_[section].cards)
    card->set_visible(shown);
}

void MealGroupList::followScroll(const Glib::RefPtr<Gtk::Adjustment>& adjustment) {
  scrolled_.disconnect();
  adjustment_ = adjustment;
  if (adjustment_) {
    scrolled_ = adjustment_->signal_value_changed().connect([this] {
      placeHeaders();
      queue_draw();
    });
  }
}

int MealGroupList::headerTop(std::size_t section) const {
  return section < sections_.size() ? sections_[section].headerTop : 0;
}

int MealGroupList::sectionTop(std::size_t section) const {
  return section < sections_.size() ? sections_[section].top : 0;
}

void MealGroupList::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // In reading order, as a screen reader walks them: each header, then its cards. (Drawing puts
  // the headers above the cards.) Copied first: the callback may remove the child.
  std::vector<Gtk::Widget*> children;
  for (const Section& section : sections_) {
    if (section.header) children.push_back(section.header);
    children.insert(children.end(), section.cards.begin(), section.cards.end());
  }
  for (Gtk::Widget* child : children)
    callback(child->gobj(), data);
}

void MealGroupList::on_add(Gtk::Widget*) {
  g_warning("MealGroupList takes its children through addSection");
}

void MealGroupList::on_remove(Gtk::Widget* widget) {
  for (Section& section : sections_) {
    if (section.header == widget) section.header = nullptr;
    std::erase(section.cards, widget);
  }
  std::erase_if(sections_, [](const Section& s) { return !s.header && s.cards.empty(); });
  widget->unparent();
  queue_resize();
}

void MealGroupList::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = 0;
  for (const Section& section : sections_) {
    std::vector<const Gtk::Widget*> children(section.cards.begin(), section.cards.end());
    children.push_back(section.header);
    for (const Gtk::Widget* child : children) {
      if (!shown(child)) continue;
      int min = 0;
      int nat = 0;
      child->get_preferred_width(min, nat);
      minimum = std::max(minimum, min);
      natural = std::max(natural, nat);
    }
  }
  minimum += 2 * kMargin;
  natural += 2 * kMargin;
}

int MealGroupList::heightFor(int width) const {
  const int inner = std::max(width - 2 * kMargin, 1);
  int height = 0;
  for (const Section& section : sections_) {
    height += naturalHeight(section.header, inner) + cardsHeight(section, inner) + kMargin;
  }
  return height;
}

int MealGroupList::cardsHeight(const Section& section, int width) const {
  int height = 0;
  for (const Gtk::Widget* card : section.cards)
    height += naturalHeight(card, width);
  return height;
}

void MealGroupList::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Asked without a width (the scroll view around asks so, and then lays the list out by its
  // height for the view's width), the list answers for the width it last had, and before its
  // first allocation with its headers alone: measuring every card at a width it never gets was a
  // good part of a page's first frame.
  if (allocatedWidth_ > 0) {
    minimum = natural = heightFor(allocatedWidth_);
    return;
  }
  int height = 0;
  for (const Section& section : sections_) {
    height += naturalHeight(section.header, 1) + kMargin;
  }
  minimum = natural = height;
}

void MealGroupList::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                         int& natural) const {
  minimum = natural = heightFor(width);
}

void MealGroupList::on_realize() {
  Gtk::Container::on_realize();
  pointer_.realize();
}

void MealGroupList::on_unrealize() {
  pointer_.unrealize();
  Gtk::Container::on_unrealize();
}

void MealGroupList::on_map() {
  // Before the children: showing a window raises it, and theirs stay above.
  pointer_.map();
  Gtk::Container::on_map();
}

void MealGroupList::on_unmap() {
  pointer_.unmap();
  Gtk::Container::on_unmap();
}

void MealGroupList::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  pointer_.place(allocation);
  allocatedWidth_ = allocation.get_width();
  const int inner = std::max(allocation.get_width() - 2 * kMargin, 1);
  int y = 0;
  for (Section& section : sections_) {
    const int headerHeight = naturalHeight(section.header, inner);
    section.top = y;
    int cardTop = y + headerHeight;
    for (Gtk::Widget* card : section.cards) {
      if (!shown(card)) continue;
      const int height = naturalHeight(card, inner);
      Gtk::Allocation place(allocation.get_x() + kMargin, allocation.get_y() + cardTop, inner,
                            height);
      card->size_allocate(place);
      cardTop += height;
    }
    section.height = cardTop - y;
    y += section.height + kMargin;
  }
  placeHeaders();
}

void MealGroupList::on_set_focus_child(Gtk::Widget* child) {
  Gtk::Container::on_set_focus_child(child);
  if (child == nullptr || !adjustment_) return;
  const int inner = std::max(get_allocated_width() - 2 * kMargin, 1);
  for (const Section& section : sections_) {
    if (std::find(section.cards.begin(), section.cards.end(), child) == section.cards.end()) {
      continue;
    }
    // The headers were placed for the view the toolkit just scrolled to.
    const int headerHeight = naturalHeight(section.header, inner);
    const int cardTop = child->get_allocation().get_y() - get_allocation().get_y();
    if (cardTop < section.headerTop + headerHeight) {
      adjustment_->set_value(
          std::max(adjustment_->get_lower(), static_cast<double>(cardTop - headerHeight)));
    }
    return;
  }
}

void MealGroupList::placeHeaders() {
  const Gtk::Allocation allocation = get_allocation();
  const int inner = std::max(allocation.get_width() - 2 * kMargin, 1);
  const int scrollTop = adjustment_ ? static_cast<int>(adjustment_->get_value()) : 0;
  for (Section& section : sections_) {
    if (!shown(section.header)) continue;
    const int headerHeight = naturalHeight(section.header, inner);
    // Pinned at the top of the view while the group is under it, pushed up by the group's end.
    const int lowest = section.top + section.height - headerHeight;
    section.headerTop = std::clamp(scrollTop, section.top, std::max(lowest, section.top));
    Gtk::Allocation header(allocation.get_x() + kMargin, allocation.get_y() + section.headerTop,
                           inner, headerHeight);
    section.header->size_allocate(header);
  }
}

bool MealGroupList::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width() - 2 * kMargin;
  const Color surface = WidgetTheme::current().colorScheme.surface;
  // A soft shadow one pixel down: black at 0x33, spread over about two pixels.
  auto paintBox = [width, surface](const Cairo::RefPtr<Cairo::Context>& pc, double x, double y,
                                   double height) {
    for (int ring = 2; ring >= 1; --ring) {
      roundedRectPath(pc, x - ring / 2.0, y + 1 - ring / 2.0, width + ring, height + ring,
                      kRadius + ring / 2.0);
      pc->set_source_rgba(0, 0, 0, 0.2 / ring);
      pc->fill();
    }
    roundedRectPath(pc, x, y, width, height, kRadius);
    setSourceColor(pc, surface);
    pc->fill();
  };
  // Painted from one picture of its rounded ends per width and colour: on an X display each
  // antialiased shape costs far more than its pixels, and a page shows a dozen groups.
  constexpr int kShadowReach = 3;
  constexpr int kCap = static_cast<int>(kRadius) + 2 * kShadowReach;
  for (const Section& section : sections_) {
    if (section.height <= 0) continue;
    const int boxHeight = section.height + 2 * kShadowReach;
    if (boxHeight < 2 * kCap + 1 || width <= 0) {
      paintBox(cr, kMargin, section.top, section.height);
      continue;
    }
    paintStretchedPicture(cr, "meal-group " + surface.toCss(), width + 2 * kShadowReach, boxHeight,
                          kCap, get_scale_factor(), kMargin - kShadowReach,
                          section.top - kShadowReach, [&](const Cairo::RefPtr<Cairo::Context>& pc) {
                            paintBox(pc, kShadowReach, kShadowReach,
                                     2 * kCap + 1 - 2 * kShadowReach);
                          });
  }
  // The cards, then the headers over them: a pinned header covers the cards scrolled under it.
  for (const Section& section : sections_) {
    for (Gtk::Widget* card : section.cards)
      propagate_draw(*card, cr);
  }
  for (const Section& section : sections_) {
    if (section.header) propagate_draw(*section.header, cr);
  }
  return false;
}

}  // namespace mensalo
