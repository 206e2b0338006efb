#include "src/widgets/focus_chain.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>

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

bool markedInError(GtkWidget* widget) {
  return gtk_style_context_has_class(gtk_widget_get_style_context(widget), "error");
}

}  // namespace

bool focusFirstInError(Gtk::Widget& region) {
  GtkWidget* input = firstWhere(region.gobj(), markedInError);
  if (input == nullptr) return false;
  gtk_widget_grab_focus(input);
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

}  // namespace mensalo::focus
