/*
 * Keeps at most one PinnedScrollbarOverlay in a vertical box and replaces it whole instead of
 * updating its controller or extent. Epoch signals go through scheduleRefresh(), which queues an
 * idle call to refresh(), while the constructor calls refresh() directly. Fractions travel both
 * ways: the fraction signal moves the overlay, and the overlay's callback hands its own fraction
 * to linked_.
 */
#include "src/widgets/linked_day_scrollbar.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>

#include "src/widgets/discard_widget.h"
#include "src/widgets/pinned_scrollbar_overlay.h"

namespace mensalo {

LinkedDayScrollbar::LinkedDayScrollbar(
    LinkedDayScroll& linked, std::function<LinkedDayScroll::Controller()> chooseController)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      linked_(linked),
      linkedLife_(linked.lifetime()),
      chooseController_(std::move(chooseController)) {
  set_name("calendar_linked_scrollbar");
  set_size_request(kWidth, -1);
  set_halign(Gtk::ALIGN_END);
  epoch_ = linked_.signalEpochChanged().connect([this](int) { scheduleRefresh(); });
  fraction_ = linked_.signalFractionChanged().connect([this](double f) {
    if (overlay_ != nullptr) overlay_->setLinkedFraction(f);
  });
  refresh();
}

LinkedDayScrollbar::~LinkedDayScrollbar() {
  pendingRefresh_.disconnect();
  epoch_.disconnect();
  fraction_.disconnect();
}

void LinkedDayScrollbar::scheduleRefresh() {
  // Several epoch changes before the idle call runs share one rebuild.
  if (pendingRefresh_.connected()) return;
  // Before the resize and the redraw of this turn of the loop, so no frame shows the old one.
  pendingRefresh_ = Glib::signal_idle().connect(
      [this]() {
        refresh();
        return false;
      },
      Glib::PRIORITY_HIGH_IDLE);
}

void LinkedDayScrollbar::refresh() {
  // A direct call takes the place of a queued one, so the overlay is not built twice.
  pendingRefresh_.disconnect();
  if (overlay_ != nullptr) {
    discardChild(*this, *overlay_);
    overlay_ = nullptr;
  }
  // From here on the reference linked_ is used, which is valid only while its lifetime token
  // lives.
  if (linkedLife_.expired()) return;
  LinkedDayScroll::Controller controller;
  if (chooseController_) controller = chooseController_();
  if (!controller) return;
  std::weak_ptr<void> life = linkedLife_;
  overlay_ = Gtk::make_managed<PinnedScrollbarOverlay>(
      controller, kWidth, kBottomInset,
      [this, life](double fraction) {
        if (!life.expired()) linked_.applyLinkedFraction(fraction);
      },
      linked_.linkedMaxScrollExtentSeen);
  // The signal reports only later changes, so a new overlay needs the present fraction set by
  // hand.
  overlay_->setLinkedFraction(linked_.linkedScrollFraction());
  pack_start(*overlay_, true, true);
  overlay_->show();
}

}  // namespace mensalo
