/*
 * Defines four ATK accessible types on top of GTK's own and the functions that attach them to
 * widget classes and feed them. The two sides meet in GObject data on the widget: markModalLayer,
 * markDialogTitle, setActivate and setSelected write it, and the accessibles read it anew at each
 * query, so they keep no copy that could go stale. A use... function belongs in the class
 * initialisation of a widget type, before accessibles of that type exist. LazyText stands apart
 * and delays names and descriptions until an accessible object is asked for.
 */
#include "src/widgets/accessibility.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <vector>

namespace mensalo::a11y {
namespace {

// Keys of the data stored on widgets. For the layer, title and selected keys only null or not null
// counts; the activate key holds a pointer to a std::function that the widget owns.
constexpr const char* kModalLayerKey = "mensalo-a11y-modal-layer";
constexpr const char* kDialogTitleKey = "mensalo-a11y-dialog-title";
constexpr const char* kActivateKey = "mensalo-a11y-activate";
constexpr const char* kSelectedKey = "mensalo-a11y-selected";

// Null once the widget is destroyed: a client's reference can keep the accessible alive longer
// than its widget, so callers have to cope with null.
GtkWidget* widgetOf(AtkObject* object) {
  return gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
}

// Null and widgets that are not containers give an empty list. The returned pointers are borrowed,
// without a reference of their own.
std::vector<GtkWidget*> childrenOf(GtkWidget* widget) {
  std::vector<GtkWidget*> children;
  if (widget == nullptr || !GTK_IS_CONTAINER(widget)) return children;
  GList* list = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = list; l != nullptr; l = l->next)
    children.push_back(GTK_WIDGET(l->data));
  // The list belongs to the caller but its elements do not, so only the list is freed.
  g_list_free(list);
  return children;
}

// The children assistive technology sees: the top shown modal layer alone, else all.
std::vector<GtkWidget*> exposedChildren(GtkWidget* widget) {
  std::vector<GtkWidget*> children = childrenOf(widget);
  GtkWidget* modal = nullptr;
  for (GtkWidget* child : children) {
    // There is no break, so the last match wins: with two layers shown, the later child is the one
    // kept, as an overlay draws later children above earlier ones.
    if (g_object_get_data(G_OBJECT(child), kModalLayerKey) != nullptr &&
        gtk_widget_get_visible(child)) {
      modal = child;
    }
  }
  if (modal != nullptr) return {modal};
  return children;
}

// Walks up from widget and stops before top, so the visibility of top itself does not count. A
// dialog layer that is still hidden can therefore already find its title.
bool shownBelow(GtkWidget* widget, GtkWidget* top) {
  for (GtkWidget* w = widget; w != nullptr && w != top; w = gtk_widget_get_parent(w)) {
    if (!gtk_widget_get_visible(w)) return false;
  }
  return true;
}

// Depth-first search in child order, where the first marked and shown label wins. The root stays
// the same through the recursion because shownBelow needs it as the end of its walk.
GtkWidget* findTitle(GtkWidget* root, GtkWidget* widget) {
  if (GTK_IS_LABEL(widget) && g_object_get_data(G_OBJECT(widget), kDialogTitleKey) != nullptr &&
      shownBelow(widget, root)) {
    return widget;
  }
  for (GtkWidget* child : childrenOf(widget)) {
    if (GtkWidget* found = findTitle(root, child)) return found;
  }
  return nullptr;
}

// Appends the label texts in child order with one space between them: labels "Open", "" and "Map"
// give "Open Map". A hidden widget drops out with everything inside it.
void collectTexts(GtkWidget* widget, std::string& out) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    const char* text = gtk_label_get_text(GTK_LABEL(widget));
    if (text != nullptr && *text != '\0') {
      if (!out.empty()) out += ' ';
      out += text;
    }
    return;
  }
  for (GtkWidget* child : childrenOf(widget))
    collectTexts(child, out);
}

// --- The layered overlay: children filtered to the top modal layer. ---

struct LayeredOverlayAccessible {
  // GObject requires the parent struct as the first member, since a pointer to the instance is
  // also used as a pointer to its parent type.
  GtkContainerAccessible parent;
};
struct LayeredOverlayAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

// The macro generates the get_type function and the parent_class pointer, and ties in the
// class_init and init functions below by their names.
G_DEFINE_TYPE(LayeredOverlayAccessible, layered_overlay_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE)

