#include "src/widgets/dialog_host.h"

#include "src/services/util_service.h"

#include <cairomm/context.h>
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

#include "mensalo/async/scheduler.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/alert_panel.h"
#include "src/widgets/backdrop_blur.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/focus_mark.h"
#include "src/widgets/picture_cache.h"
#include "src/widgets/widget_snapshot.h"

namespace mensalo {

namespace {
// How far the picture behind a dialog is blurred, in logical pixels.
constexpr double kBackdropSigma = 5.0;
}  // namespace

// Covers the layers beneath with their blurred picture and black at alpha 150; takes every
// pointer event so nothing beneath reacts.
class DialogHost::Barrier : public Gtk::DrawingArea {
 public:
  // How long a change beneath waits before the picture is taken anew: a page that keeps
  // changing (a loader turning) costs at most a few blurs a second.
  static constexpr std::int64_t kRefreshMs = 250;

  // A plain barrier (beneath a menu) shows the picture of what lies beneath as it is, neither
  // blurred nor dimmed.
  Barrier(std::function<void()> onTap, bool plain) : onTap_(std::move(onTap)), plain_(plain) {
    set_name("dialog_barrier");
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::SCROLL_MASK |
               Gdk::POINTER_MOTION_MASK);
  }

  // The dialog above: what it redraws is no change of the page beneath.
  void setDialog(Gtk::Widget* dialog) { dialog_ = dialog; }
  // Asked to take the picture anew when the page beneath has changed.
  void setOnBeneathChanged(std::function<void()> onChanged) {
    onBeneathChanged_ = std::move(onChanged);
  }

  // The blurred picture of what lies beneath, drawn apart from the window by the host.
  void setPicture(Cairo::RefPtr<Cairo::ImageSurface> picture) {
    refresh_.cancel();
    backdrop_ = std::move(picture);
    // The redraw this asks for is no change beneath.
    ownRedraw_ = true;
    queue_draw();
  }

  // The next draw takes a new picture of what lies beneath from the window.
  void invalidate() {
    refresh_.cancel();
    backdrop_.clear();
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const int w = get_allocated_width(), h = get_allocated_height();
    if (plain_) {
      if (backdrop_) {
        setPictureSource(cr, backdrop_, 0, 0);
        cr->paint();
      }
      return true;
    }
    // What lies beneath has just been painted into the same target; it is taken once and kept,
    // so later redraws cost no blur, and the display server, which gets it once, composites it.
    // A redraw outside the dialog means the page beneath has changed (it was filled in or laid
    // out anew after the dialog opened): the picture follows it shortly after.
    if (ownRedraw_) {
      ownRedraw_ = false;
    } else if (backdrop_ && !refresh_.isActive() && !insideDialog(cr)) {
      refresh_.start(kRefreshMs, [this] {
        if (onBeneathChanged_) onBeneathChanged_();
      });
    }
    if (!backdrop_) backdrop_ = blurredBackdropFromTarget(cr, w, h, kBackdropSigma);
    if (backdrop_) {
      cr->save();
      cr->rectangle(0, 0, w, h);
      cr->clip();
      setPictureSource(cr, backdrop_, 0, 0);
      cr->paint();
      cr->restore();
    }
    cr->set_source_rgba(0, 0, 0, 150 / 255.0);
    cr->paint();
    return true;
  }
  bool on_button_press_event(GdkEventButton* event) override {
    pressed_ = event->button == 1;
    return true;
  }
  bool on_button_release_event(GdkEventButton* event) override {
    if (pressed_ && event->button == 1 && onTap_) {
      pressed_ = false;
      onTap_();
    }
    return true;
  }
  bool on_scroll_event(GdkEventScroll*) override { return true; }

 private:
  // Whether the area being drawn lies within the dialog.
  bool insideDialog(const Cairo::RefPtr<Cairo::Context>& cr) const {
    if (dialog_ == nullptr || !dialog_->get_mapped()) return false;
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(dialog_->gobj()),
                                          const_cast<GtkWidget*>(GTK_WIDGET(gobj())), 0, 0, &x,
                                          &y)) {
      return false;
    }
    // With its margin, where the dialog's shadow falls.
    const int m = dialog_->property_margin();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cr->get_clip_extents(x1, y1, x2, y2);
    return x1 >= x - m && y1 >= y - m && x2 <= x + dialog_->get_allocated_width() + m &&
           y2 <= y + dialog_->get_allocated_height() + m;
  }

  std::function<void()> onTap_;
  bool plain_;
  std::function<void()> onBeneathChanged_;
  Gtk::Widget* dialog_ = nullptr;
  bool ownRedraw_ = false;
  Cairo::RefPtr<Cairo::ImageSurface> backdrop_;
  Timer refresh_;
  bool pressed_ = false;
};

