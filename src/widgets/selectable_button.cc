/*
 * Gives a button its accessible through a GTK class-init hook, so that the constructor and
 * setCurrent can both pass the current state to a11y::setSelected.
 */
#include "src/widgets/selectable_button.h"

#include "src/widgets/accessibility.h"

namespace mensalo {
namespace {
void selectableClassInit(void* widgetClass, void*) {
  a11y::useSelectableButtonAccessible(widgetClass);
}
}  // namespace

SelectableButton::SelectableButton(bool current)
    : Glib::ObjectBase("MensaloSelectableButton"), Glib::ExtraClassInit(&selectableClassInit) {
  setCurrent(current);
}

void SelectableButton::setCurrent(bool current) {
  a11y::setSelected(*this, current);
}

}  // namespace mensalo
