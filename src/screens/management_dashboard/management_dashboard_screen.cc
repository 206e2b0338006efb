/*
 * Keeps the dashboard's filters and request state in one struct and redraws its parts from it. A
 * filter change goes through load, which drops the old figures, raises the load generation and
 * subscribes to a new watch. Replies come back through applyUpdate or applyError, which change the
 * state and call render. Replies and dialog answers first check the alive token, and replies also
 * check the generation. render does nothing before buildPage has run, so onAttached builds the
 * page first and loads last.
 */
#include "src/screens/management_dashboard/management_dashboard_screen.h"

#include "src/screens/screen_services.h"

#include <gtkmm/label.h>

#include <algorithm>

#include "mensalo/async/scheduler.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/management_dashboard/management_dashboard_daily_section.h"
#include "src/screens/management_dashboard/management_dashboard_details_dialog.h"
#include "src/screens/management_dashboard/management_dashboard_filter_card.h"
#include "src/screens/management_dashboard/management_dashboard_refresh_dialog.h"
#include "src/screens/management_dashboard/management_dashboard_status_block.h"
#include "src/screens/management_dashboard/management_dashboard_summary.h"
#include "src/screens/management_dashboard/management_dashboard_trend_section.h"
#include "src/services/authentication_service.h"
#include "src/services/management_dashboard_service.h"
#include "src/services/util_service.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/date_range_picker_dialog.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// The page's column: as wide as the room, but never wider than the cap.
class CappedColumn : public Gtk::Box {
 public:
  explicit CappedColumn(int cap) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), cap_(cap) {
    // Centring makes GTK give the column its natural width at most: with a cap of 1440 it gets
    // 1000 in a room of 1000, and 1440 in a room of 2000.
    set_halign(Gtk::ALIGN_CENTER);
  }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Box::get_preferred_width_vfunc(minimum, natural);
    // The minimum wins over the cap, since GTK expects a natural width no smaller than the
    // minimum.
    natural = std::max(minimum, cap_);
  }

 private:
  int cap_;
};

}  // namespace

ManagementDashboardScreen::ManagementDashboardScreen() : Screen("screen_management_dashboard") {
  // Gives the filters and the picker a period to show before the first reply. The first load does
  // not send it.
  state_.selectedDateRange = quickPeriodRange(QuickPeriod::lastThirtyDays, localToday());
}

ManagementDashboardScreen::~ManagementDashboardScreen() {
  themeChanged_.disconnect();
  // The dialogs live in the window's dialog layer: they go after the current frame.
  DialogRoute status = statusDialogRoute_, refresh = refreshDialogRoute_;
  statusDialogRoute_ = {};
  refreshDialogRoute_ = {};
  // The task works on copies because the screen's members are gone when it runs. closeRoute checks
  // each token again, so a dialog that has gone in the meantime is left alone.
  Scheduler::current().post([status, refresh]() mutable {
    closeRoute(status);
    closeRoute(refresh);
  });
  watchSubscription_.cancel();
  authSubscription_.cancel();
  ++state_.loadGeneration;
}

void ManagementDashboardScreen::onAttached(ServiceProvider& provider) {
  // A set service marks the page as built, so attaching again neither rebuilds it nor loads again.
  if (service_) return;
  authenticationService_ = &authenticationServiceOf(&provider);
  service_ = std::make_unique<ManagementDashboardService>(*authenticationService_);
  buildPage();
  // Recorded before listening, so that an event that merely repeats this user does not start a
  // second load.
  lastUser_ = authenticationService_->currentUser;
  lastSession_ = lastUser_ ? std::weak_ptr<void>(lastUser_->session) : std::weak_ptr<void>();
  lastRole_ = lastUser_ ? lastUser_->role : std::nullopt;
  std::weak_ptr<bool> alive = aliveToken();
  authSubscription_ =
      authenticationService_->onAuthenticatedUser().listen([this, alive](const auto& user) {
        if (!alive.expired()) onAuthenticatedUser(user);
      });
  themeChanged_ = WidgetTheme::signalChanged().connect([this]() {
    // The data serial is at least 1 once a load has started, so 0 matches no figures and makes
    // render rebuild both sections in the new theme.
    summarySerial_ = dailySerial_ = 0;
    render();
  });
  load(true);
}

