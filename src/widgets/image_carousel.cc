/*
 * Shows entries as a row of pages moved by a single animated position, page_, counted in pages
 * (1.5 is halfway between the second and third). Arrows, drags, scrolling and the rotation timer
 * all just move that position; onPagePosition then lays out the strip again and derives
 * currentIndex_, the dots and the page callback from it. User input ends the automatic rotation
 * through disableAutoRotation. New entries rebuild the pages and then the dots, after the index
 * and position have been brought back into range.
 */
#include "src/widgets/image_carousel.h"

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include <algorithm>
#include <cmath>

#include "src/extensions/base64.h"
#include "src/services/util_service.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/image_carousel_arrow_button.h"
#include "src/widgets/image_carousel_dot.h"
#include "src/widgets/image_carousel_page_image.h"
#include "src/widgets/image_carousel_page_strip.h"
#include "src/widgets/image_carousel_page_tap_region.h"
#include "src/widgets/image_carousel_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using namespace image_carousel_detail;

namespace {

// Turns a logical length into device pixels: 180.5 at ratio 2 gives 361, and a tiny length still
// gives 1. No length yet (0 or less) gives no decode size.
std::optional<int> decodeExtent(double logical, double ratio) {
  if (logical <= 0) return std::nullopt;
  return std::max(1, static_cast<int>(std::lround(logical * ratio)));
}

}  // namespace

ImageCarousel::ImageCarousel(ImageCarouselParams params)
    : params_(std::move(params)),
      page_(*this, kUserTurnMs, AnimationCurve::easeOut, [this]() { onPagePosition(); }) {
  set_name("image_carousel");
  set_app_paintable(true);
  set_visible_window(true);
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  page_.jumpTo(0);
  decodedImages_ = decodeImages(params_.entries);

  overlay_ = Gtk::make_managed<Gtk::Overlay>();
  strip_ = Gtk::make_managed<PageStrip>(*this);
  overlay_->add(*strip_);
  dots_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  dots_->set_name("image_carousel_dots");
  dots_->set_halign(Gtk::ALIGN_CENTER);
  // Shown only with more than one entry, whatever the owner shows.
  dots_->set_no_show_all(true);
  overlay_->add_overlay(*dots_);
  previous_ = Gtk::make_managed<ArrowButton>(false, [this]() { goToPrevious(); });
  next_ = Gtk::make_managed<ArrowButton>(true, [this]() { goToNext(); });
  // A show_all by the owner passes the arrows by, leaving their visibility to buildControls.
  previous_->set_no_show_all(true);
  next_->set_no_show_all(true);
  overlay_->add_overlay(*previous_);
  overlay_->add_overlay(*next_);
  add(*overlay_);
  placeControls();
  // Comes after the dots and arrows are made, because buildPages ends by raising them.
  buildPages();
  buildControls();
  themeChanged_ = WidgetTheme::signalChanged().connect([this]() {
    previous_->restyle();
    next_->restyle();
    queue_draw();
  });
  startAutoRotation();
}

ImageCarousel::~ImageCarousel() {
  *alive_ = false;
  // The timer and the theme signal both call back into this object, so both are cut off before it
  // goes.
  rotationTimer_.cancel();
  themeChanged_.disconnect();
}

// Narrow widths show one entry. Wider ones show at least 3, but no more than there are: room for
// 4.7 entries gives 4, room for 2.2 gives 3, and with two entries in all both give 2. The result
// is at least 1 even for an empty list, so it can be divided by.
int ImageCarousel::entriesPerPage(double width, int entryCount) {
  const int count = std::max(1, entryCount);
  if (width < kWideFrom) return 1;
  int perPage = static_cast<int>(std::floor(width / kPageWidthPerEntry));
  perPage = std::max(perPage, 3);
  perPage = std::min(perPage, count);
  return std::max(perPage, 1);
}

