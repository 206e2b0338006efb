#include "src/widgets/default_dialog.h"

#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "mensalo/async/scheduler.h"
#include "src/extensions/icon_glyphs.h"
#include "src/services/util_service.h"
#include "src/widgets/dialog_title.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "src/widgets/wrap_box.h"

namespace mensalo {
namespace {
constexpr double kGutter = 20;
constexpr int kMissingExtentRetries = 8;
constexpr int kGrowthRechecks = 3;
}  // namespace

bool DialogForm::validate() const {
  bool valid = true;
  for (const auto& field : fields_)
    valid = field() && valid;
  return valid;
}

DefaultDialog::DefaultDialog(DefaultDialogParams params) : params_(std::move(params)) {
  set_name("default_dialog");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 15);
  column->property_margin_start() = 20;
  column->property_margin_end() = 20;
  column->property_margin_top() = 15;
  column->property_margin_bottom() = 15;
  pack_start(*column, true, true);

  column->pack_start(*Gtk::make_managed<DialogTitle>(params_.title), false, false);

  // The body: a scroll view as tall as its content, with the gutter kept free on the right.
  auto* bodyStack = Gtk::make_managed<Gtk::Overlay>();
  bodyStack->set_name("default_dialog_body");
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  scroller_->set_propagate_natural_height(true);
  scroller_->set_min_content_height(0);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 15);
  content->set_name("default_dialog_content");
  content->property_margin_end() = static_cast<int>(kGutter);
  std::vector<Gtk::Widget*> items =
      params_.childrenBuilder ? params_.childrenBuilder(*this) : params_.children;
  for (Gtk::Widget* item : items)
    content->pack_start(*item, false, false);
  scroller_->add(*content);
  bodyStack->add(*scroller_);
  adjustment_ = scroller_->get_vadjustment();
  scrollbar_ = Gtk::make_managed<PinnedScrollbarOverlay>(adjustment_, 14);
  scrollbar_->set_halign(Gtk::ALIGN_END);
  scrollbar_->setShowArrows(false);
  bodyStack->add_overlay(*scrollbar_);
  column->pack_start(*bodyStack, true, true);

  if (!params_.footer.empty()) {
    for (Gtk::Widget* item : params_.footer)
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
  Scheduler::current().post([this, alive = alive_]() {
    if (!*alive) return;
    refreshScheduled_ = false;
    refresh();
  });
}

void DefaultDialog::startBurst() {
  // A running burst is extended to three frames, not lengthened by three.
  burstFramesLeft_ = std::max(burstFramesLeft_, 3);
  if (burstScheduled_) return;
  burstScheduled_ = true;
  std::function<void()> frame;
  auto run = std::make_shared<std::function<void()>>();
  *run = [this, alive = alive_, run]() {
    if (!*alive) return;
    burstScheduled_ = false;
    scheduleRefresh();
    if (--burstFramesLeft_ > 0) {
      burstScheduled_ = true;
      Scheduler::current().post(*run);
    } else {
      burstFramesLeft_ = 0;
    }
  };
  Scheduler::current().post(*run);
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
  }
  if (std::abs(p.maxScrollExtent - lastMaxScrollExtent_) > 0.5 ||
      std::abs(p.viewport - lastViewportDimension_) > 0.5) {
    lastMaxScrollExtent_ = p.maxScrollExtent;
    lastViewportDimension_ = p.viewport;
    scrollbar_->queue_draw();
  }
}

}  // namespace mensalo
