#include "src/widgets/day_pager.h"

#include <gdkmm/window.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "src/widgets/animated_value.h"

namespace mensalo {
namespace {

constexpr int kMaxDaysPerPage = 5;
// Faster than this at release, a drag goes on to the next page in its direction (px/s).
constexpr double kFlingVelocity = 300;
// Only the last part of a drag tells its speed at release.
constexpr std::uint32_t kVelocityWindowMs = 100;

}  // namespace

int dragThreshold(Gtk::Widget& widget) {
  int threshold = 8;
  g_object_get(gtk_widget_get_settings(widget.gobj()), "gtk-dnd-drag-threshold", &threshold,
               nullptr);
  return std::max(threshold, 1);
}

DayPager::DayPager() {
  set_has_window(true);
  set_can_focus(true);
  set_name("day_pager");
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK |
             Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK | Gdk::KEY_PRESS_MASK);
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(gobj())), ATK_ROLE_SCROLL_PANE);
  motion_ = std::make_unique<AnimatedValue>(*this, kTurnMs, AnimationCurve::decelerate, [this]() {
    if (!animating_) return;
    moveTo(motion_->value());
    if (!motion_->isRunning()) finishAnimation();
  });
  motion_->jumpTo(0);

  // In the capture phase the row sees a drag that starts on a dish card's button; it takes the
  // pointer only once the move is clearly sideways, so taps and vertical scrolls stay the page's.
  drag_ = Gtk::GestureDrag::create(*this);
  drag_->set_propagation_phase(Gtk::PHASE_CAPTURE);
  drag_->signal_drag_begin().connect(sigc::mem_fun(*this, &DayPager::onDragBegin));
  drag_->signal_drag_update().connect(sigc::mem_fun(*this, &DayPager::onDragUpdate));
  drag_->signal_drag_end().connect(sigc::mem_fun(*this, &DayPager::onDragEnd));
  drag_->signal_cancel().connect([this](GdkEventSequence*) { onDragEnd(0, 0); });
}

DayPager::~DayPager() {
  if (lookaheadSource_ != 0) g_source_remove(lookaheadSource_);
  for (auto& waiter : animationWaiters_)
    waiter.setValue();
  animationWaiters_.clear();
  motion_.reset();
  drawnAhead_.clear();
  newPages_.clear();
  auto built = std::move(built_);
  built_.clear();
  for (auto& [index, page] : built) {
    if (page != nullptr) page->unparent();
  }
}

void DayPager::setPageBuilder(PageBuilder builder) {
  builder_ = std::move(builder);
  rebuildPages();
}

void DayPager::setPageCount(int count, int insertedInFront) {
  count = std::max(count, 0);
  if (insertedInFront != 0) {
    // The built pages keep their days: they move with them.
    std::map<int, Gtk::Widget*> moved;
    for (auto& [index, page] : built_)
      moved[index + insertedInFront] = page;
    built_ = std::move(moved);
    stopMotion();
    position_ += insertedInFront;
    dragStartPosition_ += insertedInFront;
    lastSettled_ += insertedInFront;
  }
  count_ = count;
  for (auto it = built_.begin(); it != built_.end();) {
    int index = it->first;
    ++it;
    if (index < 0 || index >= count_) dropPage(index);
  }
  moveTo(position_);
  if (!isScrolling())
    lastSettled_ = std::clamp(static_cast<int>(std::lround(position_)), 0, maxPage());
  queue_resize();
}

void DayPager::setDaysPerPage(int daysPerPage, int initialPage) {
  stopMotion();
  if (dragging_) {
    dragging_ = false;
    drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
  }
  perPage_ = std::clamp(daysPerPage, 1, kMaxDaysPerPage);
  moveTo(initialPage);
  lastSettled_ = std::clamp(static_cast<int>(std::lround(position_)), 0, maxPage());
  queue_resize();
}

void DayPager::rebuildPages() {
  std::vector<int> indices = builtPages();
  for (int index : indices)
    dropPage(index);
  updateBuiltPages();
  queue_resize();
}

Gtk::Widget* DayPager::builtPage(int index) const {
  auto it = built_.find(index);
  return it == built_.end() ? nullptr : it->second;
}

std::vector<int> DayPager::builtPages() const {
  std::vector<int> indices;
  for (const auto& [index, page] : built_)
    indices.push_back(index);
  return indices;
}

