#include "src/widgets/date_picker_dialog.h"
#include "src/extensions/icon_glyphs.h"

#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "src/extensions/date_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/date_range_calendar.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

date::year_month_day clamped(const date::year_month_day& day, const date::year_month_day& first,
                             const date::year_month_day& last) {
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
  inner->pack_start(*title, false, false);

  heading_ = Gtk::make_managed<Gtk::Label>();
  heading_->set_name("date_picker_heading");
  heading_->set_xalign(0);
  heading_->get_style_context()->add_class("text-headlineSmall");
  inner->pack_start(*heading_, false, false);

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

  auto page = [this](date::months by) { calendar_->showMonth(calendar_->shownMonth() + by); };
  previousYear_->signal_clicked().connect([page]() { page(date::months(-12)); });
  previousMonth_->signal_clicked().connect([page]() { page(date::months(-1)); });
  nextMonth_->signal_clicked().connect([page]() { page(date::months(1)); });
  nextYear_->signal_clicked().connect([page]() { page(date::months(12)); });
  calendar_->signalChanged().connect([this]() { onChanged(); });
  select(request_.initialDate);
  show_all();
  // The grid takes the keyboard first, on the chosen day.
  signal_map().connect([this]() { calendar_->grab_focus(); });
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

void DatePickerDialog::select(const date::year_month_day& day) {
  const date::year_month_day target = clamped(day, request_.firstDate, request_.lastDate);
  calendar_->setRange(target, target);
  onChanged();
}

void DatePickerDialog::onChanged() {
  const std::string& lang = request_.languageCode;
  const auto& day = calendar_->start();
  const bool ok = day && selectable(*day);
  ok_->set_sensitive(ok);
  heading_->set_text(ok ? formatDateSkeleton(*day, "yMMMMd", lang) : "");
  month_->set_text(formatDaySkeleton(calendar_->shownMonth() / 1, "yMMMM", lang));
  previousYear_->set_sensitive(calendar_->canShowPrevious());
  previousMonth_->set_sensitive(calendar_->canShowPrevious());
  nextMonth_->set_sensitive(calendar_->canShowNext());
  nextYear_->set_sensitive(calendar_->canShowNext());
}

void DatePickerDialog::confirm() {
  const auto& day = calendar_->start();
  if (!day || !selectable(*day)) return;
  if (DialogHost* host = DialogHost::of(*this)) host->pop(this, std::any(*day));
}

Future<std::optional<date::year_month_day>> pickDate(Gtk::Widget& context,
                                                     DatePickerRequest request) {
  DialogHost* host = DialogHost::of(context);
  GtkWidget* top = gtk_widget_get_toplevel(context.gobj());
  if (host == nullptr || top == nullptr || !gtk_widget_is_toplevel(top)) {
    return Future<std::optional<date::year_month_day>>::ready(std::nullopt);
  }
  if (auto l10n = AppLocalizations::of(context)) {
    if (request.cancelLabel.empty()) request.cancelLabel = l10n->widget_date_picker_button_cancel();
    if (request.okLabel.empty()) request.okLabel = l10n->util_alert_dialog_action_ok();
  }
  Promise<std::optional<date::year_month_day>> picked;
  host->push(std::make_unique<DatePickerDialog>(std::move(request)), true)
      .then([picked](const Future<std::any>& closed) mutable {
        std::optional<date::year_month_day> day;
        if (closed.hasValue()) {
          if (const auto* value = std::any_cast<date::year_month_day>(&closed.value()))
            day = *value;
        }
        picked.setValue(day);
      });
  return picked.future();
}

}  // namespace mensalo
