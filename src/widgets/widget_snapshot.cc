#include "src/widgets/widget_snapshot.h"

#include <gtk/gtk.h>
#include <gtkmm/widget.h>

namespace mensalo {

void drawWidgetNow(Gtk::Widget& widget, const Cairo::RefPtr<Cairo::Context>& cr) {
  GtkWidget* w = widget.gobj();
  GtkWidget* top = gtk_widget_get_toplevel(w);
  if (GTK_IS_WINDOW(top)) gtk_container_check_resize(GTK_CONTAINER(top));
  // Its sizes are asked first: GTK lays out only what has told its size.
  GtkRequisition minimum, natural;
  gtk_widget_get_preferred_size(w, &minimum, &natural);
  GtkAllocation place;
  gtk_widget_get_allocation(w, &place);
  gtk_widget_size_allocate_with_baseline(w, &place, gtk_widget_get_allocated_baseline(w));
  gtk_widget_draw(w, cr->cobj());
}

}  // namespace mensalo
