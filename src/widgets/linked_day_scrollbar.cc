#include "src/widgets/linked_day_scrollbar.h"

#include <gtkmm/adjustment.h>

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
  epoch_ = linked_.signalEpochChanged().connect([this](int) { refresh(); });
  fraction_ = linked_.signalFractionChanged().connect([this](double f) {
    if (overlay_ != nullptr) overlay_->setLinkedFraction(f);
  });
  refresh();
}

LinkedDayScrollbar::~LinkedDayScrollbar() {
  epoch_.disconnect();
  fraction_.disconnect();
}

void LinkedDayScrollbar::refresh() {
  if (overlay_ != nullptr) {
    remove(*overlay_);
    overlay_ = nullptr;
  }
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
  overlay_->setLinkedFraction(linked_.linkedScrollFraction());
  pack_start(*overlay_, true, true);
  overlay_->show();
}

}  // namespace mensalo
