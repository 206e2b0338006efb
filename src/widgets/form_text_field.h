#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Gtk {
class Entry;
class Label;
class Overlay;
class TextView;
}  // namespace Gtk

namespace mensalo {

// A labelled input of a form: a caption (with the required mark when asked), the input, an
// optional hint and the message of its check. The text lives with the owner, so that it outlives
// the field; the field edits it in place.
class FormTextField : public Gtk::Box {
 public:
  using Validator = std::function<std::optional<std::string>(const std::string&)>;

  struct Options {
    std::string label;
    bool required = false;
    Validator validator;
    // Shown below the input while no message is.
    std::optional<std::string> hint;
    // A text view of this many lines at least and at most (Enter starts a line); 0: an entry.
    int minLines = 0;
    int maxLines = 0;
    // Checks on every change, not only when the form does.
    bool validateOnChange = false;
    bool obscured = false;
  };

  // `name` names the input; the field is `name` + "_field", its parts "_label", "_error".
  FormTextField(const std::string& name, std::string& text, Options options);

  // Runs the check and shows its message; true when there is none.
  bool validate();
  // The message shown now, empty when none.
  std::string errorText() const;
  void clearError();

  void setRequired(bool required);
  void setObscured(bool obscured);
  // Lays a small widget over the entry's trailing end (managed).
  void setTrailing(Gtk::Widget* widget);
  // Called after each change of the text.
  void onChanged(std::function<void()> callback) { onChanged_.push_back(std::move(callback)); }

  // The single-line input; null for a multi-line field.
  Gtk::Entry* entry() { return entry_; }
  Gtk::TextView* textView() { return textView_; }
  // The widget that takes the keyboard focus.
  Gtk::Widget& input();

 private:
  void updateCaption();
  void textChanged(const std::string& text);

  std::string& text_;
  Options options_;
  Gtk::Label* caption_ = nullptr;
  Gtk::Overlay* overlay_ = nullptr;
  Gtk::Widget* trailing_ = nullptr;
  Gtk::Entry* entry_ = nullptr;
  Gtk::TextView* textView_ = nullptr;
  Gtk::Label* hint_ = nullptr;
  Gtk::Label* error_ = nullptr;
  std::vector<std::function<void()>> onChanged_;
};

// The fields of one form, checked together: each shows its own message.
class FormGroup {
 public:
  void add(std::function<bool()> validate) { fields_.push_back(std::move(validate)); }
  bool validate() const;
  void clear() { fields_.clear(); }

 private:
  std::vector<std::function<bool()>> fields_;
};

// The parts every form field shares: its caption above the input, the message of its check
// below it (hidden until there is one), and showing a message (none clears it and the entry's
// error outline).
Gtk::Label* makeFieldCaption(const std::string& name);
Gtk::Label* makeFieldMessage(const std::string& name);
void showFieldMessage(Gtk::Label& message, Gtk::Widget* input,
                      const std::optional<std::string>& text);

// The colour of required marks ("#RRGGBB" for markup): the theme's brand colour, else its
// secondary colour.
std::string requiredMarkColor();
// The caption of a field as markup: the escaped text and, when required, " *" in the colour.
std::string requiredLabelMarkup(const std::string& text, bool required, const std::string& color);

}  // namespace mensalo
