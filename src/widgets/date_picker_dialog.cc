/*
 * Lets the user take one day, from a month grid or as typed text, and hands it back through a
 * future. The calendar holds the chosen day, and onChanged rewrites the heading, the month, the
 * buttons and usually the input from it. Typed text takes the other way, through onTyped into the
 * calendar, while typing_ and writingInput_ keep the two directions from answering each other.
 * confirm closes with the day unless the typed text stands refused, and pickDate turns the
 * dialog's untyped result into an optional day.
 */
#include "src/widgets/date_picker_dialog.h"
#include "src/extensions/icon_glyphs.h"

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "src/extensions/date_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/date_range_calendar.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/form_text_field.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

date::year_month_day clamped(const date::year_month_day& day, const date::year_month_day& first,
                             const date::year_month_day& last) {
  // std::clamp needs its lower bound not to exceed the upper one. When last lies before first, the
  // upper bound becomes first, and the result is first for any day.
  return std::clamp(day, first, std::max(first, last));
}

}  // namespace

DatePickerDialog::DatePickerDialog(DatePickerRequest request) : request_(std::move(request)) {
  set_name("date_picker_dialog");
  const ToolkitTexts& texts = toolkitTexts(request_.languageCode);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  inner->property_margin() = 24;
  pack_start(*inner, true, true);

  auto* title = Gtk::make_managed<Gtk::Label>(request_.title);
  title->set_name("date_picker_title");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->get_style_context()->add_class("text-labelLarge");
  // The dialog is named by what it asks for (a screen reader says "Geburtsdatum, dialog").
  a11y::markDialogTitle(*title);
  inner->pack_start(*title, false, false);

  heading_ = Gtk::make_managed<Gtk::Label>();
  heading_->set_name("date_picker_heading");
  heading_->set_xalign(0);
  heading_->get_style_context()->add_class("text-headlineSmall");
  inner->pack_start(*heading_, false, false);

  // A day typed in the language's short form, for whom paging years is the long way round.
  auto* inputBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  Gtk::Label* inputCaption = makeFieldCaption("date_picker_input_label");
  inputCaption->set_text(texts.dateInput);
  inputBox->pack_start(*inputCaption, false, false);
  input_ = Gtk::make_managed<Gtk::Entry>();
  input_->set_name("date_picker_input");
  input_->set_placeholder_text(texts.dateHelp);
  input_->set_input_purpose(Gtk::INPUT_PURPOSE_DIGITS);
  a11y::labelControl(*inputCaption, *input_);
  inputBox->pack_start(*input_, false, false);
  inputError_ = makeFieldMessage("date_picker_input_error");
  inputBox->pack_start(*inputError_, false, false);
  inner->pack_start(*inputBox, false, false);

  // Our own grid rather than the toolkit's calendar, which names months and weekdays (and starts
  // the week) in the process locale, not in the language of the texts around it.
  auto* paging = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  previousYear_ = calendarPagingButton(icons::kKeyboardDoubleArrowLeft, "date_picker_previous_year",
                                       texts.previousYear);
  previousMonth_ =
      calendarPagingButton(icons::kChevronLeft, "date_picker_previous_month", texts.previousMonth);
  nextMonth_ =
      calendarPagingButton(icons::kChevronRight, "date_picker_next_month", texts.nextMonth);
  nextYear_ = calendarPagingButton(icons::kKeyboardDoubleArrowRight, "date_picker_next_year",
                                   texts.nextYear);
  month_ = Gtk::make_managed<Gtk::Label>();
  month_->set_name("date_picker_month");
  month_->get_style_context()->add_class("text-titleSmall");
  paging->pack_start(*previousYear_, false, false);
  paging->pack_start(*previousMonth_, false, false);
  paging->pack_start(*month_, true, true);
  paging->pack_start(*nextMonth_, false, false);
  paging->pack_start(*nextYear_, false, false);
  inner->pack_start(*paging, false, false);

  calendar_ = Gtk::make_managed<DateRangeCalendar>(request_.firstDate, request_.lastDate,
                                                   request_.languageCode, true);
  calendar_->set_name("date_picker_calendar");
  calendar_->set_halign(Gtk::ALIGN_CENTER);
  inner->pack_start(*calendar_, false, false);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  buttons->set_halign(Gtk::ALIGN_END);
  auto* cancel = Gtk::make_managed<Gtk::Button>(request_.cancelLabel);
  cancel->set_name("date_picker_cancel");
  cancel->get_style_context()->add_class("text");
  cancel->signal_clicked().connect([this]() { DialogHost::of(*this)->pop(this); });
  buttons->pack_start(*cancel, false, false);
  ok_ = static_cast<Gtk::Button*>(makeFilledIconButton(icons::kCheck, request_.okLabel));
  ok_->set_name("date_picker_ok");
  ok_->signal_clicked().connect([this]() { confirm(); });
  buttons->pack_start(*ok_, false, false);
  inner->pack_start(*buttons, false, false);

  // A step may overshoot, because showMonth clamps it: with June 2023 as the first month, a year
  // back from March 2024 lands on June 2023. That is why the year buttons need no test of their
  // own in onChanged.
  auto page = [this](date::months by) { calendar_->showMonth(calendar_->shownMonth() + by); };
  previousYear_->signal_clicked().connect([page]() { page(date::months(-12)); });
  previousMonth_->signal_clicked().connect([page]() { page(date::months(-1)); });
  nextMonth_->signal_clicked().connect([page]() { page(date::months(1)); });
  nextYear_->signal_clicked().connect([page]() { page(date::months(12)); });
  calendar_->signalChanged().connect([this]() { onChanged(); });
  input_->signal_changed().connect([this]() { onTyped(); });
  input_->signal_activate().connect([this]() { confirm(); });
  // Leaving the input counts as the end of typing, so a refusal that was held back until now is
  // shown. Returning false lets the entry handle the focus change too.
  input_->signal_focus_out_event().connect([this](GdkEventFocus*) {
    if (inputRefusal_) showFieldMessage(*inputError_, input_, inputRefusal_);
    return false;
  });
  // Has to follow the building of the widgets and the connections above, since onChanged writes to
  // the heading, the input, the month and the buttons.
  select(request_.initialDate);
  show_all();
  // Comes after select, which has written the initial day into the input. This text replaces it
  // and runs onTyped, so the calendar keeps the initial day until the text names another that may
  // be taken.
  if (!request_.typed.empty()) input_->set_text(request_.typed);
  // The grid takes the keyboard first, on the chosen day; a day begun in the field goes on in
  // the input.
  signal_map().connect([this]() {
    if (request_.typed.empty()) {
      calendar_->grab_focus();
    } else {
      // Selected text would be replaced by the next key. The focus is therefore taken without
      // selecting, and position -1 puts the cursor behind the last character.
      input_->grab_focus_without_selecting();
      input_->set_position(-1);
    }
  });
}