std::vector<std::optional<std::vector<std::uint8_t>>> ImageCarousel::decodeImages(
    const std::vector<ImageCarouselEntry>& entries) {
  std::vector<std::optional<std::vector<std::uint8_t>>> images;
  images.reserve(entries.size());
  for (const ImageCarouselEntry& entry : entries) {
    if (!entry.image || entry.image->empty()) {
      // An entry without a picture keeps an empty slot, so that image i belongs to entry i in
      // buildPages.
      images.emplace_back();
    } else {
      images.push_back(base64Decode(*entry.image));
    }
  }
  return images;
}

// Compares the encoded pictures position by position, so reordering counts as a change, while new
// texts or tap actions do not.
bool ImageCarousel::imagesChanged(const std::vector<ImageCarouselEntry>& before,
                                  const std::vector<ImageCarouselEntry>& after) {
  if (before.size() != after.size()) return true;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i].image != after[i].image) return true;
  }
  return false;
}

void ImageCarousel::placeControls() {
  if (params_.indicatorTop) {
    dots_->set_valign(Gtk::ALIGN_START);
    dots_->property_margin_top() = static_cast<int>(std::lround(*params_.indicatorTop));
  } else {
    dots_->set_valign(Gtk::ALIGN_END);
    dots_->property_margin_bottom() = kIndicatorBottom;
  }
  const int shadow = static_cast<int>(kArrowShadowRoom);
  previous_->set_halign(Gtk::ALIGN_START);
  // The button is larger than its visible disc by the room for its shadow; taking that off puts
  // the disc itself at the edge gap.
  previous_->property_margin_start() = kEdgeGap - shadow;
  next_->set_halign(Gtk::ALIGN_END);
  next_->property_margin_end() = kEdgeGap - shadow;
  for (ArrowButton* arrow : {previous_, next_}) {
    if (params_.arrowTop) {
      arrow->set_valign(Gtk::ALIGN_START);
      arrow->property_margin_top() = static_cast<int>(std::lround(*params_.arrowTop)) - shadow;
    } else {
      arrow->set_valign(Gtk::ALIGN_CENTER);
    }
  }
}

// Makes at least one page: with no entries, a single one from emptyBuilder, or the bare image
// without it. The builders get the image widget to place inside their page, and a null from them
// falls back to the image alone.
void ImageCarousel::buildPages() {
  strip_->clear();
  images_.clear();
  const int n = count();
  for (int i = 0; i < std::max(n, 1); ++i) {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (i < static_cast<int>(decodedImages_.size()) && decodedImages_[i]) {
      bytes = std::make_shared<const std::vector<std::uint8_t>>(*decodedImages_[i]);
    }
    auto* image = Gtk::make_managed<PageImage>(bytes, params_.imageHeight);
    images_.push_back(image);
    Gtk::Widget* page = image;
    if (n == 0) {
      if (params_.emptyBuilder) page = params_.emptyBuilder(image, params_.loading);
    } else if (params_.itemBuilder) {
      page = params_.itemBuilder(params_.entries[i], image);
    }
    if (page == nullptr) page = image;
    // Each region remembers its own index for taps. The page of an empty carousel has index 0,
    // which handleTap turns away because count() is 0.
    auto* region = Gtk::make_managed<PageTapRegion>(
        *this, [this](double x) { pagePressed(x); }, [this](double x) { pageDragged(x); },
        [this, i](double x) { pageReleased(i, x); });
    region->add(*page);
    region->show_all();
    strip_->addPage(region);
    // Pages built after a size allocation take over the sizes it worked out.
    image->setDecodeSize(decodeWidth_, decodeHeight_);
  }
  raiseControls();
}

void ImageCarousel::raiseControls() {
  // New pages open their input windows on top; dots and arrows must stay above them to be hit.
  for (Gtk::Widget* control : std::initializer_list<Gtk::Widget*>{dots_, previous_, next_}) {
    GdkWindow* window = gtk_widget_get_parent_window(control->gobj());
    // Controls that draw straight into the carousel's own window are skipped, as raising that
    // would lift the whole carousel over its siblings.
    if (window != nullptr && window != gtk_widget_get_window(GTK_WIDGET(gobj()))) {
      gdk_window_raise(window);
    }
  }
}

