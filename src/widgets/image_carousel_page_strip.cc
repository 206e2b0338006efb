/*
 * Holds the page widgets and places them from the carousel's page_ and viewportFraction_, which
 * are read afresh at each allocation. The strip stores no position itself, so a turn shows only
 * once it is allocated again. A page is taken out of pages_ before it is unparented, on every way
 * out.
 */
#include "src/widgets/image_carousel_page_strip.h"

#include <algorithm>
#include <cmath>

namespace mensalo {

ImageCarousel::PageStrip::PageStrip(ImageCarousel& owner) : owner_(owner) {
  set_has_window(false);
  set_name("image_carousel_pages");
}

ImageCarousel::PageStrip::~PageStrip() {
  // The list is emptied first so that a call back into the strip during unparenting finds no page
  // half removed; the copy is what the loop walks.
  auto pages = pages_;
  pages_.clear();
  for (Gtk::Widget* page : pages)
    page->unparent();
}

void ImageCarousel::PageStrip::addPage(Gtk::Widget* page) {
  pages_.push_back(page);
  page->set_parent(*this);
}

void ImageCarousel::PageStrip::clear() {
  auto pages = pages_;
  pages_.clear();
  for (Gtk::Widget* page : pages)
    page->unparent();
  queue_resize();
}

void ImageCarousel::PageStrip::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  // The callback may remove the page it is given, as destroying the container does, so the loop
  // must not run over pages_ itself.
  auto pages = pages_;
  for (Gtk::Widget* page : pages)
    callback(page->gobj(), data);
}

void ImageCarousel::PageStrip::on_remove(Gtk::Widget* widget) {
  auto it = std::find(pages_.begin(), pages_.end(), widget);
  if (it == pages_.end()) return;
  pages_.erase(it);
  widget->unparent();
  queue_resize();
}

void ImageCarousel::PageStrip::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // The strip follows the width its owner gives it.
  minimum = 1;
  natural = 1;
  for (Gtk::Widget* page : pages_) {
    int m = 0, n = 0;
    page->get_preferred_width(m, n);
    natural = std::max(natural, n);
  }
}

void ImageCarousel::PageStrip::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                                    int& natural) const {
  minimum = natural = 0;
  // Pages are measured at their share of the width: 800 with a fraction of 0.5 gives 400. The
  // tallest page then sets the strip's height.
  const int pageWidth = std::max(1, static_cast<int>(width * owner_.viewportFraction_));
  for (Gtk::Widget* page : pages_) {
    int m = 0, n = 0;
    page->get_preferred_height_for_width(pageWidth, m, n);
    minimum = std::max(minimum, m);
    natural = std::max(natural, n);
  }
}

void ImageCarousel::PageStrip::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (Gtk::Widget* page : pages_) {
    int m = 0, n = 0;
    page->get_preferred_height(m, n);
    minimum = std::max(minimum, m);
    natural = std::max(natural, n);
  }
}

void ImageCarousel::PageStrip::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const double w = allocation.get_width();
  const double pageWidth = w * owner_.viewportFraction_;
  const double position = owner_.page_.value();
  const int height = std::max(1, allocation.get_height());
  // The current position in the middle, the first and last pages too: the ends show room
  // beside them.
  const double middle = (w - pageWidth) / 2;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // With w = 1000 and a fraction of 0.25, pages are 250 wide and middle is 375; at position 1,
    // pages 0, 1 and 2 start at 125, 375 and 625. Both edges are rounded and the width is their
    // difference, so neighbours share an edge.
    const double x = middle + (static_cast<double>(i) - position) * pageWidth;
    const int left = static_cast<int>(std::lround(x));
    const int right = static_cast<int>(std::lround(x + pageWidth));
    int m = 0, n = 0;
    // GTK expects a widget to be measured before it is allocated; the results are not used.
    pages_[i]->get_preferred_width(m, n);
    pages_[i]->get_preferred_height_for_width(std::max(1, right - left), m, n);
    // Having no window of its own, the strip places pages in its parent window's coordinates and
    // so adds its own origin.
    Gtk::Allocation child(allocation.get_x() + left, allocation.get_y(), std::max(1, right - left),
                          height);
    pages_[i]->size_allocate(child);
  }
}

}  // namespace mensalo