std::vector<int> DayPager::visiblePages() const {
  auto [first, last] = visibleRange();
  std::vector<int> pages;
  for (int i = first; i <= last; ++i)
    pages.push_back(i);
  return pages;
}

void DayPager::setEndPadding(int pixels) {
  pixels = std::max(pixels, 0);
  if (pixels == endPadding_) return;
  endPadding_ = pixels;
  queue_resize();
}

void DayPager::setAccessibleName(const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(gobj())), name.c_str());
}

// ---- position ----

int DayPager::maxPage() const {
  return std::max(count_ - perPage_, 0);
}

double DayPager::viewportExtent() const {
  return std::max(width_ - endPadding_, 0);
}

double DayPager::pageExtent() const {
  return viewportExtent() / perPage_;
}

bool DayPager::hasClient() const {
  return get_realized() && width_ > 0 && height_ > 0 && viewportExtent() > 0;
}

std::optional<double> DayPager::page() const {
  if (!hasClient()) return std::nullopt;
  return position_;
}

double DayPager::pixels() const {
  return position_ * pageExtent();
}

double DayPager::maxScrollExtent() const {
  return maxPage() * pageExtent();
}

void DayPager::moveTo(double position) {
  if (!std::isfinite(position)) position = 0;
  position_ = std::clamp(position, 0.0, static_cast<double>(maxPage()));
  updateBuiltPages();
  if (get_realized()) {
    gtk_widget_queue_allocate(GTK_WIDGET(gobj()));
    queue_draw();
  }
}

std::pair<int, int> DayPager::visibleRange() const {
  if (count_ == 0) return {0, -1};
  // A sliver of a pixel does not make a page visible.
  constexpr double kEdge = 1e-3;
  int first = static_cast<int>(std::floor(position_ + kEdge));
  int last = static_cast<int>(std::ceil(position_ + perPage_ - kEdge)) - 1;
  return {std::clamp(first, 0, count_ - 1), std::clamp(last, 0, count_ - 1)};
}

void DayPager::jumpToPage(int page) {
  if (!hasClient()) throw std::logic_error("the day pager is not laid out");
  stopMotion();
  if (dragging_) {
    dragging_ = false;
    drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
  }
  moveTo(page);
  settle();
}

void DayPager::jumpToPixels(double pixels) {
  if (!hasClient()) throw std::logic_error("the day pager is not laid out");
  stopMotion();
  moveTo(pixels / pageExtent());
  settle();
}

Future<void> DayPager::animateToPage(int page, int durationMs, ui::Curve curve) {
  if (!hasClient()) {
    return Future<void>::failedWith(std::logic_error("the day pager is not laid out"));
  }
  if (dragging_) {
    dragging_ = false;
    drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
  }
  const double target = std::clamp(page, 0, maxPage());
  // A move that a new one replaces has ended for whoever waited on it.
  stopMotion();
  if (std::abs(target - position_) < 1e-9) {
    settle();
    return Future<void>::ready();
  }
  Promise<void> done;
  animationWaiters_.push_back(done);
  animationTarget_ = target;
  motion_->jumpTo(position_);
  animating_ = true;
  motion_->animateTo(target, durationMs, curve);
  return done.future();
}

void DayPager::turnBy(int pages) {
  if (!hasClient() || pages == 0) return;
  const double base = animating_ ? animationTarget_ : std::round(position_);
  const int target = std::clamp(static_cast<int>(base) + pages, 0, maxPage());
  if (!animating_ && target == position_) return;
  unawaited(animateToPage(target, kTurnMs, ui::Curve::decelerate));
}

void DayPager::stopMotion() {
  if (!animating_) return;
  animating_ = false;
  motion_->jumpTo(position_);
  auto waiters = std::move(animationWaiters_);
  animationWaiters_.clear();
  for (auto& waiter : waiters)
    waiter.setValue();
}

void DayPager::finishAnimation() {
  animating_ = false;
  auto waiters = std::move(animationWaiters_);
  animationWaiters_.clear();
  for (auto& waiter : waiters)
    waiter.setValue();
  settle();
}