void ImageCarousel::on_map() {
  Gtk::EventBox::on_map();
  // The pages built in the constructor had no windows to order yet; now they exist.
  raiseControls();
}

// Marks the current dot from currentIndex_, so the index must be settled before the call. With one
// entry or none, dots and arrows are both hidden.
void ImageCarousel::buildControls() {
  for (Dot* dot : dotWidgets_)
    discardChild(*dots_, *dot);
  dotWidgets_.clear();
  const int n = count();
  if (n > 1) {
    for (int i = 0; i < n; ++i) {
      auto* dot = Gtk::make_managed<Dot>(*this, i, i == currentIndex_);
      dots_->pack_start(*dot, false, false);
      dot->show();
      dotWidgets_.push_back(dot);
    }
  }
  dots_->set_visible(n > 1);
  const bool arrows = params_.showArrows && n > 1;
  previous_->set_visible(arrows);
  next_->set_visible(arrows);
}

void ImageCarousel::setEntries(std::vector<ImageCarouselEntry> entries) {
  // Compared before the old entries are overwritten.
  const bool changed = imagesChanged(params_.entries, entries);
  params_.entries = std::move(entries);
  if (changed) decodedImages_ = decodeImages(params_.entries);
  const int n = count();
  if (currentIndex_ > std::max(n - 1, 0)) {
    // The index is set before the position jumps, so handlePageChanged finds no difference and
    // onPageChanged is not called. Going from five entries at index 4 to two gives index 1; an
    // empty list gives 0.
    currentIndex_ = std::max(n - 1, 0);
    if (n > 0 && get_realized()) page_.jumpTo(currentIndex_);
  }
  // A smaller list may leave the page between pages or beyond the end.
  if (page_.value() > std::max(n - 1, 0)) page_.jumpTo(std::max(n - 1, 0));
  buildPages();
  buildControls();
  queue_resize();
  // Fresh texts over the same pictures (a refresh of the news) keep the turn's rhythm.
  if (changed) startAutoRotation();
}

void ImageCarousel::setInterval(std::int64_t intervalMs) {
  if (intervalMs == params_.intervalMs) return;
  params_.intervalMs = intervalMs;
  // The wait starts over with the full new interval; once the user has stopped the rotation,
  // nothing starts.
  startAutoRotation();
}

void ImageCarousel::setLoading(bool loading) {
  if (loading == params_.loading) return;
  params_.loading = loading;
  // Only emptyBuilder is given the loading flag, so pages with entries need no rebuild.
  if (count() == 0) buildPages();
}

void ImageCarousel::setImageLayout(double imageHeight, std::optional<double> arrowTop,
                                   std::optional<double> indicatorTop) {
  // Height changes under half a pixel don't count: from 200, 200.4 is ignored unless the controls
  // move too, 200.6 is applied.
  const bool heightChanged = std::abs(imageHeight - params_.imageHeight) >= 0.5;
  const bool controlsMoved = arrowTop != params_.arrowTop || indicatorTop != params_.indicatorTop;
  if (!heightChanged && !controlsMoved) return;
  params_.imageHeight = imageHeight;
  params_.arrowTop = arrowTop;
  params_.indicatorTop = indicatorTop;
  if (heightChanged) {
    // -1 drops the fixed height request, so that the image asks for its natural height.
    const int height = imageHeight > 0 ? static_cast<int>(std::lround(imageHeight)) : -1;
    for (PageImage* image : images_)
      image->set_size_request(-1, height);
    updateDecodeSizes(width_);
  }
  if (controlsMoved) placeControls();
  queue_resize();
}

void ImageCarousel::on_size_allocate(Gtk::Allocation& allocation) {
  width_ = allocation.get_width();
  // The page fraction comes first, as the decode width is computed from it; both are set before
  // the base class lays out the children.
  updateViewportFraction(1.0 / entriesPerPage(width_, count()));
  updateDecodeSizes(width_);
  Gtk::EventBox::on_size_allocate(allocation);
  // The pages beside the one shown lie outside the carousel; its window hides them on screen,
  // and its clip keeps them (and its background) out of a drawing of the whole window too.
  set_clip(allocation);
}

