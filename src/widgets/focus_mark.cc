/*
 * Records a control as a name plus an index among the controls of that name, and later turns the
 * pair back into a widget. Marking and finding both go through collect, so the index counts over
 * the same kind of list each time: visible, sensitive controls that can take the focus, in tree
 * order. No widget pointer is kept, so a mark stays usable after its control is destroyed.
 */
#include "src/widgets/focus_mark.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

#include <vector>

namespace mensalo {
namespace {

bool takesFocus(GtkWidget* widget) {
  return gtk_widget_get_can_focus(widget) && gtk_widget_is_drawable(widget) &&
         gtk_widget_is_sensitive(widget);
}

// The controls of that name below the region that could take the focus, in tree order.
void collect(GtkWidget* widget, const std::string& name, std::vector<GtkWidget*>& found) {
  if (!gtk_widget_get_visible(widget)) return;
  if (name == gtk_widget_get_name(widget) && takesFocus(widget)) found.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l != nullptr; l = l->next)
    collect(GTK_WIDGET(l->data), name, found);
  // The list belongs to the caller, the widgets in it do not.
  g_list_free(children);
}

}  // namespace

std::optional<FocusMark> FocusMark::of(const Gtk::Widget& control, Gtk::Widget& region) {
  GtkWidget* widget = const_cast<GtkWidget*>(control.gobj());
  if (widget != region.gobj() && !gtk_widget_is_ancestor(widget, region.gobj())) {
    return std::nullopt;
  }
  const std::string name = gtk_widget_get_name(widget);
  // Without a name of its own a control is called by its type, which says nothing of its place.
  if (name.empty() || name == G_OBJECT_TYPE_NAME(widget)) return std::nullopt;
  std::vector<GtkWidget*> found;
  collect(region.gobj(), name, found);
  std::size_t place = 0;
  // A control that can't take the focus right now is not in the list: place then ends at the
  // list's size, and find falls back to the last match.
  for (; place < found.size() && found[place] != widget; ++place) {
  }
  return FocusMark(name, place);
}

std::optional<FocusMark> FocusMark::ofFocusIn(Gtk::Widget& region) {
  GtkWidget* top = gtk_widget_get_toplevel(region.gobj());
  GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
  if (focus == nullptr) return std::nullopt;
  return of(*Glib::wrap(focus), region);
}

Gtk::Widget* FocusMark::find(Gtk::Widget& region) const {
  std::vector<GtkWidget*> found;
  collect(region.gobj(), name_, found);
  if (found.empty()) return nullptr;
  // With place 2 and two controls left, index 1 is taken.
  return Glib::wrap(found[place_ < found.size() ? place_ : found.size() - 1]);
}

bool FocusMark::restore(Gtk::Widget& region) const {
  Gtk::Widget* control = find(region);
  if (control == nullptr) return false;
  control->grab_focus();
  return control->has_focus();
}

}  // namespace mensalo