void DayPager::settle() {
  if (isScrolling() || count_ == 0) return;
  keepFocusOnScreen();
  const int page = std::clamp(static_cast<int>(std::lround(position_)), 0, maxPage());
  if (page == lastSettled_) return;
  lastSettled_ = page;
  pageSettled_.emit(page);
}

bool DayPager::isVisiblePage(int index) const {
  auto [first, last] = visibleRange();
  return index >= first && index <= last;
}

std::optional<std::pair<int, int>> DayPager::pageSize(int index) const {
  if (width_ > 1 && height_ > 1) {
    const auto [left, right] = pageSpan(index);
    return std::pair{std::max(right - left, 1), height_};
  }
  auto* window = dynamic_cast<const Gtk::Window*>(get_toplevel());
  if (window == nullptr || !window->get_is_toplevel()) return std::nullopt;
  // Its allocation, or before it is shown the size it opens with (asking the display for the
  // window's size is a round trip).
  int width = window->get_allocated_width();
  int height = window->get_allocated_height();
  if (width <= 1 || height <= 1) window->get_default_size(width, height);
  if (width <= 1 || height <= 1) return std::nullopt;
  return std::pair{std::max(1, width / perPage_), height};
}

// ---- lazy pages ----

void DayPager::updateBuiltPages() {
  if (!builder_) return;
  auto [first, last] = visibleRange();
  for (int i = first; i <= last; ++i) {
    if (!built_.count(i)) buildPage(i);
  }
  // Days coming into view are shown now; hiding and dropping the days that went away waits
  // until the loop is idle, so a turn pays only for the days it shows.
  for (auto& [index, page] : built_) {
    if (page != nullptr && isLaidOut(index) && !page->get_child_visible()) {
      page->set_child_visible(true);
    }
  }
  scheduleLookahead();
}

bool DayPager::isLaidOut(int index) const {
  // The days on screen and one screen on either side are laid out in each frame, so a turn
  // finds its days ready; those further away are kept but neither laid out nor mapped.
  auto [first, last] = visibleRange();
  return index >= first - perPage_ && index <= last + perPage_;
}

bool DayPager::isKept(int index) const {
  // Within two screens the days stay built, so turning back is cheap.
  auto [first, last] = visibleRange();
  return index >= first - 2 * perPage_ && index <= last + 2 * perPage_;
}

void DayPager::moveFocusOutOf(Gtk::Widget& page) {
  // The focus must not vanish with the day that holds it: the row takes it.
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (top == nullptr) return;
  Gtk::Widget* focus = top->get_focus();
  if (focus != nullptr && (focus == &page || focus->is_ancestor(page))) grab_focus();
}

void DayPager::buildPage(int index) {
  Gtk::Widget* page = builder_ ? builder_(index) : nullptr;
  built_[index] = page;
  if (page == nullptr) return;
  if (!page->get_visible()) page->show_all();
  page->set_child_visible(isLaidOut(index));
  page->set_parent(*this);
  newPages_.insert(page);
  // Laid out now, where it is built (between frames for the neighbours): the next frame then
  // only places it, even when that frame is a turn's.
  if (get_realized() && width_ > 0) allocatePage(index, *page);
}

void DayPager::dropPage(int index) {
  auto it = built_.find(index);
  if (it == built_.end()) return;
  Gtk::Widget* page = it->second;
  built_.erase(it);
  if (page == nullptr) return;
  drawnAhead_.erase(page);
  newPages_.erase(page);
  moveFocusOutOf(*page);
  page->unparent();
}

bool DayPager::canDrawAhead(const Gtk::Widget& page) const {
  return width_ > 0 && height_ > 0 && page.get_mapped() && !drawnAhead_.count(&page) &&
         !newPages_.count(&page);
}