void ImageCarousel::updateViewportFraction(double fraction) {
  // An unchanged fraction must return here: the jump below would stop a running turn at every
  // allocation.
  if (std::abs(fraction - viewportFraction_) < 0.001) return;
  const int last = std::max(count() - 1, 0);
  // A change of layout settles on the nearest whole page: position 1.6 becomes 2. The dots are set
  // here because currentIndex_ is updated before the jump, which leaves handlePageChanged nothing
  // to do.
  const int page = std::clamp(static_cast<int>(std::lround(page_.value())), 0, last);
  viewportFraction_ = fraction;
  currentIndex_ = page;
  page_.jumpTo(page);
  for (std::size_t i = 0; i < dotWidgets_.size(); ++i)
    dotWidgets_[i]->setCurrent(static_cast<int>(i) == currentIndex_);
}

void ImageCarousel::updateDecodeSizes(double width) {
  const double ratio = UtilService::effectiveDevicePixelRatio(*this);
  // A width of 900 with three entries per page at ratio 2 decodes to 600 pixels.
  decodeWidth_ = decodeExtent(width * viewportFraction_, ratio);
  decodeHeight_ = decodeExtent(params_.imageHeight, ratio);
  for (PageImage* image : images_)
    image->setDecodeSize(decodeWidth_, decodeHeight_);
}

bool ImageCarousel::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The widget is app-paintable, so it fills its own background before the base class draws the
  // children over it.
  setSourceColor(cr, params_.background);
  cr->paint();
  return Gtk::EventBox::on_draw(cr);
}

void ImageCarousel::animateToPage(int page, std::int64_t ms, AnimationCurve curve) {
  page_.animateTo(page, ms, curve);
}

void ImageCarousel::onPagePosition() {
  // The constructor sets the position before it has made the strip.
  if (strip_ == nullptr) return;
  strip_->queue_allocate();
  const int last = std::max(count() - 1, 0);
  // The index changes halfway between pages: 1.49 counts as page 1 and 1.5 as page 2.
  handlePageChanged(std::clamp(static_cast<int>(std::lround(page_.value())), 0, last));
}

void ImageCarousel::handlePageChanged(int page) {
  // The position moves many times during a turn; this keeps the callback to one call per change of
  // page. A turn from the last page back to the first can report the pages it passes on the way.
  if (page == currentIndex_) return;
  currentIndex_ = page;
  for (std::size_t i = 0; i < dotWidgets_.size(); ++i)
    dotWidgets_[i]->setCurrent(static_cast<int>(i) == currentIndex_);
  if (params_.onPageChanged) params_.onPageChanged(page);
}

void ImageCarousel::startAutoRotation() {
  // Cancelling first makes each call a restart of the wait. The callback arms the timer again
  // after its turn, and from the last of three entries it goes to (2 + 1) % 3 = 0.
  rotationTimer_.cancel();
  if (!autoRotate_ || count() <= 1) return;
  rotationTimer_.start(params_.intervalMs, [this]() {
    if (count() > 1)
      animateToPage((currentIndex_ + 1) % count(), kAutoTurnMs, AnimationCurve::easeInOut);
    startAutoRotation();
  });
}

void ImageCarousel::disableAutoRotation() {
  if (!autoRotate_) return;
  // The flag, not just the cancelled timer, keeps later calls of startAutoRotation from setEntries
  // or setInterval from reviving the rotation.
  autoRotate_ = false;
  rotationTimer_.cancel();
}

void ImageCarousel::goToNext() {
  const int n = count();
  if (n <= 1) return;
  disableAutoRotation();
  animateToPage((currentIndex_ + 1) % n, kUserTurnMs, AnimationCurve::easeOut);
}

void ImageCarousel::goToPrevious() {
  const int n = count();
  if (n <= 1) return;
  disableAutoRotation();
  // Adding n before the subtraction keeps the remainder from going negative: from index 0 of 3 it
  // gives 2.
  animateToPage((currentIndex_ + n - 1) % n, kUserTurnMs, AnimationCurve::easeOut);
}