// The box a dialog lies in: the modal dialog that assistive technology sees.
class DialogHost::Layer : public Glib::ExtraClassInit, public Gtk::Box {
 public:
  Layer()
      : Glib::ObjectBase("MensaloDialogLayer"),
        Glib::ExtraClassInit(&classInit),
        Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    a11y::markModalLayer(*this);
  }

 private:
  static void classInit(void* widgetClass, void*) { a11y::useDialogLayerAccessible(widgetClass); }
};

struct DialogHost::Route {
  Route() {
    g_weak_ref_init(&opener, nullptr);
    g_weak_ref_init(&anchor, nullptr);
  }
  ~Route() {
    g_weak_ref_clear(&opener);
    g_weak_ref_clear(&anchor);
  }
  bool menu = false;
  Route(const Route&) = delete;
  Route& operator=(const Route&) = delete;

  Barrier* barrier = nullptr;
  Gtk::Box* slot = nullptr;
  Gtk::Widget* dialog = nullptr;
  bool dismissible = true;
  // A menu's anchor, which it lies against (null: a dialog, centred).
  GWeakRef anchor;
  // The control that had the focus when the dialog opened, and its place, for a control built
  // anew there meanwhile (a card rebuilt for a new status).
  GWeakRef opener;
  std::optional<FocusMark> openerMark;
  Promise<std::any> promise;
};

namespace {
void hostClassInit(void* widgetClass, void*) {
  a11y::useLayeredOverlayAccessible(widgetClass);
}
}  // namespace

DialogHost::DialogHost()
    : Glib::ObjectBase("MensaloDialogHost"),
      Glib::ExtraClassInit(&hostClassInit),
      insetTop_(*this, kInsetAnimationMs, AnimationCurve::decelerate, [this] { placeDialogs(); }),
      insetRight_(*this, kInsetAnimationMs, AnimationCurve::decelerate, [this] { placeDialogs(); }),
      insetBottom_(*this, kInsetAnimationMs, AnimationCurve::decelerate,
                   [this] { placeDialogs(); }),
      insetLeft_(*this, kInsetAnimationMs, AnimationCurve::decelerate, [this] { placeDialogs(); }) {
  set_name("dialog_host");
  for (AnimatedValue* inset : {&insetTop_, &insetRight_, &insetBottom_, &insetLeft_})
    inset->jumpTo(0);
  DialogPresenter::installLookup(
      [](const Gtk::Widget& context) -> DialogPresenter* { return DialogHost::of(context); });
  // Every page and dialog of the window scrolls the control the keyboard reaches into view.
  focus::keepFocusInView(*this);
}

std::unique_ptr<Gtk::Widget> DialogHost::makeAlert(char32_t icon, bool iconInPrimary,
                                                   const std::string& title,
                                                   const std::string& message,
                                                   const std::string& action) {
  return std::make_unique<AlertPanel>(icon, iconInPrimary, title, message, action);
}

DialogHost::~DialogHost() {
  *alive_ = false;
  keyConnection_.disconnect();
  focusConnection_.disconnect();
  pageLayoutConnection_.disconnect();
  for (auto& route : routes_) {
    if (!route->promise.isCompleted()) route->promise.setValue(std::any());
  }
}

void DialogHost::on_realize() {
  Gtk::Overlay::on_realize();
  UtilService::followFrames(*this);
  // After each frame's layout the dialog layers go back to the top: the layers of every overlay
  // share the window's stack, and an overlay of the page that lays itself out again raises its
  // own above them (a dialog's barrier above its dialog, a page's part above both).
  if (GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()))) {
    g_signal_connect_object(
        clock, "layout", G_CALLBACK(+[](GdkFrameClock*, gpointer host) {
          static_cast<DialogHost*>(Glib::wrap(GTK_WIDGET(host), false))->restackLayers();
        }),
        gobj(), G_CONNECT_AFTER);
  }
}