void DayPager::drawAhead(int index, Gtk::Widget& page) {
  drawnAhead_.insert(&page);
  // A day whose content changed since it was built waits for its layout; drawing needs it.
  allocatePage(index, page);
  if (!page.get_mapped()) return;
  // Drawn once off screen, a day's scroll view keeps the picture of its content (GTK's pixel
  // cache), so the frame that turns the day into view only copies it: the first drawing of the
  // days is most of a turn's cost. GTK drops a picture that stays unseen for a while; the next
  // turn then draws the day in its frame, as a stack does after each switch.
  cairo_surface_t* surface = gdk_window_create_similar_surface(
      get_window()->gobj(), CAIRO_CONTENT_COLOR_ALPHA, std::max(page.get_allocated_width(), 1),
      std::max(page.get_allocated_height(), 1));
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(page.gobj(), cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Where the picture is drawn by the display server, wait for it here, between frames, rather
  // than in the next frame.
  gdk_display_sync(gtk_widget_get_display(GTK_WIDGET(gobj())));
}

void DayPager::scheduleLookahead() {
  if (lookaheadSource_ != 0 || !builder_ || !lookaheadStep(false)) return;
  // Below the frame clock's priority: the work is done between frames, a page at a time.
  lookaheadSource_ = g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto* self = static_cast<DayPager*>(data);
        if (self->lookaheadStep(true)) return G_SOURCE_CONTINUE;
        self->lookaheadSource_ = 0;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

bool DayPager::lookaheadStep(bool act) {
  for (auto& [index, page] : built_) {
    if (page == nullptr || isLaidOut(index) || !page->get_child_visible()) continue;
    if (act) {
      moveFocusOutOf(*page);
      // Hidden, the day loses its picture.
      drawnAhead_.erase(page);
      page->set_child_visible(false);
    }
    return true;
  }
  for (auto& [index, page] : built_) {
    if (isKept(index)) continue;
    if (act) dropPage(index);
    return true;
  }
  auto [first, last] = visibleRange();
  // Nearest first, the days ahead before those behind; each is built, then drawn once.
  for (int distance = 1; distance <= perPage_; ++distance) {
    for (int i : {last + distance, first - distance}) {
      if (i < 0 || i >= count_) continue;
      auto it = built_.find(i);
      if (it == built_.end()) {
        if (act) buildPage(i);
        return true;
      }
      if (it->second == nullptr || !canDrawAhead(*it->second)) continue;
      if (act) drawAhead(i, *it->second);
      return true;
    }
  }
  return false;
}

// ---- container ----

void DayPager::forall_vfunc(gboolean, GtkCallback callback, gpointer data) {
  std::vector<Gtk::Widget*> pages;
  for (auto& [index, page] : built_) {
    if (page != nullptr) pages.push_back(page);
  }
  for (Gtk::Widget* page : pages)
    callback(page->gobj(), data);
}

void DayPager::on_add(Gtk::Widget*) {
  g_warning("DayPager builds its pages itself: use setPageBuilder");
}

void DayPager::on_remove(Gtk::Widget* widget) {
  for (auto it = built_.begin(); it != built_.end(); ++it) {
    if (it->second != widget) continue;
    built_.erase(it);
    drawnAhead_.erase(widget);
    newPages_.erase(widget);
    widget->unparent();
    queue_resize();
    return;
  }
}

void DayPager::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // The row takes the width it is given; the days per page follow the window's width, so a
  // minimum here would keep the window from the narrower width that asks for fewer days.
  minimum = 1;
  natural = 1;
}

void DayPager::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 1;
  for (const auto& [index, page] : built_) {
    if (page == nullptr || !page->get_visible()) continue;
    int m = 0, n = 0;
    page->get_preferred_height(m, n);
    minimum = std::max(minimum, m);
  }
  natural = minimum;
}

void DayPager::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  if (get_realized()) {
    get_window()->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                              allocation.get_height());
  }
  const bool resized = allocation.get_width() != width_ || allocation.get_height() != height_;
  width_ = allocation.get_width();
  height_ = allocation.get_height();
  // The days' pictures are of the old size: the days ahead are drawn again.
  if (resized) drawnAhead_.clear();
  if (resized || !newPages_.empty()) {
    // The days built before this frame have their style now: they can be drawn ahead.
    newPages_.clear();
    scheduleLookahead();
  }
  for (auto& [index, page] : built_) {
    if (page != nullptr) allocatePage(index, *page);
  }
}

std::pair<int, int> DayPager::pageSpan(int index) const {
  const double extent = pageExtent();
  const double offset = position_ * extent;
  return {static_cast<int>(std::lround(index * extent - offset)),
          static_cast<int>(std::lround((index + 1) * extent - offset))};
}