// Out-of-range indexes are clamped, not wrapped. Before the widget is realized the call is ignored
// and the rotation goes on.
void ImageCarousel::goToIndex(int index) {
  const int n = count();
  if (n <= 1 || !get_realized()) return;
  disableAutoRotation();
  animateToPage(std::clamp(index, 0, n - 1), kUserTurnMs, AnimationCurve::easeOut);
}

void ImageCarousel::handleTap(int pageIndex) {
  disableAutoRotation();
  // The page that was tapped: beside the current one on wide layouts it stands for its own
  // entry, and that is the one the user meant.
  if (pageIndex >= 0 && pageIndex < count() && params_.entries[pageIndex].tap) {
    // Calls a copy, because the action may replace the entries and with them the function being
    // run.
    auto tap = params_.entries[pageIndex].tap;
    tap();
  }
}

// Turns one page per step and stops at the ends instead of wrapping. Any scrolling over the
// carousel ends the rotation, vertical too, even though a vertical event is passed on by returning
// false.
bool ImageCarousel::on_scroll_event(GdkEventScroll* event) {
  disableAutoRotation();
  double dx = 0;
  if (event->direction == GDK_SCROLL_LEFT) dx = -1;
  if (event->direction == GDK_SCROLL_RIGHT) dx = 1;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    // Small deltas add up to one turn: three of 0.4 make 1.2, which turns one page and drops the
    // rest. Steps short of that are still consumed below.
    smoothScrollX_ += event->delta_x;
    if (std::abs(smoothScrollX_) >= 1) {
      dx = smoothScrollX_ > 0 ? 1 : -1;
      smoothScrollX_ = 0;
    }
    if (event->delta_x == 0) return false;
  }
  // Vertical turns belong to the page around the carousel.
  if (dx == 0) return event->direction == GDK_SCROLL_SMOOTH;
  const int last = std::max(count() - 1, 0);
  const int target = std::clamp(currentIndex_ + static_cast<int>(dx), 0, last);
  if (target != currentIndex_) animateToPage(target, kUserTurnMs, AnimationCurve::easeOut);
  return true;
}

void ImageCarousel::pagePressed(double x) {
  disableAutoRotation();
  pointerDown_ = true;
  dragging_ = false;
  dragStartX_ = x;
  // A press holds a running turn where it is.
  page_.jumpTo(page_.value());
  // May be a fraction when a turn was interrupted; the drag goes on from there.
  dragStartPage_ = page_.value();
}

void ImageCarousel::pageDragged(double x) {
  if (!pointerDown_ || count() <= 1) return;
  const double dx = x - dragStartX_;
  // Small movements stay a tap. Once past the slop, dragging_ stays set until release, so moving
  // back to the start does not turn the drag into a tap.
  if (!dragging_ && std::abs(dx) < kDragSlop) return;
  dragging_ = true;
  const double pageWidth = width_ * viewportFraction_;
  if (pageWidth <= 0) return;
  // Dragging left goes forward: from page 1 with pages 300 wide, a move of -150 gives 1.5. The
  // ends hold, with no pull beyond them.
  page_.jumpTo(std::clamp(dragStartPage_ - dx / pageWidth, 0.0, count() - 1.0));
}

void ImageCarousel::pageReleased(int pageIndex, double x) {
  if (!pointerDown_) return;
  // Takes in the last movement, and must come before pointerDown_ is cleared, since pageDragged
  // ignores moves without it.
  pageDragged(x);
  pointerDown_ = false;
  const double position = page_.value();
  const int last = std::max(count() - 1, 0);
  // Drags snap to whole pages.
  const int nearest = std::clamp(static_cast<int>(std::lround(position)), 0, last);
  // Also finishes a turn that the press had halted, even when the pointer did not move; a position
  // already on a whole page needs no animation.
  if (std::abs(position - nearest) > 1e-6)
    animateToPage(nearest, kUserTurnMs, AnimationCurve::easeOut);
  if (!dragging_) handleTap(pageIndex);
  dragging_ = false;
}

}  // namespace mensalo