void ManagementDashboardScreen::buildPage() {
  auto* column = Gtk::make_managed<CappedColumn>(kMaxWidth);
  column->set_spacing(kSectionGap);
  ManagementDashboardFilterCard::Handlers handlers;
  handlers.costCenter = [this](const std::string& id) { selectCostCenter(id); };
  handlers.period = [this]() { selectDateRange(); };
  // The tab number is cast straight to the enum, so the card's tabs must keep the order of
  // QuickPeriod.
  handlers.quickPeriod = [this](int tab) { selectQuickPeriod(static_cast<QuickPeriod>(tab)); };
  handlers.weekends = [this](bool ignore) { setIgnoreWeekends(ignore); };
  filter_ = Gtk::make_managed<ManagementDashboardFilterCard>(std::move(handlers));
  column->pack_start(*filter_, false, false);
  status_ = Gtk::make_managed<ManagementDashboardStatusBlock>([this]() { showStatusDetails(); },
                                                              [this]() { showRefreshChoice(); });
  column->pack_start(*status_, false, false);
  figures_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kSectionGap);
  figures_->set_name("management_dashboard_figures");
  // Keeps the show_all below from showing this box while it has no figures; renderFigures shows it
  // later.
  figures_->set_no_show_all(true);
  trend_ = Gtk::make_managed<ManagementDashboardTrendSection>(
      [this](ChartMetric metric) { selectChartMetric(metric); });
  figures_->pack_start(*trend_, false, false);
  column->pack_start(*figures_, false, false);

  ContentScreenParams params;
  params.scrollable = true;
  params.children = {column};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  // A control the keyboard reaches below the fold (a chart, a daily row) scrolls into view.
  column->set_focus_vadjustment(content->scrollController());
  pack_start(*content, true, true);
  content->show_all();
  render();
}

std::string ManagementDashboardScreen::periodLabel() const {
  return mensalo::periodLabel(state_.selectedDateRange, state_.ignoreWeekends,
                              *dashboardTexts(*this));
}

void ManagementDashboardScreen::onAuthenticatedUser(const std::shared_ptr<User>& user) {
  // A sign-out, or an event for somebody who is no longer the current user, leaves the page as it
  // is.
  if (!user || user != authenticationService_->currentUser) return;
  // Two pointers share an owner when neither orders before the other. This still works when the
  // old session has been destroyed and could no longer be locked.
  const bool sameSession =
      !lastSession_.owner_before(user->session) && !user->session.owner_before(lastSession_);
  if (user == lastUser_ && sameSession && user->role == lastRole_) return;
  if (user != lastUser_ || user->role != lastRole_) {
    // Another user (or role) starts again with the backend's own period.
    state_.costCenters.clear();
    state_.costCenterId = kAllCostCenters;
    state_.hasLoaded = false;
  }
  lastUser_ = user;
  lastSession_ = user->session;
  lastRole_ = user->role;
  // The same user with a new session keeps the filters and the period once a reply has come. For a
  // new user or role hasLoaded was just cleared, so the load is an initial one.
  load(!state_.hasLoaded);
}

void ManagementDashboardScreen::load(bool initial, bool refresh) {
  if (!service_) return;
  closeStatusDialog();
  closeRefreshDialog();
  // Raised before the old watch is cancelled, so that whatever the old watch still delivers fails
  // the generation test.
  const std::int64_t generation = ++state_.loadGeneration;
  state_.loading = true;
  state_.error = nullptr;
  // The old figures go at once, so they never stand beside filters they were not requested for.
  state_.data.reset();
  ++state_.dataSerial;
  state_.progress.reset();
  state_.calculationSeen = false;
  // Ends the previous request, which releases its topic.
  watchSubscription_.cancel();
  render();
  try {
    std::optional<date::year_month_day> from, to;
    // An initial request leaves both dates empty; the dates of its reply then fill
    // selectedDateRange.
    if (!initial) {
      from = state_.selectedDateRange.start;
      to = state_.selectedDateRange.end;
    }
    std::optional<std::string> costCenterId;
    // All cost centres are requested with an empty optional; the id that stands for them is not
    // sent.
    if (state_.costCenterId != kAllCostCenters) costCenterId = state_.costCenterId;
    std::weak_ptr<bool> alive = aliveToken();
    watchSubscription_ =
        service_->watch(costCenterId, from, to, state_.ignoreWeekends, refresh)
            .listen(
                [this, alive, generation](const ManagementDashboardUpdate& update) {
                  if (!alive.expired()) applyUpdate(generation, update);
                },
                [this, alive, generation](std::exception_ptr error) {
                  if (!alive.expired()) applyError(generation, error);
                });
  } catch (...) {
    // A failure thrown by the call itself is shown like a delivered one, unless a newer load took
    // over while the call ran.
    if (generation != state_.loadGeneration) return;
    state_.loading = false;
    state_.data.reset();
    state_.error = std::current_exception();
    render();
  }
}

