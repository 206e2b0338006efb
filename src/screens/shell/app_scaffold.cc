#include "src/screens/shell/app_scaffold.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include "src/widgets/accessibility.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {
void scaffoldClassInit(void* widgetClass, void*) {
  a11y::useLayeredOverlayAccessible(widgetClass);
}
}  // namespace

DrawerFrame* DrawerFrame::of(const Gtk::Widget& context) {
  for (auto* w = const_cast<Gtk::Widget*>(&context); w != nullptr; w = w->get_parent()) {
    if (auto* frame = dynamic_cast<DrawerFrame*>(w)) return frame;
  }
  return nullptr;
}

AppScaffold::AppScaffold()
    : Glib::ObjectBase("MensaloAppScaffold"), Glib::ExtraClassInit(&scaffoldClassInit) {
  g_weak_ref_init(&drawerOpener_, nullptr);
  appBar_.holder = &appBarHolder_;
  body_.holder = &bodyHolder_;
  bottom_.holder = &bottomHolder_;
  endDrawer_.holder = &drawerHolder_;
  header_.holder = &headerHolder_;

  bodyHolder_.set_hexpand(true);
  bodyHolder_.set_vexpand(true);
  column_.pack_start(appBarHolder_, false, false);
  column_.pack_start(bodyHolder_, true, true);
  column_.pack_start(bottomHolder_, false, false);
  add(column_);

  barLayer_.set_valign(Gtk::ALIGN_START);
  barLayer_.set_no_show_all(true);
  add_overlay(barLayer_);
  headerHolder_.set_halign(Gtk::ALIGN_START);
  headerHolder_.set_valign(Gtk::ALIGN_START);
  add_overlay(headerHolder_);
  set_overlay_pass_through(headerHolder_, true);
  headerHolder_.show();

  // The barrier dims the body while the drawer is open; a tap on it closes the drawer.
  barrier_.set_name("app_scaffold_barrier");
  barrier_.set_visible_window(true);
  barrier_.set_no_show_all(true);
  setWidgetCss(barrier_, "background-color: rgba(0, 0, 0, 0.54);");
  barrier_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  barrier_.signal_button_release_event().connect([this](GdkEventButton*) {
    closeEndDrawer();
    return true;
  });
  barrier_.signal_button_press_event().connect([](GdkEventButton*) { return true; });
  add_overlay(barrier_);

  drawerRevealer_.set_name("app_scaffold_end_drawer");
  drawerRevealer_.set_halign(Gtk::ALIGN_END);
  drawerRevealer_.set_valign(Gtk::ALIGN_FILL);
  drawerRevealer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_LEFT);
  // Tests let animations jump to their end; the revealer's slide runs on the real frame clock.
  drawerRevealer_.set_transition_duration(AnimatedValue::jumpsToEnd() ? 0 : 200);
  drawerRevealer_.set_reveal_child(false);
  drawerRevealer_.set_no_show_all(true);
  drawerHolder_.set_vexpand(true);
  drawerRevealer_.add(drawerHolder_);
  drawerHolder_.show();
  add_overlay(drawerRevealer_);
  a11y::markModalLayer(drawerRevealer_);

  // Escape closes an open drawer before anything else hears of it.
  add_events(Gdk::KEY_PRESS_MASK);
  signal_key_press_event().connect(sigc::mem_fun(*this, &AppScaffold::onKeyPress), false);

  column_.show();
  appBarHolder_.show();
  bodyHolder_.show();
  bottomHolder_.show();
}

AppScaffold::~AppScaffold() {
  g_weak_ref_clear(&drawerOpener_);
}

bool AppScaffold::onKeyPress(GdkEventKey* event) {
  if (!isEndDrawerOpen()) return false;
  if (event->keyval == GDK_KEY_Escape) {
    closeEndDrawer();
    return true;
  }
  bool backward = false;
  if (focus::isTab(event, backward)) {
    focus::moveWithin(drawerHolder_, backward);
    return true;
  }
  return false;
}

void AppScaffold::detach(Gtk::Widget& widget) {
  if (auto* parent = widget.get_parent()) parent->remove(widget);
}

void AppScaffold::place(Slot& slot, Gtk::Widget* widget, bool expand) {
  if (slot.widget == widget) return;
  if (slot.widget != nullptr && slot.widget->get_parent() == slot.holder) {
    // Freed once the handler that replaced it is over: gtkmm keeps a managed widget alive after
    // its container lets go of it.
    discardChild(*slot.holder, *slot.widget);
  }
  slot.widget = widget;
  if (widget == nullptr) return;
  detach(*widget);
  slot.holder->pack_start(*widget, expand, expand);
  widget->show();
}

