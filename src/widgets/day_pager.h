#pragma once

#include <gtkmm/container.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "src/widgets/day_pager_port.h"

namespace Gtk {
class GestureDrag;
}

namespace mensalo {

class AnimatedValue;

// How far a press moves before it is a drag, in pixels (the desktop's setting): the row's drags
// and its days' touch scrolling start alike.
int dragThreshold(Gtk::Widget& widget);

// A horizontal row of day pages of which `daysPerPage` (1 to 5) stand side by side, each a
// 1 / daysPerPage share of the width. Pages are built lazily: the visible ones at once, the
// neighbours within one screen on either side one at a time when the loop is idle (each laid out
// and drawn once off screen, so that a turn only moves and copies them), and pages far from the
// view are dropped. The row moves by drag (snapping to a day, a fling goes on to the
// next), by the horizontal wheel, by keys (Left/Right: a day, Page Up/Page Down: a screen) and
// by the controllers through `DayPagerPort`.
//
// Use from a screen:
//   auto* pager = Gtk::make_managed<DayPager>();
//   pager->setPageBuilder([](int i) { return buildDayColumn(i); });  // managed widget or null
//   pager->setDaysPerPage(n, modelIndex);  // again whenever the window width changes n
//   pager->setPageCount(foodDays.size());  // after each load; pass the days put in front
//   pager->signalPageSettled().connect(...);   // page-changed callback
//   pager->signalDragStarted().connect(...);   // the user took the row
// Each page is best a vertical scroll view (a DayScrollView): moving the row then moves the views'
// windows and lays nothing inside them out again.
class DayPager : public Gtk::Container, public DayPagerPort {
 public:
  // The page of a day; the pager takes the widget (built with Gtk::make_managed), null: empty.
  using PageBuilder = std::function<Gtk::Widget*(int index)>;

  // How long a turn by key, wheel or snap after a drag takes.
  static constexpr int kTurnMs = 250;

  DayPager();
  ~DayPager() override;

  void setPageBuilder(PageBuilder builder);
  // The number of pages. `insertedInFront` pages were added before the first one (negative:
  // removed there): the position moves with them, so the days on screen stay.
  void setPageCount(int count, int insertedInFront = 0);
  int pageCount() const { return count_; }
  // Days side by side (clamped to 1..5); the row stands on initialPage, as a pager built anew.
  void setDaysPerPage(int daysPerPage, int initialPage) override;
  int daysPerPage() const { return perPage_; }
  // Drops every built page; the visible ones are built again at once, the others when needed.
  void rebuildPages();
  // The built page of the index; null when it is not built.
  Gtk::Widget* builtPage(int index) const;
  std::vector<int> builtPages() const;
  // Pages whose days are on screen now, leftmost first.
  std::vector<int> visiblePages() const;
  bool isVisiblePage(int index) const;
  // The size of a page on screen: its share of the row (the whole pixels it is given where it
  // stands now, which differ by one between pages), or before the row's first layout the
  // window's share; none outside a window.
  std::optional<std::pair<int, int>> pageSize(int index) const;
  // Room kept free at the end of the row, for a scrollbar that stands over it.
  void setEndPadding(int pixels);
  // The name a screen reader gives the row.
  void setAccessibleName(const std::string& name);

  // The row came to rest on another page than the last one reported: after a drag, a fling, a
  // wheel or key turn, an animation or a jump. Not emitted when the page count or the days per
  // page only moved the position.
  sigc::signal<void(int)>& signalPageSettled() { return pageSettled_; }
  // The user began to drag the row.
  sigc::signal<void()>& signalDragStarted() { return dragStarted_; }

  // One page (day) further (negative: back), animated; what the keys and the wheel do. Turns
  // asked for while one runs add up.
  void turnBy(int pages);

  // DayPagerPort
  bool hasClient() const override;
  std::optional<double> page() const override;
  double pixels() const override;
  double minScrollExtent() const override { return 0; }
  double maxScrollExtent() const override;
  double viewportExtent() const override;
  double viewportFraction() const override { return 1.0 / perPage_; }
  bool isScrolling() const override { return dragging_ || animating_; }
  void jumpToPage(int page) override;
  void jumpToPixels(double pixels) override;
  Future<void> animateToPage(int page, int durationMs, ui::Curve curve) override;

 protected:
  GType child_type_vfunc() const override { return G_TYPE_NONE; }
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* widget) override;
  void on_remove(Gtk::Widget* widget) override;
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_CONSTANT_SIZE;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_height_vfunc(minimum, natural);
  }
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_scroll_event(GdkEventScroll* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  int maxPage() const;
  double pageExtent() const;
  // Moves to a position in pages (clamped) and lays the pages out there.
  void moveTo(double position);
  void updateBuiltPages();
  void buildPage(int index);
  // Where a page's left and right edges fall in the row now, in whole pixels.
  std::pair<int, int> pageSpan(int index) const;
  // Gives a laid-out page its share of the row at the present position.
  void allocatePage(int index, Gtk::Widget& page);
  void dropPage(int index);
  // Days ahead are drawn once between frames (see drawAhead); false for a day drawn already or
  // one that cannot be drawn yet (not laid out, not mapped or not through a frame yet).
  bool canDrawAhead(const Gtk::Widget& page) const;
  void drawAhead(int index, Gtk::Widget& page);
  bool isLaidOut(int index) const;
  bool isKept(int index) const;
  void moveFocusOutOf(Gtk::Widget& page);
  void scheduleLookahead();
  // One piece of the work between frames (hide a day that went away, drop a far one, build a
  // neighbour); with act false only whether there is any.
  bool lookaheadStep(bool act);
  std::pair<int, int> visibleRange() const;
  void stopMotion();
  void finishAnimation();
  void settle();
  void keepFocusOnScreen();
  void onDragBegin(double x, double y);
  void onDragUpdate(double dx, double dy);
  void onDragEnd(double dx, double dy);
  double dragVelocity() const;

  PageBuilder builder_;
  int count_ = 0;
  int perPage_ = 1;
  int endPadding_ = 0;
  // Position of the row in pages: the index of the leftmost visible day, fractional in motion.
  double position_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::map<int, Gtk::Widget*> built_;
  // Built days whose picture is up to date: drawn ahead, or drawn on screen, since they were
  // last mapped or the row's size changed.
  std::set<const Gtk::Widget*> drawnAhead_;
  // Built days that no frame has laid out yet: that frame settles their style and draws them
  // again, so they are drawn ahead only after it.
  std::set<const Gtk::Widget*> newPages_;
  unsigned lookaheadSource_ = 0;
  int lastSettled_ = 0;

  std::unique_ptr<AnimatedValue> motion_;
  bool animating_ = false;
  double animationTarget_ = 0;
  std::vector<Promise<void>> animationWaiters_;

  Glib::RefPtr<Gtk::GestureDrag> drag_;
  bool dragging_ = false;
  bool dragDecided_ = false;
  double dragStartPosition_ = 0;
  double dragOriginDx_ = 0;
  // Recent drag offsets with their event times (ms), for the velocity at release.
  std::vector<std::pair<std::uint32_t, double>> dragSamples_;
  double wheelAccumulator_ = 0;

  sigc::signal<void(int)> pageSettled_;
  sigc::signal<void()> dragStarted_;
};

}  // namespace mensalo
