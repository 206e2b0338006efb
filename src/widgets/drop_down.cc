/*
 * Shows one chosen text on a button and lets the user pick another from a menu laid in the
 * window's dialog layer. popup() builds the menu from the rows, hands it to the layer and keeps
 * plain pointers to it; a click on an item goes through choose() and then popdown(). Setters from
 * code and choices by the user both end in setActiveRow(), but only choose() signals a change. The
 * pushed menu's future resets the open state however the list was closed.
 */
#include "src/widgets/drop_down.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk-a11y.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <any>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/dialog_host.h"

namespace mensalo {
namespace {

void dropDownClassInit(void* widgetClass, void*) {
  a11y::useFieldAccessible(widgetClass, GTK_TYPE_BUTTON_ACCESSIBLE);
}

// Moves the focus between the menu's items with the arrows, Home and End.
bool moveInMenu(const std::vector<Gtk::Widget*>& items, guint key) {
  // With no item focused, `at` stays -1, so Down goes to the first item and Up to the last. Of
  // three items, Down from 2 wraps to 0 and Up from 0 wraps to 2.
  if (items.empty()) return false;
  int at = -1;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i]->has_focus()) at = static_cast<int>(i);
  }
  const int last = static_cast<int>(items.size()) - 1;
  int next = at;
  switch (key) {
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      next = at < last ? at + 1 : 0;
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      next = at > 0 ? at - 1 : last;
      break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      next = 0;
      break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      next = last;
      break;
    default:
      return false;
  }
  items[static_cast<std::size_t>(next)]->grab_focus();
  return true;
}

}  // namespace

// The type name gives the control a GType of its own, so the class init changes the accessible of
// this type and not that of other buttons.
DropDown::DropDown(const std::string& accessibleName)
    : Glib::ObjectBase("MensaloDropDown"), Glib::ExtraClassInit(&dropDownClassInit) {
  get_style_context()->add_class("drop-down");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  label_ = Gtk::make_managed<Gtk::Label>();
  label_->set_name("drop_down_choice");
  label_->set_xalign(0);
  label_->set_ellipsize(Pango::ELLIPSIZE_END);
  label_->set_hexpand(true);
  row->pack_start(*label_, true, true);
  row->pack_end(*Gtk::make_managed<ui::IconGlyph>(icons::kArrowDropDown, 24), false, false);
  add(*row);
  row->show_all();
  // GLib keeps the address of a weak reference: it must be set up before popup() or popdown() use
  // it, and cleared before the memory goes.
  g_weak_ref_init(&host_, nullptr);
  a11y::setRole(*this, ATK_ROLE_COMBO_BOX);
  a11y::setExpanded(*this, false);
  setAccessibleName(accessibleName);
}

DropDown::~DropDown() {
  *alive_ = false;
  // The list goes with the control.
  popdown();
  // Only after popdown(), which still reads the reference to find the layer.
  g_weak_ref_clear(&host_);
}

void DropDown::setAccessibleName(const std::string& name) {
  accessibleName_ = name;
  a11y::setName(*this, name);
}

void DropDown::append(const std::string& text, const std::string& id) {
  items_.push_back({text, id});
}

void DropDown::removeAll() {
  // Closed before the rows go, because the open items carry row numbers into items_.
  popdown();
  items_.clear();
  active_ = -1;
  showChoice();
}

void DropDown::setActiveRow(int row) {
  // Keeps active_ either -1 or a valid index, which the getters and popup() rely on: with three
  // rows, both 3 and -2 become -1.
  active_ = row >= 0 && static_cast<std::size_t>(row) < items_.size() ? row : -1;
  showChoice();
}

std::string DropDown::activeId() const {
  return active_ >= 0 ? items_[static_cast<std::size_t>(active_)].id : std::string();
}

int DropDown::rowOf(const std::string& id) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // The first match wins when several rows share an id.
    if (items_[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

bool DropDown::setActiveId(const std::string& id) {
  const int row = rowOf(id);
  setActiveRow(row);
  return row >= 0;
}

std::string DropDown::activeText() const {
  return active_ >= 0 ? items_[static_cast<std::size_t>(active_)].text : std::string();
}

void DropDown::showChoice() {
  const std::string text = activeText();
  label_->set_text(text);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj())))
    atk_object_set_description(accessible, text.c_str());
}

void DropDown::choose(int row) {
  // Compared before setActiveRow() overwrites active_; the signal comes after it, so that handlers
  // read the new choice. Picking the chosen row again emits nothing.
  const bool changed = row != active_;
  setActiveRow(row);
  if (changed) changed_.emit();
}