void ManagementDashboardScreen::applyUpdate(std::int64_t generation,
                                            const ManagementDashboardUpdate& update) {
  if (generation != state_.loadGeneration) return;
  // An update may carry progress, figures or both. Progress alone leaves loading set, since the
  // figures are still to come.
  if (update.progress) {
    state_.progress = update.progress;
    if (update.progress->pending > 0) state_.calculationSeen = true;
  }
  if (update.data) {
    state_.data = update.data;
    ++state_.dataSerial;
    if (update.data->stale) state_.calculationSeen = true;
    state_.costCenters = update.data->costCenters;
    // The reply's dates replace the requested ones, so the labels, the picker and the next request
    // use the period the figures cover.
    state_.selectedDateRange = {update.data->from.calendarDate(), update.data->to.calendarDate()};
    state_.hasLoaded = true;
    state_.loading = false;
  }
  // Progress without figures skips the figure sections, whose input has not changed.
  render(update.data.has_value());
}

void ManagementDashboardScreen::applyError(std::int64_t generation, std::exception_ptr error) {
  if (generation != state_.loadGeneration) return;
  state_.loading = false;
  state_.error = error;
  // Figures that arrived before the error stay in the state and on the page.
  render(false);
}

void ManagementDashboardScreen::selectQuickPeriod(QuickPeriod period) {
  state_.quickPeriodTab = static_cast<int>(period);
  // Today is read anew on each choice, so after midnight the same tab gives another range and
  // loads it.
  updateDateRange(quickPeriodRange(period, localToday()));
}

void ManagementDashboardScreen::updateDateRange(const DateRange& range) {
  // Before the first reply the selected range may differ from what was requested, so hasLoaded
  // must be set for a match to count. After an error the same range loads again, which makes
  // choosing it a retry.
  if (state_.hasLoaded && range == state_.selectedDateRange && !state_.error &&
      (state_.loading || state_.data)) {
    // The period is shown or on its way; only the tabs may have moved.
    render(false);
    return;
  }
  state_.selectedDateRange = range;
  load();
}

void ManagementDashboardScreen::selectDateRange() {
  DateRangePickerRequest request;
  request.firstDate = kFirstDate;
  request.lastDate = kLastDate;
  request.initialRange =
      PickedDateRange{state_.selectedDateRange.start, state_.selectedDateRange.end};
  request.languageCode = dashboardTexts(*this)->localeCode;
  std::weak_ptr<bool> alive = aliveToken();
  showDateRangePicker(*this, std::move(request))
      .then([this, alive](const Future<std::optional<PickedDateRange>>& picked) {
        // The token is tested first, because mounted() already touches the screen. A dismissed or
        // failed picker leaves the period as it was.
        if (alive.expired() || !mounted() || picked.hasError() || !picked.value()) return;
        state_.quickPeriodTab = static_cast<int>(QuickPeriod::lastThirtyDays);
        updateDateRange({picked.value()->start, picked.value()->end});
      });
}

void ManagementDashboardScreen::selectCostCenter(const std::string& id) {
  state_.costCenterId = id;
  load();
}

void ManagementDashboardScreen::setIgnoreWeekends(bool ignoreWeekends) {
  state_.ignoreWeekends = ignoreWeekends;
  load();
}

void ManagementDashboardScreen::selectChartMetric(ChartMetric metric) {
  state_.chartMetric = metric;
  // No request is needed: the figures stay, and with unchanged serials only the trend charts take
  // up the new metric.
  render();
}

bool ManagementDashboardScreen::refreshDialogOpen() const {
  return !refreshDialogRoute_.alive.expired();
}

bool ManagementDashboardScreen::statusDialogOpen() const {
  return !statusDialogRoute_.alive.expired();
}

void ManagementDashboardScreen::showRefreshChoice() {
  if (refreshDialogOpen()) return;
  // Remembered so that an answer given after another load has started is dropped.
  const std::int64_t generation = state_.loadGeneration;
  auto dialog = std::make_unique<ManagementDashboardRefreshDialog>(*dashboardTexts(*this));
  refreshDialogRoute_ = {dialog.get(), dialog->token()};
  // Taken while the dialog is still owned here; the call below moves it away.
  auto token = dialog->token();
  std::weak_ptr<bool> alive = aliveToken();
  UtilService::showDialogDefault<bool>(*this, std::move(dialog), true,
                                       std::string("management_dashboard_refresh_dialog"))
      .then([this, alive, generation, token](const Future<std::optional<bool>>& answer) {
        if (alive.expired()) return;
        // Clears the route only if it still means this dialog. A newer dialog has a live token of
        // its own, which differs from this one, and keeps its route.
        if (refreshDialogRoute_.alive.lock() == token.lock()) refreshDialogRoute_ = {};
        if (!mounted() || generation != state_.loadGeneration || answer.hasError() ||
            !answer.value()) {
          return;
        }
        // True asks for a full recalculation, false for the stored figures. If no reply has come
        // yet, the period is again left to the backend.
        load(!state_.hasLoaded, *answer.value());
      });
}

