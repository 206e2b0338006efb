#pragma once

#include <glibmm/extraclassinit.h>
#include <gtkmm/button.h>

#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Box;
class Label;
}  // namespace Gtk

namespace mensalo {

// A choice among a list of texts, in the look of the program's fields: it shows the chosen text
// and opens the list as a menu against itself, in the dialog layer (keyboard: Space, Enter or
// Alt+Down opens it; the arrows, Home and End move in it; Enter chooses; Escape closes it without
// a choice). Assistive technology sees a combo box named by its label, its choice as the
// description, expanded while the list is open; the list is a menu of radio items, the chosen
// one checked.
class DropDown : public Glib::ExtraClassInit, public Gtk::Button {
 public:
  explicit DropDown(const std::string& accessibleName = {});
  ~DropDown() override;

  // What the control is named by (a label beside it says the same).
  void setAccessibleName(const std::string& name);
  void append(const std::string& text, const std::string& id = {});
  void removeAll();
  std::size_t size() const { return items_.size(); }
  const std::string& textAt(std::size_t row) const { return items_[row].text; }

  // The chosen row, -1 for none. Setting it signals no change.
  int activeRow() const { return active_; }
  void setActiveRow(int row);
  // The id of the chosen row, empty for none; false (and nothing chosen) for an unknown id.
  std::string activeId() const;
  bool setActiveId(const std::string& id);
  std::string activeText() const;
  // The row of the id, -1 when none has it.
  int rowOf(const std::string& id) const;

  // After the user chose another row.
  sigc::signal<void()>& signalChanged() { return changed_; }

  // Opens the list, as a click does; false without a dialog layer to lay it in.
  bool popup();
  // Closes an open list without a choice.
  void popdown();
  bool isOpen() const { return menu_ != nullptr; }
  // The open list's items, in order (empty while closed).
  std::vector<Gtk::Widget*> menuItems() const;

 protected:
  void on_clicked() override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  struct Item {
    std::string text;
    std::string id;
  };
  void showChoice();
  void choose(int row);
  Gtk::Widget* buildMenu();

  std::vector<Item> items_;
  int active_ = -1;
  std::string accessibleName_;
  Gtk::Label* label_ = nullptr;
  Gtk::Box* menu_ = nullptr;
  // The dialog layer the open list lies in.
  GWeakRef host_;
  std::vector<Gtk::Widget*> menuItems_;
  sigc::signal<void()> changed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