void DropDown::on_clicked() {
  Gtk::Button::on_clicked();
  popup();
}

bool DropDown::on_key_press_event(GdkEventKey* event) {
  const bool down = event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_KP_Down;
  // When the list can't open, the key is reported as unhandled and travels on.
  if (down && (event->state & GDK_MOD1_MASK) != 0) return popup();
  return Gtk::Button::on_key_press_event(event);
}

Gtk::Widget* DropDown::buildMenu() {
  auto* menu = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  menu->set_name("drop_down_menu");
  menu->get_style_context()->add_class("drop-down-menu");
  // Room for its shadow.
  menu->property_margin() = 4;
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  // Long texts wrap instead of scrolling sideways; the list asks for its full height and scrolls
  // only when it gets less.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  scroller->set_vexpand(true);
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  menuItems_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto* item = Gtk::make_managed<Gtk::ToggleButton>();
    item->set_name("drop_down_item");
    item->get_style_context()->add_class("drop-down-item");
    auto* text = Gtk::make_managed<Gtk::Label>(items_[i].text);
    text->set_xalign(0);
    text->set_line_wrap(true);
    item->add(*text);
    // Set before the handler is connected: GTK's toggle button emits clicked when its state is
    // changed from code too.
    item->set_active(static_cast<int>(i) == active_);
    a11y::setRole(*item, ATK_ROLE_RADIO_MENU_ITEM);
    a11y::setName(*item, items_[i].text);
    const int row = static_cast<int>(i);
    item->signal_clicked().connect([this, row, alive = std::weak_ptr<bool>(alive_)]() {
      // popdown() clears menu_ before the layer drops the list, so a click that comes during the
      // closing chooses nothing.
      if (alive.expired() || menu_ == nullptr) return;
      choose(row);
      popdown();
    });
    list->pack_start(*item, false, false);
    menuItems_.push_back(item);
  }
  scroller->add(*list);
  menu->pack_start(*scroller, true, true);
  // Connected ahead of the default handler; a handled key stops here, so that the window does not
  // move the focus a second time.
  menu->signal_key_press_event().connect(
      [this](GdkEventKey* event) { return moveInMenu(menuItems_, event->keyval); }, false);
  return menu;
}

bool DropDown::popup() {
  // An open list counts as success and is not built again; without rows there is nothing to open.
  if (menu_ != nullptr || items_.empty()) return menu_ != nullptr;
  DialogHost* host = DialogHost::of(*this);
  if (host == nullptr) return false;
  // The list opens from the keyboard too: the control keeps the focus it gets back.
  if (!has_focus()) grab_focus();
  auto* menu = static_cast<Gtk::Box*>(buildMenu());
  menu_ = menu;
  g_weak_ref_set(&host_, host->gobj());
  a11y::setExpanded(*this, true);
  // The layer takes ownership of the menu, and menu_ only observes it. The continuation holds a
  // weak reference to alive_, since the layer may outlive the control.
  host->pushMenu(std::unique_ptr<Gtk::Widget>(menu), *this, accessibleName_)
      .then([this, alive = std::weak_ptr<bool>(alive_)](const Future<std::any>&) {
        if (alive.expired()) return;
        menu_ = nullptr;
        menuItems_.clear();
        a11y::setExpanded(*this, false);
      });
  // The chosen item takes the focus, else the first.
  Gtk::Widget* start =
      active_ >= 0 ? menuItems_[static_cast<std::size_t>(active_)] : menuItems_.front();
  start->grab_focus();
  return true;
}

void DropDown::popdown() {
  if (menu_ == nullptr) return;
  // The local copy is what the layer's top is compared with, as menu_ is cleared first to mark the
  // list closed.
  Gtk::Widget* menu = menu_;
  menu_ = nullptr;
  // Yields a strong reference, or null once the layer is gone; it is released below, after the
  // layer was used.
  if (auto* host = static_cast<GtkWidget*>(g_weak_ref_get(&host_))) {
    // Only while it is still open (Escape or a tap beside it may have closed it already).
    auto* layer = dynamic_cast<DialogHost*>(Glib::wrap(host, false));
    if (layer != nullptr && layer->topDialog() == menu) layer->popTop();
    g_object_unref(host);
  }
}

std::vector<Gtk::Widget*> DropDown::menuItems() const {
  return menuItems_;
}

}  // namespace mensalo
