/*
 * Builds a labelled text input that edits a string held by reference: a change writes the string,
 * then runs the validator or drops a shown message, then calls the listeners. The constructor
 * makes either an entry or a text view, and input() hides the difference from the code both share.
 * The message line, the error style and the accessibility state change together in
 * showFieldMessage, which validate and clearError both use.
 */
#include "src/widgets/form_text_field.h"

#include <atk/atk.h>
#include <glibmm/markup.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "src/widgets/accessibility.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/field_entry.h"
#include "src/widgets/field_text_view.h"
#include "src/widgets/focus_chain.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

Gtk::Label* smallText(const std::string& name, const std::string& color) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word when it has to, so that one long word can't widen the form.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->get_style_context()->add_class("text-bodySmall");
  setWidgetCss(*label, "color:" + color + ";");
  return label;
}

}  // namespace

Gtk::Label* makeFieldCaption(const std::string& name) {
  auto* caption = Gtk::make_managed<Gtk::Label>();
  caption->set_name(name);
  caption->set_xalign(0);
  caption->set_line_wrap(true);
  caption->get_style_context()->add_class("text-bodySmall");
  setWidgetCss(*caption,
               "color:" + WidgetTheme::current().colorScheme.onSurfaceVariant.toCss() + ";");
  return caption;
}

Gtk::Label* makeFieldMessage(const std::string& name) {
  Gtk::Label* message = smallText(name, WidgetTheme::current().colorScheme.error.toCss());
  // Keeps a show_all on the form from bringing up an empty message line; showFieldMessage alone
  // makes it visible.
  message->set_no_show_all(true);
  message->hide();
  return message;
}

// Whether text holds a value decides, not what it says: an empty string still shows the line and
// marks the input as invalid. A null input limits the work to the message line.
void showFieldMessage(Gtk::Label& message, Gtk::Widget* input,
                      const std::optional<std::string>& text) {
  message.set_text(text.value_or(""));
  message.set_visible(text.has_value());
  if (input == nullptr) return;
  // The message describes the field it stands under.
  AtkObject* field = gtk_widget_get_accessible(input->gobj());
  AtkObject* line = gtk_widget_get_accessible(GTK_WIDGET(message.gobj()));
  if (text) {
    atk_object_add_relationship(field, ATK_RELATION_DESCRIBED_BY, line);
  } else {
    // Taken back with the message, or assistive tools would go on describing the field by a hidden
    // line.
    atk_object_remove_relationship(field, ATK_RELATION_DESCRIBED_BY, line);
  }
  auto style = input->get_style_context();
  if (text) {
    style->add_class("error");
  } else {
    style->remove_class("error");
  }
  a11y::setInvalid(*input, text.has_value());
}

std::string requiredMarkColor() {
  const Theme& theme = WidgetTheme::current();
  return theme.brandColor ? theme.brandColor->secondaryTextColor.toHexRgb()
                          : theme.colorScheme.secondary.toHexRgb();
}

std::string requiredLabelMarkup(const std::string& text, bool required, const std::string& color) {
  // Only the text is escaped, so an ampersand in a label can't break the markup; the colour goes
  // in as it stands and must be valid in an attribute.
  std::string markup = Glib::Markup::escape_text(text);
  if (required) markup += " <span foreground=\"" + color + "\">*</span>";
  return markup;
}

// True for an empty group. Results true, false, true give false, with all three checks called.
bool FormGroup::validate() const {
  bool valid = true;
  for (const auto& field : fields_) {
    // Every field runs, so that each shows its message.
    valid = field() && valid;
  }
  return valid;
}

