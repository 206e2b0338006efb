#include "src/widgets/content_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include <cmath>

#include "mensalo/async/scheduler.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/peek_sliver.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr int kContentPadding = 15;
constexpr int kScrollbarGap = 10;
constexpr double kThreshold = 0.5;
constexpr int kUnmeasuredRetries = 10;

// A path with both top corners rounded by r and square bottom corners.
void topRoundedPath(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double r) {
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  cr->move_to(0, h);
  cr->line_to(0, r);
  if (r > 0) cr->arc(r, r, r, M_PI, 1.5 * M_PI);
  cr->line_to(w - r, 0);
  if (r > 0) cr->arc(w - r, r, r, 1.5 * M_PI, 2 * M_PI);
  cr->line_to(w, h);
  cr->close_path();
}

}  // namespace

// The sheet of the fixed layout: the surface colour with rounded top corners, its content
// clipped to that shape.
class ContentScreen::Sheet : public Gtk::Box {
 public:
  explicit Sheet(const AnimatedValue& radius) : radius_(radius) {
    set_name("content_screen_sheet");
    set_app_paintable(true);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    cr->save();
    topRoundedPath(cr, w, h, radius_.value());
    setSourceColor(cr, WidgetTheme::current().colorScheme.surface);
    cr->fill_preserve();
    cr->clip();
    Gtk::Box::on_draw(cr);
    cr->restore();
    return true;
  }

 private:
  const AnimatedValue& radius_;
};

ContentScreen::ContentScreen(ContentScreenParams params)
    : params_(std::move(params)),
      overlap_(*this, kAnimationMs, AnimationCurve::easeInOut, [this]() { applyAnimatedValues(); }),
      sheetTop_(*this, kAnimationMs, AnimationCurve::easeInOut,
                [this]() { applyAnimatedValues(); }),
      radius_(*this, kAnimationMs, AnimationCurve::easeInOut, [this]() { applyAnimatedValues(); }) {
  set_name("content_screen");
  set_app_paintable(true);
  set_hexpand(true);
  set_vexpand(true);
  if (params_.scrollable) {
    buildScrolling();
  } else {
    buildFixed();
  }
  themeChanged_ = WidgetTheme::signalChanged().connect([this]() { restyle(); });
  restyle();
  // A control that the keyboard reaches below the fold scrolls into view.
  focus::keepFocusInView(*this);
  show_all();
  if (strip_ != nullptr) strip_->set_visible(false);
}

ContentScreen::~ContentScreen() {
  *alive_ = false;
  themeChanged_.disconnect();
}

Gtk::Box* ContentScreen::buildContent() {
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kContentPadding);
  content->set_name("content_screen_content");
  content->property_margin() = kContentPadding;
  if (params_.title) {
    title_ = Gtk::make_managed<Gtk::Label>(*params_.title);
    title_->set_name("content_screen_title");
    title_->set_xalign(0);
    title_->set_line_wrap(true);
    content->pack_start(*title_, false, false);
  }
  // A child that expands (the body of a fixed page) fills the height it is given.
  for (Gtk::Widget* child : params_.children) {
    if (child != nullptr) content->pack_start(*child, false, true);
  }
  return content;
}

void ContentScreen::buildScrolling() {
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_name("content_screen_scroll_view");
  // The pinned scrollbar stands in for the platform's own.
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  scroller_->set_hexpand(true);
  scroller_->set_vexpand(true);
  adjustment_ = scroller_->get_vadjustment();

  content_ = buildContent();
  auto* viewport = Gtk::make_managed<Gtk::Viewport>(scroller_->get_hadjustment(), adjustment_);
  viewport->set_shadow_type(Gtk::SHADOW_NONE);
  if (params_.headerImage) {
    // The header and the content after it, laid out for the view's offset.
    header_ = Gtk::make_managed<PeekSliver>([this](const Cairo::RefPtr<Cairo::Context>& cr,
                                                   double w, double h) { paintHeader(cr, w, h); },
                                            0, 0, 0);
    header_->set_name("content_screen_header");
    header_->setFollowing(*content_);
    header_->setScrollController(adjustment_);
    viewport->add(*header_);
  } else {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    column->pack_start(*content_, false, false);
    viewport->add(*column);
  }
  scroller_->add(*viewport);
  add(*scroller_);

  strip_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  strip_->set_name("content_screen_scrollbar_strip");
  strip_->set_size_request(static_cast<int>(kScrollbarWidth), -1);
  strip_->set_halign(Gtk::ALIGN_END);
  strip_->set_valign(Gtk::ALIGN_FILL);
  // Shown only while the content overflows, whatever the owner shows.
  strip_->set_no_show_all(true);
  scrollbar_ = Gtk::make_managed<PinnedScrollbarOverlay>(adjustment_, kScrollbarWidth);
  scrollbar_->set_vexpand(true);
  strip_->pack_start(*scrollbar_, true, true);
  scrollbar_->show();
  add_overlay(*strip_);

  content_->signal_size_allocate().connect(
      [this](Gtk::Allocation&) { schedulePinnedScrollbarRefresh(); });
  adjustment_->signal_changed().connect([this]() { schedulePinnedScrollbarRefresh(); });
}