gint layeredNChildren(AtkObject* object) {
  // Counts through the same filter as layeredRefChild; otherwise clients would ask for indexes
  // that do not match the children they can get.
  return static_cast<gint>(exposedChildren(widgetOf(object)).size());
}

AtkObject* layeredRefChild(AtkObject* object, gint index) {
  std::vector<GtkWidget*> children = exposedChildren(widgetOf(object));
  if (index < 0 || index >= static_cast<gint>(children.size())) return nullptr;
  AtkObject* child = gtk_widget_get_accessible(children[static_cast<std::size_t>(index)]);
  // ATK expects ref_child to return a reference the caller releases, while
  // gtk_widget_get_accessible only lends its object, so one is added here.
  return child != nullptr ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

void layered_overlay_accessible_class_init(LayeredOverlayAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = layeredNChildren;
  atk->ref_child = layeredRefChild;
}

void layered_overlay_accessible_init(LayeredOverlayAccessible*) {}

// --- The dialog layer: role dialog, modal, named by its title. ---

struct DialogLayerAccessible {
  GtkContainerAccessible parent;
};
struct DialogLayerAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

G_DEFINE_TYPE(DialogLayerAccessible, dialog_layer_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE)

void dialogInitialize(AtkObject* object, gpointer data) {
  // The parent goes first because its initialisation may set a role of its own, which the next
  // line then replaces.
  ATK_OBJECT_CLASS(dialog_layer_accessible_parent_class)->initialize(object, data);
  object->role = ATK_ROLE_DIALOG;
}

AtkStateSet* dialogRefStateSet(AtkObject* object) {
  AtkStateSet* states =
      ATK_OBJECT_CLASS(dialog_layer_accessible_parent_class)->ref_state_set(object);
  // The set comes from the parent and is passed on to the caller with its reference. After the
  // widget is destroyed the state is left out.
  if (widgetOf(object) != nullptr) atk_state_set_add_state(states, ATK_STATE_MODAL);
  return states;
}

const gchar* dialogGetName(AtkObject* object) {
  // A name set explicitly wins over the title. Otherwise the title is looked up at each call, and
  // the returned text belongs to the label, so it holds only until that label changes.
  if (object->name != nullptr) return object->name;
  GtkWidget* widget = widgetOf(object);
  if (widget == nullptr) return nullptr;
  GtkWidget* title = findTitle(widget, widget);
  return title != nullptr ? gtk_label_get_text(GTK_LABEL(title)) : nullptr;
}

AtkRelationSet* dialogRefRelationSet(AtkObject* object) {
  AtkRelationSet* relations =
      ATK_OBJECT_CLASS(dialog_layer_accessible_parent_class)->ref_relation_set(object);
  GtkWidget* widget = widgetOf(object);
  if (widget == nullptr) return relations;
  // The parent may return the same set as last time, so an earlier relation is taken out first.
  // Without that, a former title could remain a target beside the present one.
  if (AtkRelation* old = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABELLED_BY))
    atk_relation_set_remove(relations, old);
  if (GtkWidget* title = findTitle(widget, widget)) {
    atk_relation_set_add_relation_by_type(relations, ATK_RELATION_LABELLED_BY,
                                          gtk_widget_get_accessible(title));
  }
  return relations;
}

void dialog_layer_accessible_class_init(DialogLayerAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = dialogInitialize;
  atk->ref_state_set = dialogRefStateSet;
  atk->get_name = dialogGetName;
  atk->ref_relation_set = dialogRefRelationSet;
}

void dialog_layer_accessible_init(DialogLayerAccessible*) {}

// --- A container acting as a button: role push button, one "click" action. ---

struct ButtonLikeAccessible {
  GtkContainerAccessible parent;
};
struct ButtonLikeAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

// Declared ahead because the type macro below already refers to it.
void buttonLikeActionInit(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(ButtonLikeAccessible, button_like_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, buttonLikeActionInit))

void buttonLikeInitialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(button_like_accessible_parent_class)->initialize(object, data);
  object->role = ATK_ROLE_PUSH_BUTTON;
}

