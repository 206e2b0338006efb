#pragma once

#include <atk/atk.h>

#include <functional>
#include <string>

namespace Gtk {
class Label;
class Widget;
}  // namespace Gtk

// What assistive technology (a screen reader, through ATK) learns of the program's widgets: names,
// roles, the label that names a control, and the layers (dialogs, an open drawer) that hide what
// lies behind them.
namespace mensalo::a11y {

void setName(Gtk::Widget& widget, const std::string& name);
void setRole(Gtk::Widget& widget, AtkRole role);
// The visible label names the control: the two are linked (label-for, labelled-by) and the
// control is named by the label's text.
void labelControl(Gtk::Label& label, Gtk::Widget& control);

// Widget classes with an accessible of the program's own; each is called from the class
// initialisation of a widget type (gtk_widget_class_set_accessible_type).
// An overlay whose accessible children are, while one of its modal layers is shown, that layer
// alone (the top one when there are several): what lies behind a dialog is hidden.
void useLayeredOverlayAccessible(void* widgetClass);
// A modal layer (role dialog, state modal, named by the title label inside it).
void useDialogLayerAccessible(void* widgetClass);
// A container that acts as one button (a tappable card): role push button with a "click" action.
void useButtonLikeAccessible(void* widgetClass);
// A button that can be the current entry of its group (the drawer's destinations).
void useSelectableButtonAccessible(void* widgetClass);

// Marks a child of a layered overlay as a modal layer; shown, it hides its siblings from
// assistive technology. Call childrenChanged on the overlay when a layer opens or closes.
void markModalLayer(Gtk::Widget& layer);
void childrenChanged(Gtk::Widget& container);
// The label whose text names the dialog layer around it.
void markDialogTitle(Gtk::Label& label);
// What the "click" action of a button-like container runs.
void setActivate(Gtk::Widget& widget, std::function<void()> activate);
// Whether a selectable button is the current entry of its group, or a tappable card the chosen
// option of its list.
void setSelected(Gtk::Widget& widget, bool selected);

// A control's accessible texts, kept until assistive technology asks for its accessible object: a
// page holds dozens of cards and steppers, making the objects of all their parts costs a good part
// of building them, and a screen reader may never ask.
class LazyText {
 public:
  // Sets the texts, on the accessible object too once it exists.
  void set(Gtk::Widget& widget, const std::string& name, const std::string& description = {});
  // From the control's get_accessible: gives the object the texts, and the role unless
  // ATK_ROLE_INVALID, the first time (null: nothing).
  void give(AtkObject* accessible, AtkRole role = ATK_ROLE_INVALID);
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string description_;
  bool made_ = false;
};

}  // namespace mensalo::a11y
