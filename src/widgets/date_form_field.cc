/*
 * Shows a date as text in a read-only entry and lets the user change it through the date picker. A
 * click or a key leads to openPicker, whose result arrives later, replaces current_ and is then
 * reported to onDateSelected. The entry's text is written from current_ by updateText, so a change
 * of current_ has to be followed by that call.
 */
#include "src/widgets/date_form_field.h"
#include "src/extensions/icon_glyphs.h"

#include <atk/atk.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/date_format.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/date_picker_dialog.h"
#include "src/widgets/field_entry.h"
#include "src/widgets/form_text_field.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {}  // namespace

DateFormField::Date DateFormField::today() {
  // The day depends on the zone: at 23:30 UTC on 31 December it is already 1 January in Berlin.
  TZDateTime now = TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), berlinZone());
  return now.calendarDate();
}

// current_ is read from options_, which works because options_ is declared first. The parameter
// has been moved from by then, so the body uses options_.
DateFormField::DateFormField(const std::string& name, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      options_(std::move(options)),
      current_(options_.initialDate) {
  set_name(name + "_field");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  caption_ = makeFieldCaption(name + "_label");
  caption_->set_markup(requiredLabelMarkup(options_.label, options_.required, requiredMarkColor()));
  pack_start(*caption_, false, false);

  entry_ = Gtk::make_managed<FieldEntry>();
  entry_->set_name(name);
  entry_->set_editable(false);
  entry_->set_hexpand(true);
  a11y::setRequired(*entry_, options_.required);
  setWidgetCss(*entry_, "padding-right:48px;");
  // The last argument puts the handler before the entry's own, and returning false lets the entry
  // handle the release as well.
  entry_->signal_button_release_event().connect(
      [this](GdkEventButton* event) {
        if (event->button == 1) openPicker();
        return false;
      },
      false);
  entry_->signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter ||
            event->keyval == GDK_KEY_space) {
          openPicker();
          return true;
        }
        // The field shows the day in words and takes no typing itself: a day typed into it goes
        // on in the picker's input, in the language's short form.
        const gunichar typed = gdk_keyval_to_unicode(event->keyval);
        // Tab and the arrows yield no visible character, and Ctrl or Alt marks a shortcut; these
        // pass on, so focus movement and shortcuts keep working.
        if (typed != 0 && g_unichar_isgraph(typed) &&
            (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0) {
          // GLib writes up to six bytes and no terminator; the zeroed seventh byte ends the
          // string.
          char text[7] = {};
          g_unichar_to_utf8(typed, text);
          openPicker(text);
          return true;
        }
        return false;
      },
      false);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(entry_->gobj()))) {
    atk_object_set_name(accessible, options_.label.c_str());
  }
  auto* overlay = Gtk::make_managed<Gtk::Overlay>();
  overlay->add(*entry_);
  auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kCalendarToday, 24);
  icon->set_name(name + "_icon");
  icon->setColor(toRgba(scheme.primary));
  icon->set_halign(Gtk::ALIGN_END);
  icon->set_valign(Gtk::ALIGN_CENTER);
  icon->property_margin_end() = 12;
  overlay->add_overlay(*icon);
  // Clicks on the icon reach the field.
  overlay->set_overlay_pass_through(*icon, true);
  pack_start(*overlay, false, false);

  // The error label is added after show_all, which therefore cannot reveal it; errorText relies on
  // its visibility.
  show_all();
  error_ = makeFieldMessage(name + "_error");
  pack_start(*error_, false, false);
  updateText();
}

DateFormField::~DateFormField() {
  *alive_ = false;
}

void DateFormField::setInitialDate(const std::optional<Date>& date) {
  // Compared with the last initial date, not with the current one: passing the same initial date
  // again keeps a day the user has picked since.
  if (date == options_.initialDate) return;
  options_.initialDate = date;
  current_ = date;
  updateText();
}

void DateFormField::updateText() {
  std::string language = options_.languageCode ? options_.languageCode() : std::string("de");
  entry_->set_text(current_ ? formatDateSkeleton(*current_, "yMMMMd", language) : "");
}

std::string DateFormField::text() const {
  return entry_->get_text();
}

bool DateFormField::validate() {
  std::optional<std::string> message =
      options_.validator ? options_.validator(current_) : std::nullopt;
  showFieldMessage(*error_, entry_, message);
  return !message;
}

std::string DateFormField::errorText() const {
  return error_->get_visible() ? std::string(error_->get_text()) : std::string();
}

void DateFormField::openPicker(const std::string& typed) {
  // One picker at a time: a click that opens it also releases over the field.
  if (picking_) return;
  picking_ = true;
  DatePickerRequest request;
  // The date may lie outside the bounds here; the dialog clamps it when it selects its first day.
  request.initialDate = current_.value_or(today());
  request.firstDate = options_.firstDate.value_or(defaultFirstDate());
  request.lastDate = options_.lastDate.value_or(today());
  request.languageCode = options_.languageCode ? options_.languageCode() : std::string("de");
  request.title = options_.label;
  request.typed = typed;
  // The callback holds only a weak reference: once the field is destroyed alive_ is released,
  // expired() is true, and the callback returns before it touches this.
  std::weak_ptr<bool> alive = alive_;
  pickDate(*this, std::move(request)).then([this, alive](const Future<std::optional<Date>>& done) {
    if (alive.expired()) return;
    // Cleared before the result is looked at, so that a cancelled or failed pick also lets the
    // picker open again.
    picking_ = false;
    if (!done.hasValue() || !done.value()) return;
    current_ = *done.value();
    updateText();
    // As an edited text field: a chosen date drops the old message until the form checks again.
    if (error_->get_visible()) showFieldMessage(*error_, entry_, std::nullopt);
    // Called last, so that the handler finds the new date, its text and the cleared message in
    // place.
    if (options_.onDateSelected) options_.onDateSelected(*current_);
  });
}

}  // namespace mensalo