const gchar* buttonLikeGetName(AtkObject* object) {
  if (object->name != nullptr) return object->name;
  GtkWidget* widget = widgetOf(object);
  if (widget == nullptr) return nullptr;
  // Without a name of its own the button is named by the texts it shows.
  std::string texts;
  collectTexts(widget, texts);
  // The caller gets a pointer it does not free, so the text has to outlive this function. Storing
  // it on the accessible keeps it until the next query replaces it, and g_free then releases the
  // old one.
  g_object_set_data_full(G_OBJECT(object), "mensalo-a11y-shown-name", g_strdup(texts.c_str()),
                         g_free);
  return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), "mensalo-a11y-shown-name"));
}

// Null stands for both a missing widget and a widget without a callback. The function stays owned
// by the widget data.
std::function<void()>* activateOf(GtkWidget* widget) {
  return widget != nullptr ? static_cast<std::function<void()>*>(
                                 g_object_get_data(G_OBJECT(widget), kActivateKey))
                           : nullptr;
}

gint buttonLikeNActions(AtkAction* action) {
  GtkWidget* widget = widgetOf(ATK_OBJECT(action));
  return activateOf(widget) != nullptr ? 1 : 0;
}

gboolean buttonLikeDoAction(AtkAction* action, gint index) {
  GtkWidget* widget = widgetOf(ATK_OBJECT(action));
  // Only action 0 exists, and gtk_widget_is_sensitive also takes the parents into account, so a
  // button inside a disabled container refuses too.
  if (index != 0 || activateOf(widget) == nullptr || !gtk_widget_is_sensitive(widget)) return FALSE;
  // Run from the main loop, as a click would, not inside the caller's request.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        // The idle source holds a reference to the widget, released through g_object_unref, so
        // this pointer is valid even if the widget was removed from its window meanwhile.
        auto* target = static_cast<GtkWidget*>(data);
        // Looked up again rather than captured, since setActivate may have cleared or replaced the
        // callback after the request was queued.
        if (std::function<void()>* activate = activateOf(target)) {
          // Runs a copy because the callback may itself call setActivate, which would delete the
          // stored function while it is running.
          std::function<void()> copy = *activate;
          if (copy) copy();
        }
        return G_SOURCE_REMOVE;
      },
      g_object_ref(widget), g_object_unref);
  // TRUE means the click is queued; the callback has not run yet.
  return TRUE;
}

const gchar* buttonLikeActionName(AtkAction*, gint index) {
  return index == 0 ? "click" : nullptr;
}

void buttonLikeActionInit(AtkActionIface* iface) {
  iface->get_n_actions = buttonLikeNActions;
  iface->do_action = buttonLikeDoAction;
  iface->get_name = buttonLikeActionName;
}

// A card that is the chosen one of its list (setSelected) says so.
AtkStateSet* buttonLikeRefStateSet(AtkObject* object) {
  AtkStateSet* states =
      ATK_OBJECT_CLASS(button_like_accessible_parent_class)->ref_state_set(object);
  GtkWidget* widget = widgetOf(object);
  if (widget != nullptr && g_object_get_data(G_OBJECT(widget), kSelectedKey) != nullptr)
    atk_state_set_add_state(states, ATK_STATE_SELECTED);
  return states;
}

void button_like_accessible_class_init(ButtonLikeAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = buttonLikeInitialize;
  atk->get_name = buttonLikeGetName;
  atk->ref_state_set = buttonLikeRefStateSet;
}

void button_like_accessible_init(ButtonLikeAccessible*) {}

// --- A button that may be its group's current entry. ---

struct SelectableButtonAccessible {
  // The parent struct has to match the parent type given to G_DEFINE_TYPE, here the button
  // accessible, which brings the button's own role and action.
  GtkButtonAccessible parent;
};
struct SelectableButtonAccessibleClass {
  GtkButtonAccessibleClass parent_class;
};

G_DEFINE_TYPE(SelectableButtonAccessible, selectable_button_accessible, GTK_TYPE_BUTTON_ACCESSIBLE)

AtkStateSet* selectableRefStateSet(AtkObject* object) {
  AtkStateSet* states =
      ATK_OBJECT_CLASS(selectable_button_accessible_parent_class)->ref_state_set(object);
  GtkWidget* widget = widgetOf(object);
  if (widget == nullptr) return states;
  // Selectable is reported for each live widget of this type, selected only for the one marked by
  // setSelected.
  atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
  if (g_object_get_data(G_OBJECT(widget), kSelectedKey) != nullptr)
    atk_state_set_add_state(states, ATK_STATE_SELECTED);
  return states;
}

void selectable_button_accessible_class_init(SelectableButtonAccessibleClass* klass) {
  ATK_OBJECT_CLASS(klass)->ref_state_set = selectableRefStateSet;
}