void DialogHost::restackLayers() {
  // Top first, as the window keeps its children: the last dialog, its barrier, the one before...
  std::vector<GdkWindow*> wanted;
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    for (Gtk::Widget* layer :
         {static_cast<Gtk::Widget*>((*it)->slot), static_cast<Gtk::Widget*>((*it)->barrier)}) {
      GdkWindow* window = gtk_widget_get_parent_window(GTK_WIDGET(layer->gobj()));
      if (window == nullptr || !layer->get_mapped() ||
          window == gtk_widget_get_window(GTK_WIDGET(gobj()))) {
        return;
      }
      wanted.push_back(window);
    }
  }
  if (wanted.empty()) return;
  // Already on top in this order (most frames): raising would only cost a redraw.
  GList* children = gdk_window_peek_children(gdk_window_get_parent(wanted.front()));
  bool inPlace = true;
  for (GdkWindow* window : wanted) {
    if (children == nullptr || children->data != window) {
      inPlace = false;
      break;
    }
    children = children->next;
  }
  if (inPlace) return;
  for (auto it = wanted.rbegin(); it != wanted.rend(); ++it)
    gdk_window_raise(*it);
}

DialogHost* DialogHost::of(const Gtk::Widget& context) {
  for (GtkWidget* w = const_cast<GtkWidget*>(context.gobj()); w != nullptr;
       w = gtk_widget_get_parent(w)) {
    if (auto* host = dynamic_cast<DialogHost*>(Glib::wrap(w, false))) return host;
  }
  GtkWidget* top = gtk_widget_get_toplevel(const_cast<GtkWidget*>(context.gobj()));
  if (top != nullptr && GTK_IS_BIN(top)) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
    if (child != nullptr) return dynamic_cast<DialogHost*>(Glib::wrap(child, false));
  }
  return nullptr;
}

Future<std::any> DialogHost::push(std::unique_ptr<Gtk::Widget> dialog, bool barrierDismissible) {
  auto route = std::make_unique<Route>();
  route->dismissible = barrierDismissible;
  return lay(std::move(route), std::move(dialog));
}

Future<std::any> DialogHost::pushMenu(std::unique_ptr<Gtk::Widget> menu, Gtk::Widget& anchor,
                                      const std::string& name) {
  auto route = std::make_unique<Route>();
  route->menu = true;
  g_weak_ref_set(&route->anchor, anchor.gobj());
  Route& laid = *route;
  Future<std::any> result = lay(std::move(route), std::move(menu));
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(laid.slot->gobj()))) {
    atk_object_set_role(accessible, ATK_ROLE_MENU);
    atk_object_set_name(accessible, name.c_str());
  }
  return result;
}

Future<std::any> DialogHost::lay(std::unique_ptr<Route> route,
                                 std::unique_ptr<Gtk::Widget> content) {
  Route* raw = route.get();
  route->barrier = Gtk::make_managed<Barrier>(
      [this, raw]() {
        for (std::size_t i = 0; i < routes_.size(); ++i) {
          if (routes_[i].get() == raw && raw->dismissible && i + 1 == routes_.size()) {
            close(i, std::any());
            return;
          }
        }
      },
      route->menu);
  route->barrier->set_halign(Gtk::ALIGN_FILL);
  route->barrier->set_valign(Gtk::ALIGN_FILL);
  route->slot = Gtk::make_managed<Layer>();
  route->slot->set_name(route->menu ? "menu_slot" : "dialog_slot");
  route->dialog = Gtk::manage(content.release());
  route->slot->pack_start(*route->dialog, true, true);
  if (route->menu) {
    route->slot->set_halign(Gtk::ALIGN_START);
    route->slot->set_valign(Gtk::ALIGN_START);
    placeMenu(*route);
  } else {
    route->slot->set_halign(Gtk::ALIGN_CENTER);
    route->slot->set_valign(Gtk::ALIGN_CENTER);
    placeDialog(*route->slot);
  }
  route->barrier->setDialog(route->slot);
  route->barrier->setOnBeneathChanged([this, alive = std::weak_ptr<bool>(alive_)] {
    if (!alive.expired()) refreshBackdrops();
  });
  // Drawn apart from the window before the dialog is shown: what the window's last frame left in
  // its buffer may already hold other layers.
  if (auto picture = pictureBeneath(routes_.size(), !route->menu)) {
    route->barrier->setPicture(picture);
  }
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    if (Gtk::Widget* focus = window->get_focus()) {
      g_weak_ref_set(&route->opener, focus->gobj());
      if (Gtk::Widget* below = routes_.empty() ? get_child() : routes_.back()->slot) {
        route->openerMark = FocusMark::of(*focus, *below);
      }
    }
  }
  add_overlay(*route->barrier);
  add_overlay(*route->slot);
  route->barrier->show();
  route->slot->show_all();
  Future<std::any> result = route->promise.future();
  routes_.push_back(std::move(route));
  updateSensitivity();
  a11y::childrenChanged(*this);
  // The page beneath may still change its layout (a frame that learns the window's width after
  // the start): the pictures behind the dialogs follow it instead of keeping the first one.
  if (!pageLayoutConnection_.connected()) {
    if (Gtk::Widget* page = get_child()) {
      // Only a change of the page's size counts: a page that is merely laid out again each frame
      // (an animation beneath) must not cost a new blur per frame.
      pageLayoutConnection_ =
          page->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
            const bool changed =
                allocation.get_width() != pageWidth_ || allocation.get_height() != pageHeight_;
            pageWidth_ = allocation.get_width();
            pageHeight_ = allocation.get_height();
            if (changed && !routes_.empty()) scheduleBackdropRefresh();
          });
    }
  }

  if (!keyConnection_.connected()) {
    if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
      keyConnection_ = window->signal_key_press_event().connect(
          sigc::mem_fun(*this, &DialogHost::onKeyPress), false);
      // Refocus after the change has settled: the focus is also unset while a focused widget is
      // being removed, and moving it back into that widget's subtree would leave the window
      // pointing at a freed widget.
      focusConnection_ = window->signal_set_focus().connect(
          [this](Gtk::Widget*) {
            if (refocusQueued_) return;
            refocusQueued_ = true;
            Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_)]() {
              if (alive.expired()) return;
              refocusQueued_ = false;
              updateSensitivity();
            });
          },
          true);
    }
  }
  return result;
}

