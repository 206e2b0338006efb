/*
 * Provides the widgets the login dialog is assembled from: a checked text field, a button, a text
 * line and a search by widget name. The field writes each edit straight into a string owned by its
 * creator, so it can be thrown away and rebuilt without losing input. Its check runs only when
 * validate() is called, and the result goes to an error line that is hidden at first. New widgets
 * are managed, so the container they are added to takes care of their lifetime.
 */
#include "src/screens/login/login_dialog_parts.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <vector>

#include "mensalo/ui/icon_glyph.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/field_entry.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/form_text_field.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

// The string behind text must outlive the field, which keeps a reference to it. Widget names
// derive from name: "login_dialog_password" is the entry itself, with "_field", "_label" and
// "_error" appended for the box, caption and error line.
LoginDialogField::LoginDialogField(const std::string& name, const std::string& label,
                                   std::string& text, Check check)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), text_(text), check_(std::move(check)) {
  set_name(name + "_field");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_name(name + "_label");
  caption->set_xalign(0);
  caption->get_style_context()->add_class("text-bodySmall");
  setWidgetCss(*caption, "color:" + scheme.onSurfaceVariant.toCss() + ";");
  pack_start(*caption, false, false);

  entry_ = Gtk::make_managed<FieldEntry>();
  entry_->set_name(name);
  entry_->set_text(text_);
  entry_->set_hexpand(true);
  // Connected after the initial set_text(), so filling the field does not write back to the string
  // it was just read from.
  entry_->signal_changed().connect([this]() { text_ = entry_->get_text(); });
  // The caption above the field is its name; a field with a check must be filled in.
  a11y::labelControl(*caption, *entry_);
  a11y::setRequired(*entry_, static_cast<bool>(check_));
  overlay_ = Gtk::make_managed<Gtk::Overlay>();
  overlay_->add(*entry_);
  // Tab reads the field as it is seen: the text first, then the button at its end.
  focus::readOverlayInOrder(*overlay_, [this]() {
    return std::vector<Gtk::Widget*>{entry_, trailing_};
  });
  pack_start(*overlay_, false, false);

  error_ = Gtk::make_managed<Gtk::Label>();
  error_->set_name(name + "_error");
  error_->set_xalign(0);
  error_->set_line_wrap(true);
  error_->get_style_context()->add_class("text-bodySmall");
  setWidgetCss(*error_, "color:" + scheme.error.toCss() + ";");
  pack_start(*error_, false, false);
  show_all();
  // The order matters: everything is shown once, then the error line is taken out of show_all()
  // and hidden. Otherwise a later show_all() on the field would reveal an empty line.
  error_->set_no_show_all(true);
  error_->hide();
}

void LoginDialogField::setTrailing(Gtk::Widget* widget) {
  trailing_ = widget;
  widget->set_halign(Gtk::ALIGN_END);
  widget->set_valign(Gtk::ALIGN_CENTER);
  widget->property_margin_end() = 6;
  // Over the field it lies in a window of its own size: its focus ring lies inside it.
  widget->get_style_context()->add_class("field-trailing");
  overlay_->add_overlay(*widget);
  widget->show_all();
  // Keeps typed text clear of the trailing widget.
  setWidgetCss(*entry_, "padding-right:48px;");
}

bool LoginDialogField::validate() {
  // A field without a check passes, and passing no message also clears what showMessage() left
  // behind. Success means no message at all; an empty string returned by a check still counts as a
  // failure.
  std::optional<std::string> message = check_ ? check_(text_) : std::nullopt;
  showFieldMessage(*error_, entry_, message);
  return !message;
}

// Changes the display only. The next validate() looks at the text alone, so a message set here
// does not block another submit.
void LoginDialogField::showMessage(const std::string& message) {
  showFieldMessage(*error_, entry_, message);
}

// Judged by visibility, so text remaining in a hidden label is not reported.
std::string LoginDialogField::errorText() const {
  return error_->get_visible() ? std::string(error_->get_text()) : std::string();
}

Gtk::Button* makeLoginDialogButton(const std::string& name, std::optional<char32_t> icon,
                                   const std::string& label, LoginDialogButtonStyle style,
                                   bool upperCase, std::function<void()> onClick) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  // Without an icon the row holds the label alone, and no state handler is needed.
  if (icon) {
    auto* glyph = Gtk::make_managed<ui::IconGlyph>(*icon, 18);
    glyph->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*glyph, false, false);
    // The glyph draws in its own colour: it fades with the label of a disabled button.
    button->signal_state_flags_changed().connect([button, glyph](Gtk::StateFlags) {
      glyph->set_opacity(button->is_sensitive() ? 1.0 : 0.38);
    });
  }
  row->pack_start(*Gtk::make_managed<Gtk::Label>(upperCase ? upperCaseLabel(label) : label), false,
                  false);
  button->add(*row);
  // The looks come from the theme: filled, the one raised secondary style, or text.
  switch (style) {
    // Filled is the look of a button without an extra style class, so nothing is added.
    case LoginDialogButtonStyle::filled:
      break;
    case LoginDialogButtonStyle::raised:
      button->get_style_context()->add_class("raised");
      break;
    case LoginDialogButtonStyle::text:
      button->get_style_context()->add_class("text");
      break;
  }
  // An empty function is left unconnected, since calling it on a click would throw
  // std::bad_function_call.
  if (onClick) button->signal_clicked().connect(std::move(onClick));
  button->show_all();
  return button;
}

Gtk::Label* makeLoginDialogText(const std::string& name, const std::string& text,
                                const char* textStyle, bool errorColor) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Limits the natural width, so a long message wraps instead of asking for the width of its full
  // single line.
  label->set_max_width_chars(50);
  label->get_style_context()->add_class(textStyle);
  // The colour is fixed at creation; after a theme change the label has to be made anew, which the
  // dialog's rebuild does.
  if (errorColor) {
    setWidgetCss(*label, "color:" + WidgetTheme::current().colorScheme.error.toCss() + ";");
  }
  label->show();
  return label;
}

// Searches depth first and returns the first match, so with duplicate names the earlier branch
// wins, even if a later match lies closer to the root. Null means that nothing matched.
Gtk::Widget* findNamedChild(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  auto* container = dynamic_cast<Gtk::Container*>(&root);
  if (container == nullptr) return nullptr;
  for (Gtk::Widget* child : container->get_children()) {
    if (Gtk::Widget* found = findNamedChild(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace mensalo