date::year_month_day DatePickerDialog::selectedDate() const {
  return calendar_->start().value_or(
      clamped(request_.initialDate, request_.firstDate, request_.lastDate));
}

date::year_month DatePickerDialog::shownMonth() const {
  return calendar_->shownMonth();
}

bool DatePickerDialog::selectable(const date::year_month_day& day) const {
  return calendar_->selectable(day);
}

// Also ends a standing refusal of typed text, because onChanged then writes the selected day over
// it.
void DatePickerDialog::select(const date::year_month_day& day) {
  const date::year_month_day target = clamped(day, request_.firstDate, request_.lastDate);
  calendar_->setRange(target, target);
  onChanged();
}

void DatePickerDialog::onChanged() {
  const std::string& lang = request_.languageCode;
  const auto& day = calendar_->start();
  const bool ok = day && selectable(*day);
  // While text is being typed, a refusal keeps OK off even though the calendar still holds an
  // earlier day that could be taken.
  ok_->set_sensitive(ok && !inputRefusal_);
  // The input shows the chosen day unless it is where the day comes from.
  if (ok && !typing_) {
    // set_text emits the entry's change signal before it returns. The flag makes onTyped ignore
    // it; otherwise the written day would be parsed as if typed.
    writingInput_ = true;
    input_->set_text(formatDaySkeleton(*day, "yMd", lang));
    writingInput_ = false;
    // A day taken in the calendar outranks text refused before, so the refusal goes and OK,
    // switched off above because of it, comes back on.
    inputRefusal_.reset();
    showFieldMessage(*inputError_, input_, std::nullopt);
    ok_->set_sensitive(true);
  }
  heading_->set_text(ok ? formatDateSkeleton(*day, "yMMMMd", lang) : "");
  month_->set_text(formatDaySkeleton(calendar_->shownMonth() / 1, "yMMMM", lang));
  previousYear_->set_sensitive(calendar_->canShowPrevious());
  previousMonth_->set_sensitive(calendar_->canShowPrevious());
  nextMonth_->set_sensitive(calendar_->canShowNext());
  nextYear_->set_sensitive(calendar_->canShowNext());
}

