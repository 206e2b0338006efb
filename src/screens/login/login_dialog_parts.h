#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

namespace Gtk {
class Button;
class Entry;
class Label;
class Overlay;
}  // namespace Gtk

namespace mensalo {

// A labelled text input of the login dialog with the error line its check shows. The text lives
// in the dialog (it outlives every rebuild); the field edits it in place.
class LoginDialogField : public Gtk::Box {
 public:
  using Check = std::function<std::optional<std::string>(const std::string&)>;

  LoginDialogField(const std::string& name, const std::string& label, std::string& text,
                   Check check = {});

  Gtk::Entry& entry() { return *entry_; }
  // Lays a small widget over the entry's trailing end (managed).
  void setTrailing(Gtk::Widget* widget);
  // Runs the check and shows its message under the field; true when there is none.
  bool validate();
  // Shows a message under the field as its check does (a failure the field's own check cannot
  // see); the next check replaces it.
  void showMessage(const std::string& message);
  // The message shown under the field, empty when none.
  std::string errorText() const;

 private:
  std::string& text_;
  Check check_;
  Gtk::Overlay* overlay_ = nullptr;
  Gtk::Entry* entry_ = nullptr;
  Gtk::Widget* trailing_ = nullptr;
  Gtk::Label* error_ = nullptr;
};

// A button with a leading icon-font glyph; the label as given (upper-cased when asked).
enum class LoginDialogButtonStyle { filled, raised, text };
Gtk::Button* makeLoginDialogButton(const std::string& name, std::optional<char32_t> icon,
                                   const std::string& label, LoginDialogButtonStyle style,
                                   bool upperCase, std::function<void()> onClick);

// A wrapping text line in one of the theme's text styles, optionally in the error colour.
Gtk::Label* makeLoginDialogText(const std::string& name, const std::string& text,
                                const char* textStyle, bool errorColor = false);

// Looks for a named widget below root, root included.
Gtk::Widget* findNamedChild(Gtk::Widget& root, const std::string& name);

}  // namespace mensalo
