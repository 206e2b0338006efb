#include "src/widgets/date_picker_dialog.h"
#include "src/extensions/icon_glyphs.h"

#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "src/extensions/date_format.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

date::year_month_day clamped(const date::year_month_day& day, const date::year_month_day& first,
                             const date::year_month_day& last) {
  return std::clamp(day, first, std::max(first, last));
}

// The same day in another month, cut to that month's last day.
date::year_month_day inMonth(date::year_month month, date::day day) {
  date::year_month_day_last last{month / date::last};
  return date::year_month_day{month / std::min(day, last.day())};
}

}  // namespace

DatePickerDialog::DatePickerDialog(DatePickerRequest request) : request_(std::move(request)) {
  set_name("date_picker_dialog");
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

  calendar_ = Gtk::make_managed<Gtk::Calendar>();
  calendar_->set_name("date_picker_calendar");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  setWidgetStylesheet(*calendar_,
                      "calendar {background-color:transparent;color:" + scheme.onSurface.toCss() +
                          ";border:none;}"
                          "calendar:selected {background-color:" +
                          scheme.primary.toCss() + ";color:" + scheme.onPrimary.toCss() +
                          ";border-radius:16px;}");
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

  calendar_->signal_month_changed().connect([this]() { onMonthChanged(); });
  calendar_->signal_day_selected().connect([this]() { onDaySelected(); });
  calendar_->signal_day_selected_double_click().connect([this]() { confirm(); });
  select(request_.initialDate);
  show_all();
}

date::year_month_day DatePickerDialog::selectedDate() const {
  guint year = 0, month = 0, day = 0;
  calendar_->get_date(year, month, day);
  return date::year{static_cast<int>(year)} / date::month{month + 1} / date::day{day};
}

bool DatePickerDialog::selectable(const date::year_month_day& day) const {
  return day.ok() && day >= request_.firstDate && day <= request_.lastDate;
}

void DatePickerDialog::select(const date::year_month_day& day) {
  date::year_month_day target = clamped(day, request_.firstDate, request_.lastDate);
  adjusting_ = true;
  calendar_->select_month(static_cast<unsigned>(unsigned(target.month()) - 1),
                          static_cast<unsigned>(int(target.year())));
  calendar_->select_day(unsigned(target.day()));
  adjusting_ = false;
  onDaySelected();
}

void DatePickerDialog::onMonthChanged() {
  if (adjusting_) return;
  // Paging past a bound shows the bound's month with the day kept as far as it goes.
  date::year_month_day shown = selectedDate();
  date::year_month month{shown.year(), shown.month()};
  date::year_month first{request_.firstDate.year(), request_.firstDate.month()};
  date::year_month last{request_.lastDate.year(), request_.lastDate.month()};
  if (month < first || month > last) {
    select(inMonth(month < first ? first : last, shown.day()));
  }
}

void DatePickerDialog::onDaySelected() {
  if (adjusting_) return;
  date::year_month_day day = selectedDate();
  bool ok = selectable(day);
  ok_->set_sensitive(ok);
  heading_->set_text(ok ? formatDateSkeleton(day, "yMMMMd", request_.languageCode) : "");
}

void DatePickerDialog::confirm() {
  date::year_month_day day = selectedDate();
  if (!selectable(day)) return;
  if (DialogHost* host = DialogHost::of(*this)) host->pop(this, std::any(day));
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
