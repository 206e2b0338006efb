#include "src/widgets/focus_chain.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/overlay.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <cmath>

namespace mensalo::focus {
namespace {

GtkWidget* windowFocus(GtkWidget* region) {
  GtkWidget* top = gtk_widget_get_toplevel(region);
  return GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
}

bool inside(GtkWidget* widget, GtkWidget* region) {
  return widget != nullptr && (widget == region || gtk_widget_is_ancestor(widget, region));
}

// Forgets where the focus was inside the region, so that the next move starts at an end. A focus
// inside is let go through the window, which clears the containers' focus chain with it: a chain
// cleared below a focused widget would keep the window from letting go of that widget when it is
// removed, leaving it pointing at a freed widget.
void forgetFocusChain(GtkWidget* region) {
  GtkWidget* focus = windowFocus(region);
  if (inside(focus, region)) {
    gtk_window_set_focus(GTK_WINDOW(gtk_widget_get_toplevel(region)), nullptr);
  } else if (GTK_IS_CONTAINER(region)) {
    gtk_container_set_focus_child(GTK_CONTAINER(region), nullptr);
  }
}

// Moves the focus from an end of the region; with nothing there to take it, it stays where it was.
bool restartFocus(GtkWidget* area, GtkDirectionType direction) {
  GtkWidget* previous = windowFocus(area);
  if (previous != nullptr) g_object_ref(previous);
  forgetFocusChain(area);
  const bool moved = gtk_widget_child_focus(area, direction);
  if (!moved && previous != nullptr &&
      gtk_widget_get_toplevel(previous) == gtk_widget_get_toplevel(area) &&
      gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(area))) == nullptr) {
    gtk_widget_grab_focus(previous);
  }
  if (previous != nullptr) g_object_unref(previous);
  return moved;
}

bool takesText(GtkWidget* widget) {
  return GTK_IS_ENTRY(widget) && gtk_widget_get_can_focus(widget) &&
         gtk_widget_is_sensitive(widget) && gtk_widget_is_drawable(widget) &&
         gtk_editable_get_editable(GTK_EDITABLE(widget));
}

// The first drawn widget of the tree (the widget itself included) that passes the test.
GtkWidget* firstWhere(GtkWidget* widget, bool (*passes)(GtkWidget*)) {
  if (!gtk_widget_is_drawable(widget)) return nullptr;
  if (passes(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* l = children; l != nullptr && found == nullptr; l = l->next)
    found = firstWhere(GTK_WIDGET(l->data), passes);
  g_list_free(children);
  return found;
}

// What a view keeps free around the control it scrolls to: the focus ring lies 2 px outside the
// control and is 2 px wide.
constexpr double kRingRoom = 6;
constexpr const char* kKeepsInViewKey = "mensalo-focus-keeps-in-view";

bool keepsOwnFocusInView(GtkWidget* content) {
  return GTK_IS_CONTAINER(content) &&
         (gtk_container_get_focus_vadjustment(GTK_CONTAINER(content)) != nullptr ||
          gtk_container_get_focus_hadjustment(GTK_CONTAINER(content)) != nullptr);
}

// The value that shows [start, end] (in the adjustment's units) with room around it, moving the
// least; the start of a span taller than the view.
double revealing(GtkAdjustment* adjustment, double start, double end) {
  const double value = gtk_adjustment_get_value(adjustment);
  const double page = gtk_adjustment_get_page_size(adjustment);
  const double from = start - kRingRoom, to = end + kRingRoom;
  double target = value;
  if (to - from > page || from < value) {
    target = from;
  } else if (to > value + page) {
    target = to - page;
  }
  const double lower = gtk_adjustment_get_lower(adjustment);
  const double upper = std::max(lower, gtk_adjustment_get_upper(adjustment) - page);
  return std::clamp(target, lower, upper);
}

// `evenWhereTheContentDoes`: also in a view whose content scrolls its focus into view itself,
// which it does only as the focus moves, from where the control stood at that moment.
void revealIn(GtkViewport* viewport, GtkWidget* widget, bool evenWhereTheContentDoes) {
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(viewport));
  if (content == nullptr || (keepsOwnFocusInView(content) && !evenWhereTheContentDoes)) return;
  for (const bool vertical : {true, false}) {
    GtkAdjustment* adjustment = vertical ? gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(viewport))
                                         : gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(viewport));
    if (adjustment == nullptr) continue;
    // Content that places itself by the offset (a peek header's page) moves less than the offset
    // does: look again after each step, as long as the steps shrink.
    double lastStep = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
      int x = 0, y = 0;
      if (!gtk_widget_translate_coordinates(widget, content, 0, 0, &x, &y)) return;
      const double start = vertical ? y : x;
      const double size = vertical ? gtk_widget_get_allocated_height(widget)
                                   : gtk_widget_get_allocated_width(widget);
      const double value = gtk_adjustment_get_value(adjustment);
      const double step = std::abs(revealing(adjustment, start, start + size) - value);
      if (step < 0.5 || (lastStep >= 0 && step >= lastStep)) break;
      lastStep = step;
      gtk_adjustment_set_value(adjustment, revealing(adjustment, start, start + size));
    }
  }
}

void reveal(GtkWidget* widget, bool evenWhereTheContentDoes = false) {
  if (widget == nullptr || gtk_widget_get_allocated_height(widget) <= 1) return;
  // The innermost view first: an outer one then shows the control where the inner one put it.
  for (GtkWidget* w = gtk_widget_get_parent(widget); w != nullptr; w = gtk_widget_get_parent(w)) {
    if (GTK_IS_VIEWPORT(w)) revealIn(GTK_VIEWPORT(w), widget, evenWhereTheContentDoes);
  }
}