void DayPager::allocatePage(int index, Gtk::Widget& page) {
  if (!page.get_visible() || !page.get_child_visible()) return;
  const auto [left, right] = pageSpan(index);
  int m = 0, n = 0;
  page.get_preferred_width(m, n);
  // A share narrower than the day's minimum (a window being laid out) overlaps the next day
  // for that moment rather than squeezing the day below what it can draw in.
  const int width = std::max(right - left, std::max(m, 1));
  page.get_preferred_height_for_width(width, m, n);
  Gtk::Allocation child(left, 0, width, std::max(height_, 1));
  page.size_allocate(child);
}

void DayPager::on_realize() {
  set_realized();
  Gtk::Allocation a = get_allocation();
  GdkWindowAttr attributes{};
  attributes.x = a.get_x();
  attributes.y = a.get_y();
  attributes.width = a.get_width();
  attributes.height = a.get_height();
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(GTK_WIDGET(gobj()));
  attributes.event_mask = gtk_widget_get_events(GTK_WIDGET(gobj())) | GDK_EXPOSURE_MASK;
  // Pages that stand outside the row are clipped by this window.
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(GTK_WIDGET(gobj())), &attributes,
                                     GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_set_window(GTK_WIDGET(gobj()), window);
  gtk_widget_register_window(GTK_WIDGET(gobj()), window);
}

void DayPager::on_unrealize() {
  stopMotion();
  Gtk::Container::on_unrealize();
}

bool DayPager::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int w = get_allocated_width(), h = get_allocated_height();
  if (gtk_cairo_should_draw_window(cr->cobj(), get_window()->gobj())) {
    get_style_context()->render_background(cr, 0, 0, w, h);
  }
  Gtk::Container::on_draw(cr);
  if (gtk_cairo_should_draw_window(cr->cobj(), get_window()->gobj())) {
    // The days on screen have been drawn whole (a scroll view keeps the picture of all of its
    // view even when a part is in sight): once they leave, they need no drawing ahead.
    for (int i : visiblePages()) {
      if (Gtk::Widget* page = builtPage(i); page != nullptr && page->get_mapped())
        drawnAhead_.insert(page);
    }
  }
  if (has_visible_focus() && gtk_cairo_should_draw_window(cr->cobj(), get_window()->gobj())) {
    get_style_context()->render_focus(cr, 1, 1, std::max(w - 2, 1), std::max(h - 2, 1));
  }
  return true;
}

// ---- input ----

bool DayPager::on_scroll_event(GdkEventScroll* event) {
  int pages = 0;
  if (event->direction == GDK_SCROLL_LEFT) pages = -1;
  if (event->direction == GDK_SCROLL_RIGHT) pages = 1;
  if (event->direction == GDK_SCROLL_SMOOTH) {
    if (gdk_event_is_scroll_stop_event(reinterpret_cast<GdkEvent*>(event))) {
      wheelAccumulator_ = 0;
      return false;
    }
    // Vertical wheel turns belong to the day under the pointer.
    if (event->delta_x == 0 || std::abs(event->delta_x) < std::abs(event->delta_y)) return false;
    wheelAccumulator_ += event->delta_x;
    pages = static_cast<int>(std::trunc(wheelAccumulator_));
    wheelAccumulator_ -= pages;
    if (pages == 0) return true;
  }
  if (pages == 0) return false;
  turnBy(pages);
  return true;
}

bool DayPager::on_key_press_event(GdkEventKey* event) {
  if ((event->state & gtk_accelerator_get_default_mod_mask()) == 0) {
    switch (event->keyval) {
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        turnBy(-1);
        return true;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        turnBy(1);
        return true;
      // Inside a day these scroll the day; on the row itself they turn a whole screen.
      case GDK_KEY_Page_Up:
      case GDK_KEY_KP_Page_Up:
        turnBy(-perPage_);
        return true;
      case GDK_KEY_Page_Down:
      case GDK_KEY_KP_Page_Down:
        turnBy(perPage_);
        return true;
      default:
        break;
    }
  }
  return Gtk::Container::on_key_press_event(event);
}

