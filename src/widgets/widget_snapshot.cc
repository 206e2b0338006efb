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
  // The allocation GTK keeps lies inside the widget's margins, which allocating takes off once
  // more (the baseline its top one): they are given back, or a dialog with margins shrank by them.
  GtkAllocation place;
  gtk_widget_get_allocation(w, &place);
  const bool rtl = gtk_widget_get_direction(w) == GTK_TEXT_DIR_RTL;
  const int left = rtl ? gtk_widget_get_margin_end(w) : gtk_widget_get_margin_start(w);
  const int right = rtl ? gtk_widget_get_margin_start(w) : gtk_widget_get_margin_end(w);
  const int above = gtk_widget_get_margin_top(w), below = gtk_widget_get_margin_bottom(w);
  place.x -= left;
  place.y -= above;
  place.width += left + right;
  place.height += above + below;
  int baseline = gtk_widget_get_allocated_baseline(w);
  if (baseline != -1) baseline += above;
  gtk_widget_size_allocate_with_baseline(w, &place, baseline);
  gtk_widget_draw(w, cr->cobj());
}

}  // namespace mensalo
