#include "src/widgets/button_pointer_area.h"

#include <gtkmm/gesturemultipress.h>

#include "src/widgets/windowless_button.h"

namespace mensalo {

namespace {

GQuark areaQuark() {
  static const GQuark quark = g_quark_from_static_string("mensalo-button-pointer-area");
  return quark;
}

struct Search {
  double x;
  double y;
  WindowlessButton* found = nullptr;
};

// Down the children that hold the point, on the owner's window: a child with a window of its own
// takes its own events.
void searchIn(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<Search*>(data);
  if (search->found != nullptr || !gtk_widget_is_drawable(widget) ||
      gtk_widget_get_has_window(widget)) {
    return;
  }
  GtkAllocation a;
  gtk_widget_get_allocation(widget, &a);
  if (search->x < a.x || search->y < a.y || search->x >= a.x + a.width ||
      search->y >= a.y + a.height) {
    return;
  }
  auto* button = dynamic_cast<WindowlessButton*>(Glib::wrap(widget));
  if (button != nullptr && button->windowless()) {
    search->found = button;
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), searchIn, data);
}

WindowlessButton* alive(GtkWidget* widget) {
  if (widget == nullptr || gtk_widget_in_destruction(widget)) return nullptr;
  return dynamic_cast<WindowlessButton*>(Glib::wrap(widget));
}

void track(GtkWidget*& slot, WindowlessButton* button) {
  GtkWidget* widget = button != nullptr ? GTK_WIDGET(button->gobj()) : nullptr;
  if (slot == widget) return;
  if (slot != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
  slot = widget;
  if (slot != nullptr)
    g_object_add_weak_pointer(G_OBJECT(slot), reinterpret_cast<gpointer*>(&slot));
}

}  // namespace

ButtonPointerArea::ButtonPointerArea(Gtk::Widget& owner) : owner_(owner) {
  g_object_set_qdata(G_OBJECT(owner.gobj()), areaQuark(), this);
  // As the toolkit's button takes its presses: the primary button or one finger, in the bubble
  // phase, so that a row or a view above that claims a drag cancels the press.
  press_ = Gtk::GestureMultiPress::create(owner);
  press_->set_button(GDK_BUTTON_PRIMARY);
  press_->set_exclusive(true);
  press_->set_propagation_phase(Gtk::PHASE_BUBBLE);
  press_->signal_pressed().connect([this](int, double x, double y) { onPressed(x, y); });
  press_->signal_released().connect([this](int, double x, double y) { onReleased(x, y); });
  press_->signal_cancel().connect([this](GdkEventSequence*) { forgetPress(); });
  motion_ = owner.signal_motion_notify_event().connect(
      [this](GdkEventMotion* event) {
        if (!onArea(reinterpret_cast<GdkEventAny*>(event))) return false;
        WindowlessButton* button = buttonAt(event->x, event->y);
        hover(button);
        // As the toolkit's button: pressed only while the pointer stays over it.
        if (WindowlessButton* pressed = alive(pressed_)) showPressed(*pressed, pressed == button);
        if (button != nullptr) {
          // Both allocated in the window the buttons draw on.
          const Gtk::Allocation a = owner_.get_allocation();
          const Gtk::Allocation b = button->get_allocation();
          button->pointerOver(event->x + a.get_x() - b.get_x(), event->y + a.get_y() - b.get_y());
        }
        return false;
      },
      false);
  leave_ = owner.signal_leave_notify_event().connect(
      [this](GdkEventCrossing* event) {
        if (event->window == input_.get()) hover(nullptr);
        return false;
      },
      false);
}

ButtonPointerArea::~ButtonPointerArea() {
  motion_.disconnect();
  leave_.disconnect();
  track(pressed_, nullptr);
  track(hovered_, nullptr);
  // The owner's object may be gone already (an owner destroyed by its parent).
  if (GtkWidget* owner = GTK_WIDGET(owner_.gobj())) {
    g_object_set_qdata(G_OBJECT(owner), areaQuark(), nullptr);
  }
}

ButtonPointerArea* ButtonPointerArea::of(Gtk::Widget& widget) {
  for (GtkWidget* w = gtk_widget_get_parent(GTK_WIDGET(widget.gobj())); w != nullptr;
       w = gtk_widget_get_parent(w)) {
    if (auto* area = static_cast<ButtonPointerArea*>(g_object_get_qdata(G_OBJECT(w), areaQuark())))
      return area;
  }
  return nullptr;
}

void ButtonPointerArea::realize() {
  input_.create(owner_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                            GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_TOUCH_MASK);
  cursor_ = nullptr;
}

void ButtonPointerArea::unrealize() {
  forgetPress();
  track(hovered_, nullptr);
  input_.destroy(owner_);
}

void ButtonPointerArea::map() {
  input_.show();
}

void ButtonPointerArea::unmap() {
  forgetPress();
  hover(nullptr);
  input_.hide();
}

void ButtonPointerArea::place(const Gtk::Allocation& allocation) {
  input_.place(allocation);
}

bool ButtonPointerArea::onArea(const GdkEventAny* event) const {
  return event != nullptr && input_.get() != nullptr && event->window == input_.get();
}

WindowlessButton* ButtonPointerArea::buttonAt(double x, double y) const {
  // The window stands where the owner is allocated, in the window the buttons draw on, and the
  // buttons' allocations are in that window.
  const Gtk::Allocation a = owner_.get_allocation();
  Search search{x + a.get_x(), y + a.get_y()};
  if (GTK_IS_CONTAINER(owner_.gobj())) {
    gtk_container_forall(GTK_CONTAINER(owner_.gobj()), searchIn, &search);
  }
  return search.found;
}

void ButtonPointerArea::onPressed(double x, double y) {
  forgetPress();
  GtkGesture* gesture = GTK_GESTURE(press_->gobj());
  const GdkEvent* event = gtk_gesture_get_last_event(
      gesture, gtk_gesture_single_get_current_sequence(GTK_GESTURE_SINGLE(gesture)));
  // A press that came through a child's own window is that child's.
  if (!onArea(reinterpret_cast<const GdkEventAny*>(event))) return;
  WindowlessButton* button = buttonAt(x, y);
  if (button == nullptr || !button->is_sensitive()) return;
  button->pointerDown();
  // As the toolkit's button: a click takes the focus.
  if (button->get_focus_on_click() && !button->has_focus()) button->grab_focus();
  track(pressed_, button);
  showPressed(*button, true);
}

void ButtonPointerArea::onReleased(double x, double y) {
  WindowlessButton* pressed = alive(pressed_);
  forgetPress();
  if (pressed == nullptr) return;
  // Released over the button it came down on.
  if (buttonAt(x, y) == pressed && pressed->is_sensitive()) {
    pressed->clicked();
  }
}

void ButtonPointerArea::forgetPress() {
  if (WindowlessButton* pressed = alive(pressed_)) showPressed(*pressed, false);
  track(pressed_, nullptr);
}

void ButtonPointerArea::showPressed(WindowlessButton& button, bool pressed) {
  if (pressed) {
    button.set_state_flags(Gtk::STATE_FLAG_ACTIVE, false);
  } else {
    button.unset_state_flags(Gtk::STATE_FLAG_ACTIVE);
  }
}

void ButtonPointerArea::hover(WindowlessButton* button) {
  WindowlessButton* before = alive(hovered_);
  if (before != button) {
    if (before != nullptr) {
      before->unset_state_flags(Gtk::STATE_FLAG_PRELIGHT);
      before->pointerLeft();
    }
    track(hovered_, button);
  }
  // Again on each motion: the toolkit's button resets its look after a key activated it.
  if (button != nullptr && button->is_sensitive()) {
    button->set_state_flags(Gtk::STATE_FLAG_PRELIGHT, false);
  }
  const char* cursor = button != nullptr ? button->cursorName() : nullptr;
  if (cursor == cursor_ || input_.get() == nullptr) return;
  cursor_ = cursor;
  GdkCursor* shown = cursor != nullptr
                         ? gdk_cursor_new_from_name(gdk_window_get_display(input_.get()), cursor)
                         : nullptr;
  gdk_window_set_cursor(input_.get(), shown);
  if (shown != nullptr) g_object_unref(shown);
}

}  // namespace mensalo