Gtk::Widget* DialogHost::topDialog() const {
  return routes_.empty() ? nullptr : routes_.back()->dialog;
}

bool DialogHost::pop(const Gtk::Widget* from, std::any result) {
  if (routes_.empty()) return false;
  std::size_t index = routes_.size() - 1;
  if (from != nullptr) {
    for (std::size_t i = 0; i < routes_.size(); ++i) {
      if (from == routes_[i]->dialog || from->is_ancestor(*routes_[i]->slot)) index = i;
    }
  }
  close(index, std::move(result));
  return true;
}

bool DialogHost::dismissTop() {
  if (routes_.empty() || !routes_.back()->dismissible) return false;
  close(routes_.size() - 1, std::any());
  return true;
}

void DialogHost::close(std::size_t index, std::any result) {
  std::unique_ptr<Route> route = std::move(routes_[index]);
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  // A dialog closed by its own button may have let go of the focus just before.
  const bool hadFocus =
      focus::holdsFocus(*route->slot) || (window != nullptr && window->get_focus() == nullptr);
  routes_.erase(routes_.begin() + static_cast<std::ptrdiff_t>(index));
  route->barrier->hide();
  route->slot->hide();
  if (hadFocus && index == routes_.size()) restoreFocus(*route);
  a11y::childrenChanged(*this);
  // The widgets go once the handler that closed them (a button of the dialog) has returned.
  Gtk::Widget* barrier = route->barrier;
  Gtk::Widget* slot = route->slot;
  Glib::signal_idle().connect_once([this, alive = alive_, barrier, slot]() {
    if (!*alive) return;
    // Removed from a container, a managed widget stays (with the window-sized picture a barrier
    // keeps): each closed dialog was kept for the rest of the process.
    discardChild(*this, *barrier);
    discardChild(*this, *slot);
  });
  updateSensitivity();
  if (routes_.empty()) {
    keyConnection_.disconnect();
    focusConnection_.disconnect();
    pageLayoutConnection_.disconnect();
  }
  route->promise.setValue(std::move(result));
}

void DialogHost::restoreFocus(Route& closed) {
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr) return;
  Gtk::Widget* below = routes_.empty() ? get_child() : routes_.back()->slot;
  auto* opener = static_cast<GtkWidget*>(g_weak_ref_get(&closed.opener));
  bool restored = false;
  if (opener != nullptr) {
    // Back to the control that opened the dialog, while it is still there to take it.
    if (below != nullptr && gtk_widget_is_ancestor(opener, below->gobj()) &&
        gtk_widget_is_drawable(opener) && gtk_widget_is_sensitive(opener) &&
        gtk_widget_get_can_focus(opener)) {
      gtk_widget_grab_focus(opener);
      // The window's focus, also while another window is active (a dialog that closes by itself).
      restored = gtk_widget_is_focus(opener);
    }
    g_object_unref(opener);
  }
  if (!restored && below != nullptr && closed.openerMark)
    restored = closed.openerMark->restore(*below);
  if (!restored && below != nullptr) focus::focusFirst(*below, !routes_.empty());
}

