#include "src/widgets/default_dialog.h"

#include <gtkmm/bin.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "mensalo/async/scheduler.h"
#include "src/extensions/icon_glyphs.h"
#include "src/services/util_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/dialog_title.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "src/widgets/wrap_box.h"

namespace mensalo {
namespace {
constexpr int kMissingExtentRetries = 8;
constexpr int kGrowthRechecks = 3;

// The body's content with the gutter kept free on its right, where the scrollbar lies.
class BodyGutter : public Gtk::Bin {
 public:
  BodyGutter() {
    set_has_window(false);
    set_name("default_dialog_gutter");
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = natural = DefaultDialog::kGutter;
    if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
      int m = 0, n = 0;
      child->get_preferred_width(m, n);
      minimum += m;
      natural += n;
    }
  }
  void get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const override {
    get_preferred_width_vfunc(minimum, natural);
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible())
      child->get_preferred_height(minimum, natural);
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = 0;
    if (const Gtk::Widget* child = get_child(); child != nullptr && child->get_visible()) {
      child->get_preferred_height_for_width(
          std::max(1, width - DefaultDialog::gutterForWidth(width)), minimum, natural);
    }
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    Gtk::Widget* child = get_child();
    if (child == nullptr || !child->get_visible()) return;
    const int width = allocation.get_width();
    Gtk::Allocation inner(allocation.get_x(), allocation.get_y(),
                          std::max(0, width - DefaultDialog::gutterForWidth(width)),
                          allocation.get_height());
    child->size_allocate(inner);
  }
};

// The body's scroll view, as tall as its content at the width it is given. GTK's own asks its
// content for the height at the content's natural width: a text that wraps once more at the
// dialog's width was left out, cut off behind a scrollbar although the window had room.
class BodyScroller : public Gtk::ScrolledWindow {
 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
    const Gtk::Widget* child = get_child();
    if (child == nullptr || !child->get_visible()) return;
    int childMinimum = 0, childNatural = 0;
    child->get_preferred_height_for_width(width, childMinimum, childNatural);
    natural = std::max(minimum, childNatural);
  }
};

}  // namespace

int DefaultDialog::gutterForWidth(int availableWidth) {
  return std::clamp(availableWidth, 0, kGutter);
}

bool DialogForm::validate() const {
  bool valid = true;
  for (const auto& field : fields_)
    valid = field() && valid;
  return valid;
}

DefaultDialog::DefaultDialog(DefaultDialogParams params) : params_(std::move(params)) {
  set_name("default_dialog");
  // 20 px at the sides and 15 between the parts; the body's view gives kRingRoom of that to
  // its content, and the other parts take it up themselves.
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 15 - kRingRoom);
  column->property_margin_start() = 20 - kRingRoom;
  column->property_margin_end() = 20;
  column->property_margin_top() = 15;
  column->property_margin_bottom() = 15;
  pack_start(*column, true, true);
  // A part outside the body takes up the room at its side, and above it where the gap above is
  // not the body's.
  auto frame = [](Gtk::Widget& part, bool alsoAbove) {
    part.property_margin_start() = part.property_margin_start() + kRingRoom;
    if (alsoAbove) part.property_margin_top() = part.property_margin_top() + kRingRoom;
  };

  auto* title = Gtk::make_managed<DialogTitle>(params_.title);
  frame(*title, false);
  column->pack_start(*title, false, false);

  // The body: a scroll view as tall as its content, with the gutter kept free on the right.
  auto* bodyStack = Gtk::make_managed<Gtk::Overlay>();
  bodyStack->set_name("default_dialog_body");
  scroller_ = Gtk::make_managed<BodyScroller>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  scroller_->set_propagate_natural_height(true);
  scroller_->set_min_content_height(0);
  // The body takes the keyboard (to page through it) only while it has more than it shows; it
  // is then named by the dialog's title.
  scroller_->set_can_focus(false);
  if (params_.title) a11y::setName(*scroller_, *params_.title);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 15);
  content->set_name("default_dialog_content");
  content->property_margin_start() = kRingRoom;
  content->property_margin_top() = kRingRoom;
  content->property_margin_bottom() = kRingRoom;
  std::vector<Gtk::Widget*> items =
      params_.childrenBuilder ? params_.childrenBuilder(*this) : params_.children;
  for (Gtk::Widget* item : items)
    content->pack_start(*item, false, false);
  auto* gutter = Gtk::make_managed<BodyGutter>();
  gutter->add(*content);
  scroller_->add(*gutter);
  bodyStack->add(*scroller_);
  adjustment_ = scroller_->get_vadjustment();
  scrollbar_ = Gtk::make_managed<PinnedScrollbarOverlay>(adjustment_, 14);
  scrollbar_->set_halign(Gtk::ALIGN_END);
  bodyStack->add_overlay(*scrollbar_);
  column->pack_start(*bodyStack, true, true);

  bool afterBody = true;
  for (Gtk::Widget* item : params_.footer) {
    frame(*item, !afterBody);
    afterBody = false;
    column->pack_start(*item, false, false);
  }
  if (params_.showSubmit || !params_.actions.empty()) {
    // Several actions wrap onto further lines in a narrow window instead of overflowing it.
    auto* row = Gtk::make_managed<WrapBox>(15, 15, true);
    row->set_name("default_dialog_buttons");
    for (Gtk::Widget* action : params_.actions)
      row->append(*action);
    if (params_.showSubmit) {
      Gtk::Widget* submitButton = makeFilledIconButton(params_.submitIcon.value_or(icons::kCheck),
                                                       params_.submitLabel.value_or(""));
      submitButton->set_name("default_dialog_submit");
      static_cast<Gtk::Button*>(submitButton)->signal_clicked().connect([this]() { submit(); });
      row->append(*submitButton);
    }
    frame(*row, !afterBody);
    column->pack_start(*row, false, false);
  }
  show_all();
  scrollbar_->set_visible(false);

  adjustment_->signal_changed().connect([this]() { startBurst(); });
  adjustment_->signal_value_changed().connect([this]() { scheduleRefresh(); });
  content->signal_size_allocate().connect([this](Gtk::Allocation&) { startBurst(); });
  signal_map().connect([this]() { startBurst(); });
}