void ManagementDashboardScreen::showStatusDetails() {
  if (statusDialogOpen()) return;
  // The dialog starts with the present state; while it is open, render passes later changes on to
  // it, and the next load closes it.
  auto dialog = std::make_unique<ManagementDashboardDetailsDialog>(state_, *dashboardTexts(*this),
                                                                   WidgetTheme::current());
  statusDialogRoute_ = {dialog.get(), dialog->token()};
  auto token = dialog->token();
  std::weak_ptr<bool> alive = aliveToken();
  UtilService::showDialogDefault<bool>(*this, std::move(dialog), true,
                                       std::string("management_dashboard_details_dialog"))
      .then([this, alive, token](const Future<std::optional<bool>>&) {
        if (alive.expired()) return;
        if (statusDialogRoute_.alive.lock() == token.lock()) statusDialogRoute_ = {};
      });
}

void ManagementDashboardScreen::closeRoute(DialogRoute& route) {
  // The route is emptied before the dialog is closed, so the screen counts it as closed even while
  // its widget still exists.
  DialogRoute taken = route;
  route = {};
  if (taken.alive.expired()) return;
  // A dialog already taken off its layer (closing, not yet gone) stands in no window.
  Gtk::Widget* top = taken.dialog->get_toplevel();
  if (top != nullptr && top->get_is_toplevel()) UtilService::closeDialog(*taken.dialog);
}

void ManagementDashboardScreen::closeRefreshDialog() {
  closeRoute(refreshDialogRoute_);
}

void ManagementDashboardScreen::closeStatusDialog() {
  closeRoute(statusDialogRoute_);
}

void ManagementDashboardScreen::render(bool figures) {
  if (filter_ == nullptr) return;
  auto texts = dashboardTexts(*this);
  filter_->update(state_, *texts);
  status_->update(state_, *texts);
  if (figures) renderFigures();
  if (statusDialogOpen()) {
    // The cast holds because showStatusDetails alone fills this route, and with this dialog type.
    static_cast<ManagementDashboardDetailsDialog*>(statusDialogRoute_.dialog)
        ->update(state_, *texts, WidgetTheme::current());
  }
}

void ManagementDashboardScreen::renderFigures() {
  auto texts = dashboardTexts(*this);
  if (!state_.data) {
    // The figure sections wait for the first reply of the request.
    if (summary_) {
      figures_->remove(*summary_);
      delete summary_;
      summary_ = nullptr;
    }
    if (daily_) {
      figures_->remove(*daily_);
      delete daily_;
      daily_ = nullptr;
    }
    figures_->hide();
    summarySerial_ = dailySerial_ = 0;
    return;
  }
  const Theme& theme = WidgetTheme::current();
  const std::string label = periodLabel();
  // The label is compared as well as the serial, because the summary is built with it and it
  // carries the period, the weekend choice and the language.
  if (!summary_ || summarySerial_ != state_.dataSerial || summaryLabel_ != label) {
    if (summary_) {
      figures_->remove(*summary_);
      delete summary_;
    }
    summary_ = Gtk::make_managed<ManagementDashboardSummary>(*state_.data, label, *texts, theme);
    figures_->pack_start(*summary_, false, false);
    // pack_start appends, which would put a rebuilt summary below the charts. The order is
    // summary, charts, daily rows.
    figures_->reorder_child(*summary_, 0);
    summarySerial_ = state_.dataSerial;
    summaryLabel_ = label;
  }
  // Updated on each pass with figures, unlike its neighbours, because the chart metric can change
  // without a new serial.
  trend_->update(state_, label, *texts);
  if (!daily_ || dailySerial_ != state_.dataSerial || dailyWeekends_ != state_.ignoreWeekends) {
    if (daily_) {
      figures_->remove(*daily_);
      delete daily_;
    }
    daily_ = Gtk::make_managed<ManagementDashboardDailySection>(*state_.data, state_.ignoreWeekends,
                                                                *texts, theme);
    figures_->pack_start(*daily_, false, false);
    dailySerial_ = state_.dataSerial;
    dailyWeekends_ = state_.ignoreWeekends;
  }
  figures_->show();
}

}  // namespace mensalo