void DialogHost::updateSensitivity() {
  // Only the top dialog takes the keyboard; pointer input beneath is held by the barrier.
  if (routes_.empty() || refocusing_) return;
  refocusing_ = true;
  Gtk::Widget* slot = routes_.back()->slot;
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr) {
    refocusing_ = false;
    return;
  }
  Gtk::Widget* focus = window->get_focus();
  if (focus == nullptr || !focus->is_ancestor(*slot)) {
    if (!focus::focusFirst(*slot) && focus != nullptr) window->unset_focus();
  }
  refocusing_ = false;
}

bool DialogHost::onKeyPress(GdkEventKey* event) {
  if (routes_.empty()) return false;
  if (event->keyval == GDK_KEY_Escape) {
    dismissTop();
    return true;
  }
  bool backward = false;
  if (focus::isTab(event, backward)) {
    auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
    Gtk::Widget* focused = window != nullptr ? window->get_focus() : nullptr;
    // A text view that takes Tab as text keeps it.
    if (focused != nullptr && GTK_IS_TEXT_VIEW(focused->gobj()) &&
        gtk_text_view_get_accepts_tab(GTK_TEXT_VIEW(focused->gobj())) &&
        focused->is_ancestor(*routes_.back()->slot)) {
      return false;
    }
    focus::moveWithin(*routes_.back()->slot, backward);
    return true;
  }
  return false;
}

void DialogHost::setViewInsets(int top, int right, int bottom, int left) {
  insetTop_.setTarget(top);
  insetRight_.setTarget(right);
  insetBottom_.setTarget(bottom);
  insetLeft_.setTarget(left);
}

void DialogHost::placeDialog(Gtk::Widget& slot) const {
  auto margin = [](const AnimatedValue& inset) {
    return kDialogMargin + static_cast<int>(std::lround(std::max(0.0, inset.value())));
  };
  const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
  const int top = margin(insetTop_), bottom = margin(insetBottom_);
  const int start = margin(rtl ? insetRight_ : insetLeft_);
  const int end = margin(rtl ? insetLeft_ : insetRight_);
  // Only what changes: a margin set anew lays the window out again.
  if (slot.property_margin_top() != top) slot.property_margin_top() = top;
  if (slot.property_margin_bottom() != bottom) slot.property_margin_bottom() = bottom;
  if (slot.property_margin_start() != start) slot.property_margin_start() = start;
  if (slot.property_margin_end() != end) slot.property_margin_end() = end;
}

void DialogHost::placeDialogs() {
  for (auto& route : routes_) {
    if (route->menu) {
      placeMenu(*route);
    } else {
      placeDialog(*route->slot);
    }
  }
}

void DialogHost::placeMenu(Route& route) const {
  auto* anchor = static_cast<GtkWidget*>(g_weak_ref_get(&route.anchor));
  if (anchor == nullptr) return;
  int x = 0, y = 0;
  const bool placed = gtk_widget_translate_coordinates(
      anchor, const_cast<GtkWidget*>(GTK_WIDGET(gobj())), 0, 0, &x, &y);
  const int anchorWidth = std::max(gtk_widget_get_allocated_width(anchor), 1);
  const int anchorHeight = gtk_widget_get_allocated_height(anchor);
  g_object_unref(anchor);
  if (!placed) return;
  constexpr int kGap = 4;
  // The menu's margin is where its shadow falls: its face lines up with the anchor.
  Gtk::Widget& menu = *route.dialog;
  const int margin = menu.property_margin();
  const int hostWidth = get_allocated_width(), hostHeight = get_allocated_height();
  int minimum = 0, natural = 0;
  menu.get_preferred_height_for_width(anchorWidth + 2 * margin, minimum, natural);
  const int wanted = std::max(0, natural - 2 * margin);
  const int below = hostHeight - (y + anchorHeight + kGap) - kDialogMargin;
  const int above = y - kGap - kDialogMargin;
  // Below the anchor where the menu fits or has more room there, else above it; a menu taller
  // than its room scrolls.
  const bool down = wanted <= below || below >= above;
  const int height = std::min(wanted, std::max(0, down ? below : above));
  const int top = (down ? y + anchorHeight + kGap : y - kGap - height) - margin;
  const int width = anchorWidth + 2 * margin;
  const int left = std::clamp(x - margin, 0, std::max(0, hostWidth - width));
  // The slot's start margin counts from the right in right-to-left text.
  const int start = get_direction() == Gtk::TEXT_DIR_RTL ? hostWidth - left - width : left;
  Gtk::Widget& slot = *route.slot;
  if (slot.property_margin_top() != top) slot.property_margin_top() = top;
  if (slot.property_margin_start() != start) slot.property_margin_start() = start;
  int requestedWidth = -1, requestedHeight = -1;
  menu.get_size_request(requestedWidth, requestedHeight);
  if (requestedWidth != anchorWidth || requestedHeight != height)
    menu.set_size_request(anchorWidth, height);
}

