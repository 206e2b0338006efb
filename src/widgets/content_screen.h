#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/widgets/animated_value.h"
#include "src/widgets/content_screen_layout.h"
#include "src/widgets/cover_image.h"

namespace Gtk {
class Box;
class DrawingArea;
class Label;
class ScrolledWindow;
}  // namespace Gtk

namespace mensalo {

class PeekSliver;
class PinnedScrollbarOverlay;

struct ContentScreenParams {
  // Managed widgets, the page content in order below the title.
  std::vector<Gtk::Widget*> children;
  std::optional<std::string> title;
  // An asset path; none means no header at all.
  std::optional<std::string> headerImage;
  // True: header and content scroll together beside the pinned scrollbar. False: header and
  // sheet stay put (for pages whose body scrolls by itself).
  bool scrollable = true;
};

// The body of a full page: an optional header image, below it the sheet with the title and the
// page's own widgets and, on scrolling pages, the pinned scrollbar along the right edge.
class ContentScreen : public Gtk::Overlay {
 public:
  static constexpr std::int64_t kAnimationMs = 220;
  static constexpr double kScrollbarWidth = 16;

  explicit ContentScreen(ContentScreenParams params);
  ~ContentScreen() override;

  // The bottom inset an on-screen keyboard takes (logical pixels). The desktop has none; while
  // one is shown the header gives way to the content.
  void setViewInsetsBottom(double inset);

  // The header image in use for the window's present shape (the desktop variant from an aspect
  // ratio of 1.3 on).
  const std::optional<std::string>& headerImagePath() const { return headerPath_; }
  double headerHeight() const { return layout_.headerHeight; }
  // The animated values the layout follows.
  double overlap() const { return overlap_.value(); }
  double sheetTop() const { return sheetTop_.value(); }
  double cornerRadius() const { return radius_.value(); }

  // The scrolling layout's scroll position (null in the fixed layout).
  Glib::RefPtr<Gtk::Adjustment> scrollController() const { return adjustment_; }
  bool pinnedScrollbarVisible() const { return scrollbarVisible_; }
  // Counts the measured changes of the scroll extents.
  int pinnedScrollbarEpoch() const { return epoch_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  class Sheet;
  void buildScrolling();
  void buildFixed();
  Gtk::Box* buildContent();
  void restyle();
  void updateMetrics(const Gtk::Allocation* incoming = nullptr);
  void applyAnimatedValues();
  void loadHeaderImage(int width, int height);
  void paintHeader(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  void schedulePinnedScrollbarRefresh();
  void refreshPinnedScrollbarFromController();
  void setScrollbarVisible(bool visible);

  ContentScreenParams params_;
  ContentScreenLayout layout_;
  std::optional<std::string> headerPath_;
  CoverImage headerImage_;
  std::optional<std::string> loadedPath_;
  int decodedWidth_ = 0;
  int decodedHeight_ = 0;
  double windowWidth_ = -1;
  double windowHeight_ = -1;
  double viewInsetsBottom_ = 0;
  bool metricsKnown_ = false;

  AnimatedValue overlap_;
  AnimatedValue sheetTop_;
  AnimatedValue radius_;

  Gtk::Box* content_ = nullptr;
  Gtk::Label* title_ = nullptr;
  // Scrolling layout.
  Gtk::ScrolledWindow* scroller_ = nullptr;
  PeekSliver* header_ = nullptr;
  Gtk::Box* strip_ = nullptr;
  PinnedScrollbarOverlay* scrollbar_ = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  // Fixed layout.
  Gtk::DrawingArea* fixedHeader_ = nullptr;
  Sheet* sheet_ = nullptr;

  bool scrollbarVisible_ = false;
  int epoch_ = 0;
  double lastMaxScrollExtent_ = -1;
  double lastViewportDimension_ = -1;
  bool refreshScheduled_ = false;
  int refreshRetries_ = 0;
  sigc::connection themeChanged_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