void ContentScreen::buildFixed() {
  fixedHeader_ = Gtk::make_managed<Gtk::DrawingArea>();
  fixedHeader_->set_name("content_screen_header");
  fixedHeader_->set_hexpand(true);
  fixedHeader_->set_vexpand(true);
  fixedHeader_->signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& cr) {
    if (params_.headerImage) {
      paintHeader(cr, fixedHeader_->get_allocated_width(), ContentScreenLayout::kFixedHeaderHeight);
    }
    return true;
  });
  add(*fixedHeader_);
  sheet_ = Gtk::make_managed<Sheet>(radius_);
  sheet_->set_halign(Gtk::ALIGN_FILL);
  sheet_->set_valign(Gtk::ALIGN_FILL);
  content_ = buildContent();
  sheet_->pack_start(*content_, true, true);
  add_overlay(*sheet_);
}

void ContentScreen::restyle() {
  const Theme& theme = WidgetTheme::current();
  if (title_ != nullptr) {
    TextStyle style = theme.textTheme.headlineSmall;
    if (!style.fontFamily) style.fontFamily = theme.fontFamily;
    style.color = theme.colorScheme.primary;
    setWidgetCss(*title_, textStyleCss(style));
  }
  queue_draw();
}

void ContentScreen::setViewInsetsBottom(double inset) {
  if (inset == viewInsetsBottom_) return;
  viewInsetsBottom_ = inset;
  if (metricsKnown_) updateMetrics();
}

void ContentScreen::on_size_allocate(Gtk::Allocation& allocation) {
  updateMetrics(&allocation);
  Gtk::Overlay::on_size_allocate(allocation);
  if (params_.scrollable) schedulePinnedScrollbarRefresh();
}

void ContentScreen::updateMetrics(const Gtk::Allocation* incoming) {
  // The program's view is the window's content: a toplevel's allocation also holds its title bar.
  // The view is allocated before what it holds, so its size is current here, except when this
  // screen is the view itself and is being allocated now.
  double w = incoming ? incoming->get_width() : get_allocated_width();
  double h = incoming ? incoming->get_height() : get_allocated_height();
  Gtk::Widget* top = get_toplevel();
  if (top != nullptr && top->get_is_toplevel()) {
    GtkWidget* view = GTK_IS_BIN(top->gobj()) ? gtk_bin_get_child(GTK_BIN(top->gobj())) : nullptr;
    if (view == nullptr) view = top->gobj();
    if (view != GTK_WIDGET(gobj())) {
      w = gtk_widget_get_allocated_width(view);
      h = gtk_widget_get_allocated_height(view);
    }
  }
  if (w <= 1 || h <= 1) return;
  const bool first = !metricsKnown_;
  metricsKnown_ = true;
  windowWidth_ = w;
  windowHeight_ = h;
  headerPath_ = ContentScreenLayout::resolveHeaderImagePath(params_.headerImage, w, h);
  const bool keyboardVisible = viewInsetsBottom_ > 0;
  layout_ = ContentScreenLayout::compute(params_.headerImage.has_value(), keyboardVisible, h);
  if (header_ != nullptr) header_->setChildExtent(layout_.headerHeight);
  if (headerPath_) {
    const double boxHeight =
        params_.scrollable ? layout_.headerHeight : ContentScreenLayout::kFixedHeaderHeight;
    const double boxWidth = get_allocated_width() > 1 ? get_allocated_width() : w;
    loadHeaderImage(static_cast<int>(std::lround(boxWidth)),
                    static_cast<int>(std::lround(boxHeight)));
  }
  // The first build takes the targets at once; later ones animate to them.
  if (first) {
    overlap_.jumpTo(layout_.overlapTarget);
    sheetTop_.jumpTo(layout_.sheetTopTarget);
    radius_.jumpTo(layout_.radiusTarget);
  } else {
    overlap_.setTarget(layout_.overlapTarget);
    sheetTop_.setTarget(layout_.sheetTopTarget);
    radius_.setTarget(layout_.radiusTarget);
  }
}