void DialogHost::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Overlay::on_size_allocate(allocation);
  if (allocation.get_width() == lastWidth_ && allocation.get_height() == lastHeight_) return;
  lastWidth_ = allocation.get_width();
  lastHeight_ = allocation.get_height();
  if (!routes_.empty()) scheduleBackdropRefresh();
}

void DialogHost::scheduleBackdropRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  // Not while GTK allocates: the page is drawn apart once its new layout stands.
  Glib::signal_idle().connect_once([this, alive = std::weak_ptr<bool>(alive_)]() {
    if (alive.expired()) return;
    refreshPending_ = false;
    if (!routes_.empty()) refreshBackdrops();
  });
}

void DialogHost::refreshBackdrops() {
  // Lowest first: a higher barrier's picture holds the lower barriers as they draw now.
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    // A menu keeps to its anchor, which the new layout may have moved.
    if (routes_[i]->menu) placeMenu(*routes_[i]);
    if (auto picture = pictureBeneath(i, !routes_[i]->menu)) {
      routes_[i]->barrier->setPicture(picture);
    } else {
      routes_[i]->barrier->invalidate();
    }
  }
}

Cairo::RefPtr<Cairo::ImageSurface> DialogHost::pictureBeneath(std::size_t layers, bool blurred) {
  Gtk::Widget* page = get_child();
  Gtk::Widget* top = get_toplevel();
  if (page == nullptr || !page->get_mapped() || top == nullptr) return {};
  // A page built just now (a dialog it opens as it starts) has not been laid out yet, and GTK
  // draws nothing that waits for its layout: the window lays out what waits first.
  if (GTK_IS_WINDOW(top->gobj())) gtk_container_check_resize(GTK_CONTAINER(top->gobj()));
  const int w = get_allocated_width(), h = get_allocated_height();
  if (w <= 1 || h <= 1) return {};
  const int scale = get_scale_factor();
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, w * scale, h * scale);
  cairo_surface_set_device_scale(image->cobj(), scale, scale);
  // On X the page is drawn where its frames are, on the display server, and its pixels fetched
  // once, in bands: drawn into the process's picture, every picture the page shows from the
  // server (the login picture) came back whole through shared memory that the toolkit kept.
  Cairo::RefPtr<Cairo::Surface> canvas = image;
  if (Glib::RefPtr<Gdk::Window> window = get_window()) {
    Cairo::RefPtr<Cairo::Surface> similar =
        window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, w, h);
    if (similar->get_status() == CAIRO_STATUS_SUCCESS && onDisplayServer(similar)) canvas = similar;
  }
  auto cr = Cairo::Context::create(canvas);
  // The window's own background shows where the page paints none.
  gtk_render_background(top->get_style_context()->gobj(), cr->cobj(), 0, 0, w, h);
  auto drawAt = [&](Gtk::Widget& widget) {
    int x = 0, y = 0;
    if (!widget.get_mapped() ||
        !gtk_widget_translate_coordinates(widget.gobj(), GTK_WIDGET(gobj()), 0, 0, &x, &y)) {
      return;
    }
    cr->save();
    cr->translate(x, y);
    drawWidgetNow(widget, cr);
    cr->restore();
  };
  drawAt(*page);
  for (std::size_t i = 0; i < layers && i < routes_.size(); ++i) {
    drawAt(*routes_[i]->barrier);
    drawAt(*routes_[i]->slot);
  }
  if (canvas != image) {
    auto fetch = Cairo::Context::create(image);
    fetch->set_operator(Cairo::OPERATOR_SOURCE);
    fetch->set_source(canvas, 0, 0);
    fillInBands(fetch, w, h);
    image->flush();
  }
  if (!blurred) return image;
  image->flush();
  blurImageSurface(image, kBackdropSigma * scale);
  image->mark_dirty();
  return image;
}

}  // namespace mensalo