// The string must outlive the field, since text_ is a reference to it. minLines above 0 chooses
// the text view, and obscured then has no effect on what is shown.
FormTextField::FormTextField(const std::string& name, std::string& text, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4), text_(text), options_(std::move(options)) {
  set_name(name + "_field");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  caption_ = makeFieldCaption(name + "_label");
  pack_start(*caption_, false, false);

  overlay_ = Gtk::make_managed<Gtk::Overlay>();
  if (options_.minLines > 0) {
    textView_ = Gtk::make_managed<FieldTextView>();
    textView_->set_name(name);
    textView_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    // Tab moves the focus on instead of typing a tab character.
    textView_->set_accepts_tab(false);
    textView_->get_buffer()->set_text(text_);
    // Connected after the first set_text: textChanged uses error_, which does not exist until the
    // end of the constructor.
    textView_->get_buffer()->signal_changed().connect(
        [this]() { textChanged(textView_->get_buffer()->get_text()); });
    setWidgetStylesheet(*textView_,
                        "textview, textview text {background-color:transparent;"
                        "color:" +
                            scheme.onSurface.toCss() + ";}");
    // One line of the body text is about 20 pixels; the frame scrolls past the last line.
    auto* frame = Gtk::make_managed<Gtk::ScrolledWindow>();
    frame->set_name(name + "_frame");
    // No sideways scrolling, as the text wraps at the frame's width.
    frame->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    frame->set_propagate_natural_height(true);
    frame->set_min_content_height(options_.minLines * 20);
    // The larger of the two keeps the maximum from falling below the minimum: 3 and 6 lines give
    // 60 to 120 pixels, while 3 and 0 give a fixed 60.
    frame->set_max_content_height(std::max(options_.minLines, options_.maxLines) * 20);
    frame->add(*textView_);
    setWidgetStylesheet(*frame, "scrolledwindow {border:1px solid " + scheme.outline.toCss() +
                                    ";border-radius:4px;padding:8px 12px;}");
    overlay_->add(*frame);
  } else {
    entry_ = Gtk::make_managed<FieldEntry>();
    entry_->set_name(name);
    entry_->set_text(text_);
    entry_->set_hexpand(true);
    entry_->set_visibility(!options_.obscured);
    entry_->signal_changed().connect([this]() { textChanged(entry_->get_text()); });
    overlay_->add(*entry_);
  }
  pack_start(*overlay_, false, false);

  hint_ = smallText(name + "_hint", scheme.onSurfaceVariant.toCss());
  pack_start(*hint_, false, false);
  updateCaption();
  show_all();
  error_ = makeFieldMessage(name + "_error");
  pack_start(*error_, false, false);
  // Set after the field's own show_all, which has to show the hint once; from here on a show_all
  // by the owner can't bring back a hint that is hidden behind a message.
  hint_->set_no_show_all(true);
  if (options_.hint) {
    hint_->set_text(*options_.hint);
  } else {
    hint_->hide();
  }
}

Gtk::Widget& FormTextField::input() {
  if (entry_ != nullptr) return *entry_;
  return *textView_;
}

// The accessible name is the plain label without the asterisk; the required state is told
// separately. It needs the input to exist, so the constructor calls it after the entry or text
// view is made.
void FormTextField::updateCaption() {
  caption_->set_markup(requiredLabelMarkup(options_.label, options_.required, requiredMarkColor()));
  setAccessibleName(input(), options_.label);
  a11y::setRequired(input(), options_.required);
}

// Changes the caption and the accessible state but runs no check, so a message already shown stays
// until the next one.
void FormTextField::setRequired(bool required) {
  if (required == options_.required) return;
  options_.required = required;
  updateCaption();
}

void FormTextField::setObscured(bool obscured) {
  options_.obscured = obscured;
  if (entry_ != nullptr) entry_->set_visibility(!obscured);
}

void FormTextField::setTrailing(Gtk::Widget* widget) {
  // Tab reads the field as it is seen: the text first, then what lies over its end.
  if (trailing_ == nullptr) {
    // Registered on the first call only. The lambda reads trailing_ at each move, so it finds the
    // widget set below, and a later one too.
    focus::readOverlayInOrder(*overlay_, [this]() {
      return std::vector<Gtk::Widget*>{&input(), trailing_};
    });
  }
  trailing_ = widget;
  widget->set_halign(Gtk::ALIGN_END);
  widget->set_valign(Gtk::ALIGN_CENTER);
  widget->property_margin_end() = 6;
  // Over the field it lies in a window of its own size: its focus ring lies inside it.
  widget->get_style_context()->add_class("field-trailing");
  overlay_->add_overlay(*widget);
  widget->show_all();
  // Keeps the typed text clear of the trailing widget.
  if (entry_ != nullptr) setWidgetCss(*entry_, "padding-right:48px;");
}

// The string is written first, so that the validator and the listeners both see the new text.
void FormTextField::textChanged(const std::string& text) {
  text_ = text;
  // An edited field drops its old message until the form checks it again.
  if (options_.validateOnChange) {
    validate();
  } else if (error_->get_visible()) {
    clearError();
  }
  // A copy: a callback may add to the list.
  auto callbacks = onChanged_;
  // A listener added during this loop is first called at the next change.
  for (auto& callback : callbacks)
    callback();
}

// Without a validator the field passes and any shown message goes. The hint and the message take
// turns: a failed check hides the hint, a passed one brings it back if there is one.
bool FormTextField::validate() {
  std::optional<std::string> message =
      options_.validator ? options_.validator(text_) : std::nullopt;
  showFieldMessage(*error_, &input(), message);
  hint_->set_visible(!message && options_.hint.has_value());
  return !message;
}

// Drops the message without running the validator, so the text may still be one that fails the
// next check.
void FormTextField::clearError() {
  showFieldMessage(*error_, &input(), std::nullopt);
  hint_->set_visible(options_.hint.has_value());
}

std::string FormTextField::errorText() const {
  // The label's visibility is the record of the last check's outcome; no separate copy is kept.
  return error_->get_visible() ? std::string(error_->get_text()) : std::string();
}

}  // namespace mensalo
