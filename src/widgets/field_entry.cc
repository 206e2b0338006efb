/*
 * Registers an entry type of its own, whose class init swaps in the field accessible and leaves
 * other entries as they are.
 */
#include "src/widgets/field_entry.h"

#include <gtk/gtk-a11y.h>

#include "src/widgets/accessibility.h"

namespace mensalo {
namespace {

void fieldEntryClassInit(void* widgetClass, void*) {
  a11y::useFieldAccessible(widgetClass, GTK_TYPE_ENTRY_ACCESSIBLE);
}

}  // namespace

FieldEntry::FieldEntry()
    : Glib::ObjectBase("MensaloFieldEntry"),
      Glib::ExtraClassInit(&fieldEntryClassInit),
      Gtk::Entry() {}

}  // namespace mensalo