void onWindowFocus(GtkWindow*, GtkWidget* focus, gpointer) {
  reveal(focus);
}

void installOn(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top) || g_object_get_data(G_OBJECT(top), kKeepsInViewKey) != nullptr) return;
  g_object_set_data(G_OBJECT(top), kKeepsInViewKey, GINT_TO_POINTER(1));
  // After the window has taken the new focus: the containers' focus chain is set by then.
  g_signal_connect_after(top, "set-focus", G_CALLBACK(onWindowFocus), nullptr);
}

void onHierarchyChanged(GtkWidget* widget, GtkWidget*, gpointer) {
  installOn(widget);
}

bool markedInError(GtkWidget* widget) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), "error");
}

}  // namespace

void scrollIntoView(Gtk::Widget& widget) {
  reveal(widget.gobj());
}

void keepFocusInView(Gtk::Widget& inWindow) {
  GtkWidget* widget = inWindow.gobj();
  installOn(widget);
  g_signal_connect(widget, "hierarchy-changed", G_CALLBACK(onHierarchyChanged), nullptr);
}

namespace {

// Shows the focused input again once the window has laid out what the failed check changed: the
// messages that come with the marks move the inputs, after the focus had shown it (also where the
// view's content keeps its focus in view: it did so from where the input stood before).
void revealAfterNextLayout(GtkWidget* input) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(input);
  if (clock == nullptr) return;
  struct Pending {
    GWeakRef input;
    GdkFrameClock* clock = nullptr;
    gulong handler = 0;
  };
  auto* pending = new Pending{};
  g_weak_ref_init(&pending->input, input);
  pending->clock = GDK_FRAME_CLOCK(g_object_ref(clock));
  // After the toolkit's own layout handlers, which allocate the window.
  pending->handler = g_signal_connect_after(
      clock, "layout", G_CALLBACK(+[](GdkFrameClock* frameClock, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        g_signal_handler_disconnect(frameClock, p->handler);
        if (auto* shown = static_cast<GtkWidget*>(g_weak_ref_get(&p->input))) {
          // Still the window's focus; whether the window has the keyboard does not matter.
          if (gtk_widget_is_focus(shown)) reveal(shown, true);
          g_object_unref(shown);
        }
        g_weak_ref_clear(&p->input);
        g_object_unref(p->clock);
        delete p;
      }),
      pending);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
}

}  // namespace

bool focusFirstInError(Gtk::Widget& region) {
  GtkWidget* input = firstWhere(region.gobj(), markedInError);
  if (input == nullptr) return false;
  gtk_widget_grab_focus(input);
  revealAfterNextLayout(input);
  return true;
}

bool isTab(const GdkEventKey* event, bool& backward) {
  if (event == nullptr) return false;
  const guint key = event->keyval;
  if (key != GDK_KEY_Tab && key != GDK_KEY_ISO_Left_Tab && key != GDK_KEY_KP_Tab) return false;
  // Ctrl+Tab belongs to the control (a text view moves on with it); Alt+Tab to the desktop.
  if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return false;
  backward = key == GDK_KEY_ISO_Left_Tab || (event->state & GDK_SHIFT_MASK) != 0;
  return true;
}

bool pressesButton(const GdkEventKey* event) {
  if (event == nullptr) return false;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return true;
    default:
      return false;
  }
}

bool holdsFocus(Gtk::Widget& region) {
  return inside(windowFocus(region.gobj()), region.gobj());
}

bool moveWithin(Gtk::Widget& region, bool backward) {
  GtkWidget* area = region.gobj();
  const GtkDirectionType direction = backward ? GTK_DIR_TAB_BACKWARD : GTK_DIR_TAB_FORWARD;
  if (inside(windowFocus(area), area) && gtk_widget_child_focus(area, direction)) return true;
  return restartFocus(area, direction);
}

bool focusFirst(Gtk::Widget& region, bool preferField) {
  GtkWidget* area = region.gobj();
  if (preferField) {
    if (GtkWidget* field = firstWhere(area, takesText)) {
      gtk_widget_grab_focus(field);
      return true;
    }
  }
  return restartFocus(area, GTK_DIR_TAB_FORWARD);
}

void readOverlayInOrder(Gtk::Overlay& overlay, std::function<std::vector<Gtk::Widget*>()> parts) {
  GtkWidget* self = GTK_WIDGET(overlay.gobj());
  overlay.signal_focus().connect(
      [self, parts = std::move(parts)](Gtk::DirectionType direction) {
        if (direction != Gtk::DIR_TAB_FORWARD && direction != Gtk::DIR_TAB_BACKWARD) return false;
        std::vector<Gtk::Widget*> order = parts();
        order.erase(std::remove(order.begin(), order.end(), nullptr), order.end());
        if (direction == Gtk::DIR_TAB_BACKWARD) std::reverse(order.begin(), order.end());
        GtkWidget* focus = windowFocus(self);
        // The focus may lie inside one of them (a trailing row of several buttons).
        auto at = std::find_if(order.begin(), order.end(), [focus](Gtk::Widget* part) {
          return inside(focus, GTK_WIDGET(part->gobj()));
        });
        for (auto it = at == order.end() ? order.begin() : at + 1; it != order.end(); ++it) {
          if ((*it)->child_focus(direction)) return true;
        }
        // Nothing further here: the overlay's own ordering must not run after this.
        g_signal_stop_emission_by_name(self, "focus");
        return false;
      },
      false);
}

}  // namespace mensalo::focus
