/*
 * Registers a text view type of its own, whose class init swaps in the field accessible and leaves
 * other text views alone.
 */
#include "src/widgets/field_text_view.h"

#include <gtk/gtk-a11y.h>

#include "src/widgets/accessibility.h"

namespace mensalo {
namespace {

void fieldTextViewClassInit(void* widgetClass, void*) {
  a11y::useFieldAccessible(widgetClass, GTK_TYPE_TEXT_VIEW_ACCESSIBLE);
}

}  // namespace

FieldTextView::FieldTextView()
    : Glib::ObjectBase("MensaloFieldTextView"),
      Glib::ExtraClassInit(&fieldTextViewClassInit),
      Gtk::TextView() {}

}  // namespace mensalo