bool DayPager::on_focus(Gtk::DirectionType direction) {
  // The row itself comes first, then the controls of the days on screen, left to right; days off
  // screen take no focus.
  std::vector<Gtk::Widget*> pages;
  for (int i : visiblePages()) {
    if (Gtk::Widget* page = builtPage(i)) pages.push_back(page);
  }
  Gtk::Widget* inside = get_focus_child();
  auto at = std::find(pages.begin(), pages.end(), inside);
  const int held =
      inside != nullptr && at != pages.end() ? static_cast<int>(at - pages.begin()) : -1;
  // The focus of the row within its window; has_focus() also asks whether the window is active.
  const bool rowFocused = is_focus();
  if (direction == Gtk::DIR_TAB_FORWARD) {
    if (!rowFocused && inside == nullptr) {
      grab_focus();
      return true;
    }
    if (held >= 0 && pages[held]->child_focus(direction)) return true;
    for (int i = held + 1; i < static_cast<int>(pages.size()); ++i) {
      if (pages[i]->child_focus(direction)) return true;
    }
    return false;
  }
  if (direction == Gtk::DIR_TAB_BACKWARD) {
    if (rowFocused) return false;
    if (held >= 0 && pages[held]->child_focus(direction)) return true;
    for (int i = held >= 0 ? held - 1 : static_cast<int>(pages.size()) - 1; i >= 0; --i) {
      if (pages[i]->child_focus(direction)) return true;
    }
    grab_focus();
    return true;
  }
  return held >= 0 && pages[held]->child_focus(direction);
}

void DayPager::keepFocusOnScreen() {
  Gtk::Widget* inside = get_focus_child();
  if (inside == nullptr) return;
  for (int i : visiblePages()) {
    if (builtPage(i) == inside) return;
  }
  // The day that held the focus went off screen: the row takes it, so it stays visible.
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (top != nullptr && top->get_focus() != nullptr) grab_focus();
}

void DayPager::onDragBegin(double, double) {
  dragDecided_ = false;
  dragging_ = false;
  dragSamples_.clear();
  if (animating_) {
    // A press holds a moving row; the release snaps it to a day.
    stopMotion();
    dragDecided_ = true;
    dragging_ = true;
    dragOriginDx_ = 0;
    dragStartPosition_ = position_;
    drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
    dragStarted_.emit();
  }
}

void DayPager::onDragUpdate(double dx, double dy) {
  if (!dragDecided_) {
    const int threshold = dragThreshold(*this);
    if (std::abs(dx) >= threshold && std::abs(dx) > std::abs(dy)) {
      dragDecided_ = true;
      dragging_ = true;
      dragOriginDx_ = dx;
      dragStartPosition_ = position_;
      drag_->set_state(Gtk::EVENT_SEQUENCE_CLAIMED);
      dragStarted_.emit();
    } else if (std::abs(dy) >= threshold) {
      dragDecided_ = true;
      drag_->set_state(Gtk::EVENT_SEQUENCE_DENIED);
      return;
    } else {
      return;
    }
  }
  if (!dragging_ || pageExtent() <= 0) return;
  const GdkEvent* last =
      gtk_gesture_get_last_event(GTK_GESTURE(drag_->gobj()),
                                 gtk_gesture_get_last_updated_sequence(GTK_GESTURE(drag_->gobj())));
  const std::uint32_t time = last != nullptr ? gdk_event_get_time(last) : 0;
  dragSamples_.emplace_back(time, dx);
  while (dragSamples_.size() > 2 && time - dragSamples_.front().first > kVelocityWindowMs)
    dragSamples_.erase(dragSamples_.begin());
  moveTo(dragStartPosition_ - (dx - dragOriginDx_) / pageExtent());
}

double DayPager::dragVelocity() const {
  if (dragSamples_.size() < 2) return 0;
  const auto& [t0, x0] = dragSamples_.front();
  const auto& [t1, x1] = dragSamples_.back();
  // Events without times (synthesised ones) tell no speed.
  if (t1 <= t0) return 0;
  return (x1 - x0) * 1000.0 / static_cast<double>(t1 - t0);
}

void DayPager::onDragEnd(double, double) {
  dragDecided_ = false;
  if (!dragging_) return;
  dragging_ = false;
  const double velocity = dragVelocity();
  double target = position_;
  // The pointer moving right pulls the earlier days in.
  if (velocity < -kFlingVelocity) target += 0.5;
  if (velocity > kFlingVelocity) target -= 0.5;
  const int page = std::clamp(static_cast<int>(std::lround(target)), 0, maxPage());
  if (hasClient()) {
    unawaited(animateToPage(page, kTurnMs, ui::Curve::decelerate));
  } else {
    settle();
  }
}

}  // namespace mensalo