void ContentScreen::applyAnimatedValues() {
  if (header_ != nullptr) {
    header_->setPeekExtent(overlap_.value());
    header_->setCornerRadius(radius_.value());
  }
  if (sheet_ != nullptr) {
    const int top = static_cast<int>(std::lround(sheetTop_.value()));
    if (sheet_->property_margin_top() != top) sheet_->property_margin_top() = top;
    sheet_->queue_draw();
  }
}

void ContentScreen::loadHeaderImage(int width, int height) {
  const double ratio = UtilService::effectiveDevicePixelRatio(*this);
  const int dw = std::max(1, static_cast<int>(std::lround(width * ratio)));
  const int dh = std::max(1, static_cast<int>(std::lround(height * ratio)));
  // Decoded at the displayed size; a smaller window keeps the picture it has.
  if (loadedPath_ == headerPath_ && dw <= decodedWidth_ && dh <= decodedHeight_) return;
  loadedPath_ = headerPath_;
  decodedWidth_ = dw;
  decodedHeight_ = dh;
  // A desktop variant the assets lack falls back to the plain picture; a path that names no
  // asset at all shows none, and the layout keeps its sizes.
  if (!headerImage_.loadAsset(*headerPath_, dw, dh) && params_.headerImage &&
      *params_.headerImage != *headerPath_) {
    headerImage_.loadAsset(*params_.headerImage, dw, dh);
  }
  if (header_ != nullptr) header_->queue_draw();
  if (fixedHeader_ != nullptr) fixedHeader_->queue_draw();
}

void ContentScreen::paintHeader(const Cairo::RefPtr<Cairo::Context>& cr, double width,
                                double height) const {
  headerImage_.paint(cr, 0, 0, width, height);
}

bool ContentScreen::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  setSourceColor(cr, WidgetTheme::current().colorScheme.surface);
  cr->paint();
  return Gtk::Overlay::on_draw(cr);
}

void ContentScreen::schedulePinnedScrollbarRefresh() {
  if (refreshScheduled_ || !adjustment_) return;
  refreshScheduled_ = true;
  // At most one refresh waits; it runs once the present layout pass is over.
  Scheduler::current().post([this, alive = alive_]() {
    if (!*alive) return;
    refreshScheduled_ = false;
    refreshPinnedScrollbarFromController();
  });
}

void ContentScreen::refreshPinnedScrollbarFromController() {
  if (!adjustment_) return;
  const ScrollPosition p = ScrollPosition::of(adjustment_);
  if (!p.measured) {
    // Not laid out yet: look again, but give up after ten tries until the next trigger.
    if (refreshRetries_ < kUnmeasuredRetries) {
      ++refreshRetries_;
      schedulePinnedScrollbarRefresh();
    }
    return;
  }
  refreshRetries_ = 0;
  setScrollbarVisible(p.maxScrollExtent > kThreshold);
  if (std::abs(p.maxScrollExtent - lastMaxScrollExtent_) > kThreshold ||
      std::abs(p.viewport - lastViewportDimension_) > kThreshold) {
    lastMaxScrollExtent_ = p.maxScrollExtent;
    lastViewportDimension_ = p.viewport;
    ++epoch_;
    scrollbar_->queue_draw();
    schedulePinnedScrollbarRefresh();
  }
}

void ContentScreen::setScrollbarVisible(bool visible) {
  if (visible == scrollbarVisible_) return;
  scrollbarVisible_ = visible;
  strip_->set_visible(visible);
  content_->property_margin_end() = kContentPadding + (visible ? kScrollbarGap : 0);
  schedulePinnedScrollbarRefresh();
}

}  // namespace mensalo