void AppScaffold::setAppBar(Gtk::Widget* appBar) {
  place(appBar_, appBar, false);
}
void AppScaffold::setBody(Gtk::Widget* body) {
  place(body_, body, true);
}
void AppScaffold::setBottom(Gtk::Widget* bottom) {
  place(bottom_, bottom, false);
}

void AppScaffold::setEndDrawer(Gtk::Widget* drawer) {
  place(endDrawer_, drawer, true);
  // The drawer's layer shows only on request, so its content is shown here.
  if (drawer != nullptr) drawer->show_all();
  if (drawer == nullptr) closeEndDrawer();
}

void AppScaffold::setHeaderLayer(Gtk::Widget* layer) {
  place(header_, layer, false);
}

void AppScaffold::setExtendBodyBehindAppBar(bool extend) {
  if (extend == extendBody_) return;
  extendBody_ = extend;
  // The holder moves between the column and the layer over the body, with its bar.
  appBarHolder_.reference();
  appBarHolder_.get_parent()->remove(appBarHolder_);
  if (extend) {
    barLayer_.pack_start(appBarHolder_, false, false);
    barLayer_.show();
  } else {
    barLayer_.hide();
    column_.pack_start(appBarHolder_, false, false);
    column_.reorder_child(appBarHolder_, 0);
  }
  appBarHolder_.unreference();
}

void AppScaffold::addTopLayer(Gtk::Widget& layer) {
  add_overlay(layer);
  set_overlay_pass_through(layer, false);
}

void AppScaffold::openEndDrawer() {
  if (endDrawer_.widget == nullptr) return;
  const bool wasOpen = isEndDrawerOpen();
  barrier_.show();
  drawerRevealer_.show();
  drawerRevealer_.set_reveal_child(true);
  if (wasOpen) return;
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  Gtk::Widget* focused = window != nullptr ? window->get_focus() : nullptr;
  g_weak_ref_set(&drawerOpener_, focused != nullptr ? focused->gobj() : nullptr);
  // The revealer maps its child once the slide begins, in a frame that a busy loop may reach only
  // after its idle: the focus moves in when the entries are mapped, or on the idle if they are.
  if (!focus::focusFirst(drawerHolder_, false)) {
    drawerFocusOnMap_.disconnect();
    drawerFocusOnMap_ = drawerHolder_.signal_map().connect([this]() {
      drawerFocusOnMap_.disconnect();
      if (isEndDrawerOpen()) focus::focusFirst(drawerHolder_, false);
    });
    Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_)]() {
      if (alive.expired() || !isEndDrawerOpen()) return;
      if (focus::focusFirst(drawerHolder_, false)) drawerFocusOnMap_.disconnect();
    });
  }
  a11y::childrenChanged(*this);
}

void AppScaffold::closeEndDrawer() {
  drawerFocusOnMap_.disconnect();
  const bool wasOpen = isEndDrawerOpen();
  const bool hadFocus = focus::holdsFocus(drawerRevealer_);
  barrier_.hide();
  drawerRevealer_.set_reveal_child(false);
  drawerRevealer_.hide();
  if (!wasOpen) return;
  a11y::childrenChanged(*this);
  auto* opener = static_cast<GtkWidget*>(g_weak_ref_get(&drawerOpener_));
  g_weak_ref_set(&drawerOpener_, nullptr);
  if (opener == nullptr) return;
  // Back to the button that opened the drawer, unless a tap in it has moved on elsewhere.
  if (hadFocus && gtk_widget_is_drawable(opener) && gtk_widget_get_can_focus(opener))
    gtk_widget_grab_focus(opener);
  g_object_unref(opener);
}

bool AppScaffold::isEndDrawerOpen() const {
  return drawerRevealer_.get_visible() && drawerRevealer_.get_reveal_child();
}

int AppScaffold::currentWidth() const {
  if (width_ > 0) return width_;
  GtkWidget* top = gtk_widget_get_toplevel(const_cast<GtkWidget*>(GTK_WIDGET(gobj())));
  if (!GTK_IS_WINDOW(top) || !gtk_widget_is_toplevel(top)) return 0;
  int width = 0;
  gtk_window_get_size(GTK_WINDOW(top), &width, nullptr);
  return width;
}

void AppScaffold::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Overlay::on_size_allocate(allocation);
  width_ = allocation.get_width();
  if (width_ == reportedWidth_ || reportPending_) return;
  // Parts may not change while GTK allocates, so the owner hears of the width on the next turn.
  reportPending_ = true;
  std::weak_ptr<bool> alive = alive_;
  Glib::signal_idle().connect_once([this, alive]() {
    if (alive.expired()) return;
    reportPending_ = false;
    if (width_ == reportedWidth_) return;
    reportedWidth_ = width_;
    widthChanged_.emit(width_);
  });
}

}  // namespace mensalo