void selectable_button_accessible_init(SelectableButtonAccessible*) {}

}  // namespace

// Asking GTK for the accessible creates it if there is none yet, which is the cost LazyText puts
// off.
void setName(Gtk::Widget& widget, const std::string& name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj()))
    atk_object_set_name(accessible, name.c_str());
}

void LazyText::set(Gtk::Widget& widget, const std::string& name, const std::string& description) {
  // The comparisons must come before the members are overwritten.
  const bool nameChanged = name != name_;
  const bool descriptionChanged = description != description_;
  name_ = name;
  description_ = description;
  // Until give has run, storing the texts is enough, and no accessible is created here. Afterwards
  // only a changed text is sent on: the same name with a new description sets just the
  // description.
  if (!made_ || (!nameChanged && !descriptionChanged)) return;
  AtkObject* accessible = gtk_widget_get_accessible(widget.gobj());
  if (nameChanged) atk_object_set_name(accessible, name_.c_str());
  if (descriptionChanged) atk_object_set_description(accessible, description_.c_str());
}

void LazyText::give(AtkObject* accessible, AtkRole role) {
  if (made_ || accessible == nullptr) return;
  // Set before the texts are, so a call that arrives while they are being applied returns at once.
  made_ = true;
  if (role != ATK_ROLE_INVALID) atk_object_set_role(accessible, role);
  atk_object_set_name(accessible, name_.c_str());
  if (!description_.empty()) atk_object_set_description(accessible, description_.c_str());
}

void setRole(Gtk::Widget& widget, AtkRole role) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj()))
    atk_object_set_role(accessible, role);
}

void labelControl(Gtk::Label& label, Gtk::Widget& control) {
  label.set_mnemonic_widget(control);
  // The text is copied now; a later change of the label does not rename the control.
  setName(control, label.get_text());
}

// Expects a pointer to a GtkWidgetClass. GTK requires the accessible type to derive from the one
// the parent widget class uses, so this suits container classes.
void useLayeredOverlayAccessible(void* widgetClass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widgetClass),
                                       layered_overlay_accessible_get_type());
}

void useDialogLayerAccessible(void* widgetClass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widgetClass),
                                       dialog_layer_accessible_get_type());
}

void useButtonLikeAccessible(void* widgetClass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widgetClass),
                                       button_like_accessible_get_type());
}

// For classes derived from GtkButton, as the accessible type builds on the button accessible.
void useSelectableButtonAccessible(void* widgetClass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(widgetClass),
                                       selectable_button_accessible_get_type());
}

void markModalLayer(Gtk::Widget& layer) {
  g_object_set_data(G_OBJECT(layer.gobj()), kModalLayerKey, GINT_TO_POINTER(1));
}

void childrenChanged(Gtk::Widget& container) {
  if (AtkObject* accessible = gtk_widget_get_accessible(container.gobj())) {
    // Assistive technology reads the children anew.
    g_signal_emit_by_name(accessible, "children-changed::add", 0, nullptr);
    // The name may be derived from the children, as with a dialog's title, so listeners are told
    // to read it again too.
    g_object_notify(G_OBJECT(accessible), "accessible-name");
  }
}

void markDialogTitle(Gtk::Label& label) {
  g_object_set_data(G_OBJECT(label.gobj()), kDialogTitleKey, GINT_TO_POINTER(1));
}

void setActivate(Gtk::Widget& widget, std::function<void()> activate) {
  if (!activate) {
    // Storing null removes the entry and deletes the old function, after which the widget reports
    // no action.
    g_object_set_data(G_OBJECT(widget.gobj()), kActivateKey, nullptr);
    return;
  }
  // The widget owns this heap copy; the deleter runs when another callback replaces it or the
  // widget is finalised.
  g_object_set_data_full(G_OBJECT(widget.gobj()), kActivateKey,
                         new std::function<void()>(std::move(activate)),
                         [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void setSelected(Gtk::Widget& widget, bool selected) {
  // Stored before the notification, so a client that reads the states in response sees the new
  // value.
  g_object_set_data(G_OBJECT(widget.gobj()), kSelectedKey, selected ? GINT_TO_POINTER(1) : nullptr);
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj()))
    atk_object_notify_state_change(accessible, ATK_STATE_SELECTED, selected);
}

}  // namespace mensalo::a11y