DefaultDialog::~DefaultDialog() {
  *alive_ = false;
  burstFramesLeft_ = 0;
  burstScheduled_ = false;
}

void DefaultDialog::get_preferred_width_vfunc(int& minimum, int& natural) const {
  DialogSurface::get_preferred_width_vfunc(minimum, natural);
  const int cap = static_cast<int>(params_.maxWidth);
  // Wrapped texts ask for little width: the dialog takes its full width whenever there is room.
  natural = cap;
  minimum = std::min(minimum, cap);
}

void DefaultDialog::submit() {
  if (!params_.onSubmit) {
    UtilService::closeDialog(*this);
    return;
  }
  params_.onSubmit(*this, form_.validate());
}

void DefaultDialog::scheduleRefresh() {
  if (refreshScheduled_) return;
  refreshScheduled_ = true;
  Scheduler::current().post([this, alive = std::weak_ptr<bool>(alive_)]() {
    if (alive.expired()) return;
    refreshScheduled_ = false;
    refresh();
  });
}

void DefaultDialog::startBurst() {
  // A running burst is extended to three frames, not lengthened by three.
  burstFramesLeft_ = std::max(burstFramesLeft_, 3);
  if (burstScheduled_) return;
  burstScheduled_ = true;
  postBurstFrame();
}

void DefaultDialog::postBurstFrame() {
  // The posted work holds the liveness token only: each frame posts the next one afresh.
  Scheduler::current().post([this, alive = std::weak_ptr<bool>(alive_)]() {
    if (alive.expired()) return;
    runBurstFrame();
  });
}

void DefaultDialog::runBurstFrame() {
  burstScheduled_ = false;
  scheduleRefresh();
  if (--burstFramesLeft_ > 0) {
    burstScheduled_ = true;
    postBurstFrame();
  } else {
    burstFramesLeft_ = 0;
  }
}

void DefaultDialog::refresh() {
  ScrollPosition p = ScrollPosition::of(adjustment_);
  if (!p.measured) {
    if (refreshRetries_ < kMissingExtentRetries) {
      ++refreshRetries_;
      scheduleRefresh();
    }
    return;
  }
  if (p.maxScrollExtent > 0.5) {
    refreshRetries_ = 0;
  } else if (refreshRetries_ < kGrowthRechecks) {
    // The content may still be growing.
    ++refreshRetries_;
    scheduleRefresh();
  }
  bool visible = p.maxScrollExtent > 0.5;
  if (visible != scrollbarVisible_) {
    scrollbarVisible_ = visible;
    scrollbar_->set_visible(visible);
    scroller_->set_can_focus(visible);
  }
  if (std::abs(p.maxScrollExtent - lastMaxScrollExtent_) > 0.5 ||
      std::abs(p.viewport - lastViewportDimension_) > 0.5) {
    lastMaxScrollExtent_ = p.maxScrollExtent;
    lastViewportDimension_ = p.viewport;
    scrollbar_->queue_draw();
  }
}

}  // namespace mensalo