void DatePickerDialog::onTyped() {
  if (writingInput_) return;
  const ToolkitTexts& texts = toolkitTexts(request_.languageCode);
  const std::string typed = input_->get_text();
  std::optional<std::string> error;
  bool complete = true;
  // Set before setRange, which emits the calendar's change signal and so runs onChanged at once.
  // Without the flag the text would be reformatted under the user's cursor.
  typing_ = true;
  // Empty text is no refusal: the calendar keeps its day, and OK can still take it.
  if (!typed.empty()) {
    const auto day = parseShortDate(typed, request_.languageCode);
    if (!day) {
      error = texts.invalidDateFormat;
      // Said once the typing is over (Enter, or the focus moves on), not at every key.
      complete = false;
    } else if (!selectable(*day)) {
      // A date that parses but lies outside the bounds is reported at once, and the calendar stays
      // where it was.
      error = texts.dateOutOfRange;
    } else {
      calendar_->setRange(*day, *day);
    }
  }
  // The full error is stored even when it is not shown yet, so that OK is off and confirm or
  // leaving the input can show it later.
  inputRefusal_ = error;
  showFieldMessage(*inputError_, input_, complete ? error : std::nullopt);
  // When setRange ran onChanged above, the refusal of the previous key was still in place. This
  // call, after the update, gives OK its right state, and typing_ must stay set until it is over.
  onChanged();
  typing_ = false;
}

void DatePickerDialog::confirm() {
  const auto& day = calendar_->start();
  // Checked before the day: the calendar still holds the earlier one, and Enter in the input would
  // otherwise return a day the text doesn't name.
  if (inputRefusal_) {
    showFieldMessage(*inputError_, input_, inputRefusal_);
    return;
  }
  if (!day || !selectable(*day)) return;
  // The day is copied into the std::any before pop runs, so the result doesn't depend on the
  // calendar living on.
  if (DialogHost* host = DialogHost::of(*this)) host->pop(this, std::any(*day));
}

Future<std::optional<date::year_month_day>> pickDate(Gtk::Widget& context,
                                                     DatePickerRequest request) {
  DialogHost* host = DialogHost::of(context);
  GtkWidget* top = gtk_widget_get_toplevel(context.gobj());
  // gtk_widget_get_toplevel returns the topmost ancestor even if that is no window, hence the
  // second test. Without a window or a host the caller gets the same answer as after a cancel.
  if (host == nullptr || top == nullptr || !gtk_widget_is_toplevel(top)) {
    return Future<std::optional<date::year_month_day>>::ready(std::nullopt);
  }
  // Has to be done before the request is moved into the dialog. Labels set by the caller are kept.
  if (auto l10n = AppLocalizations::of(context)) {
    if (request.cancelLabel.empty()) request.cancelLabel = l10n->widget_date_picker_button_cancel();
    if (request.okLabel.empty()) request.okLabel = l10n->util_alert_dialog_action_ok();
  }
  Promise<std::optional<date::year_month_day>> picked;
  host->push(std::make_unique<DatePickerDialog>(std::move(request)), true)
      .then([picked](const Future<std::any>& closed) mutable {
        std::optional<date::year_month_day> day;
        if (closed.hasValue()) {
          // confirm must store exactly this type. The pointer form of any_cast gives null for any
          // other content instead of throwing, so the promise is still fulfilled, with no day.
          if (const auto* value = std::any_cast<date::year_month_day>(&closed.value()))
            day = *value;
        }
        picked.setValue(day);
      });
  return picked.future();
}

}  // namespace mensalo
