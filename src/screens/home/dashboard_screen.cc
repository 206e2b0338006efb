/*
 * Runs the life of the customer home: it subscribes to the services, starts the loads and decides
 * when the widgets are refilled or built anew. Stream callbacks put what arrived into state_ and
 * ask for a redraw, which runs the refreshers of the present layout. A changed theme, settings
 * record or column shape leads to rebuild instead, which replaces layout_ together with its
 * refreshers. Both go through postOnce, so several requests in one turn of the loop end in one
 * run. Callbacks that may arrive late hold a weak alive token beside the raw this and give up once
 * it has expired.
 */
#include "src/screens/home/dashboard_screen.h"

#include <gtkmm/adjustment.h>

#include "mensalo/router/router.h"
#include "src/extensions/display_language.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/card_button_change_client_group.h"
#include "src/screens/account/change_client_group_dialog.h"
#include "src/screens/account/change_contract_dialog.h"
#include "src/screens/home/meal_plan_download_dialog.h"
#include "src/screens/screen_services.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "src/services/feedback_service.h"
#include "src/services/news_service.h"
#include "src/services/settings_service.h"
#include "src/services/util_service.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/widget_frame_waiter.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

DashboardScreen::DashboardScreen() : Screen("screen_dash") {
  set_name("screen_dash");
}

// The allocation, theme and adjustment handlers capture this without an alive token, so
// disconnecting them is what keeps them from running on a destroyed screen.
DashboardScreen::~DashboardScreen() {
  allocateWatch_.disconnect();
  mapWatch_.disconnect();
  dependency_.disconnect();
  themeChanged_.disconnect();
  adjustmentChanged_.disconnect();
  // The subscriptions end with the state; nothing of the screen runs after this.
  state_.newsSubscription.cancel();
  state_.foodDaysSubscription.cancel();
  state_.userSubscription.cancel();
  state_.feedbackSubscription.cancel();
  unreadCountSubscription_.cancel();
}

void DashboardScreen::onAttached(ServiceProvider& provider) {
  state_.desktopScrollController = Gtk::Adjustment::create(0, 0, 0);
  frames_ = std::make_unique<WidgetFrameWaiter>(*this);
  state_.authenticationService = &authenticationServiceOf(&provider);
  state_.newsService = provider.newsService ? provider.newsService : &NewsService::instance();
  state_.calendarService =
      provider.calendarService ? provider.calendarService : &CalendarService::instance();
  state_.feedbackService =
      provider.feedbackService ? provider.feedbackService : &FeedbackService::instance();

  std::weak_ptr<bool> alive = aliveToken();
  // The listeners are set before the reload below, so the answer to the first load already finds
  // its handler.
  state_.newsSubscription = state_.newsService->news().listen([this, alive](const auto& list) {
    if (!alive.expired()) onNews(list);
  });
  state_.calendarService->init();
  state_.foodDaysSubscription =
      state_.calendarService->onFoodDaysChange().listen([this, alive](const auto&) {
        if (!alive.expired()) onFoodDays();
      });
  state_.userSubscription =
      state_.authenticationService->onAuthenticatedUser().listen([this, alive](const auto&) {
        if (alive.expired()) return;
        // With no current user reload returns before its own redraw, so the redraw below is still
        // needed. With a user the two requests merge into one in postOnce.
        reload(true);
        // The welcome line names whoever signed in.
        redraw();
      });
  state_.today = state_.calendarService->today();
  reload(false);
  state_.feedbackSubscription = state_.feedbackService->feedbacks().listen([this, alive](auto&) {
    if (!alive.expired()) redraw();
  });
  unreadCountSubscription_ =
      state_.feedbackService->unreadCountChanges().listen([this, alive](std::int64_t) {
        if (!alive.expired()) redraw();
      });

  // A changed settings record (language, theme) redraws; the account notices are asked for by
  // reloads and sign-ins only, so a resize or a settings change never opens them again.
  dependency_ = ServiceProvider::dependOn(*this, [this, alive]() {
    if (!alive.expired()) scheduleRebuild();
  });
  // The tiles take their colours when built: another theme builds them anew.
  themeChanged_ = WidgetTheme::signalChanged().connect([this]() { scheduleRebuild(); });
  allocateWatch_ = signal_size_allocate().connect(
      [this](Gtk::Allocation& allocation) { onAllocated(allocation.get_width()); });
  mapWatch_ = signal_map().connect([this, alive]() {
    // The work waits for the next turn of the loop, and by then the page may be hidden again,
    // hence the second look at get_mapped.
    Scheduler::current().post([this, alive]() {
      if (alive.expired() || !get_mapped()) return;
      // Back from another page: orders placed there show at once.
      state_.today = state_.calendarService->today();
      redraw();
      if (noticesPending_) runNoticeChecks();
    });
  });
}

void DashboardScreen::reload(bool clearCache) {
  if (!mounted() && !attached()) return;
  AuthenticationService* auth = state_.authenticationService;
  // Without a signed-in user nothing is loaded, and isNewsLoading is not raised, since no answer
  // would come to lower it.
  if (auth == nullptr || !auth->currentUser) return;
  std::shared_ptr<User> user = auth->currentUser;
  unawaited(state_.calendarService->loadWeek(user, std::nullopt, clearCache));
  state_.isNewsLoading = true;
  redraw();
  std::weak_ptr<bool> alive = aliveToken();
  // Success is not handled here: the new list arrives through onNews, which lowers isNewsLoading
  // itself. Only a failure that comes while the flag is still up ends the waiting at this point.
  state_.newsService->refresh(user, true).then([this, alive](const Future<void>& done) {
    // A failed load ends the waiting; the list shown stays.
    if (alive.expired() || !done.hasError() || !state_.isNewsLoading) return;
    state_.isNewsLoading = false;
    redraw();
  });
  runNoticeChecks();
}

// Reached from reload, which has checked that the authentication service exists, or from the map
// handler for a check that reload left pending. The pending flag is lowered first and raised again
// if the screen is not mapped, so a postponed check runs once and noticeChecks_ counts just the
// ones carried out.
void DashboardScreen::runNoticeChecks() {
  noticesPending_ = false;
  if (!get_mapped()) {
    // Asked for while another page is on screen: the notices wait for the home.
    noticesPending_ = true;
    return;
  }
  ++noticeChecks_;
  AuthenticationService* auth = state_.authenticationService;
  if (auth->changeContract && auth->changeContract->showChangeDialogInOrderSystem) {
    unawaited(ChangeContractDialog::show(*this));
  }
  if (!auth->upgradeClientGroups.empty()) unawaited(askForClientGroup());
}

// Asks the customer for a client group, sends the answer and then saves the settings. Each
// co_await may outlast the screen, so the alive token is tested after it and before any member is
// touched.
Future<void> DashboardScreen::askForClientGroup() {
  AuthenticationService* auth = state_.authenticationService;
  // The shared pointer is held across the dialog, so the change is sent for the customer who was
  // asked, even if currentUser is replaced meanwhile.
  std::shared_ptr<User> user = auth->currentUser;
  if (!user || (clientGroupChangedFor_ && *clientGroupChangedFor_ == user->username)) co_return;
  std::weak_ptr<bool> alive = aliveToken();
  std::optional<ChangeClientGroupDialogResult> answer;
  try {
    // A dialog that fails leaves the answer empty and is treated like one closed without a choice.
    answer = co_await ChangeClientGroupDialog::show(*this, auth->upgradeClientGroups);
  } catch (...) {
  }
  if (!answer || alive.expired() || !mounted()) co_return;
  ServiceProvider* provider = ServiceProvider::maybeOf(*this);
  std::shared_ptr<Settings> settings = provider ? provider->settings : nullptr;
  SettingsService* settingsService = &settingsServiceOf(provider);
  std::exception_ptr failure;
  try {
    std::optional<std::string> groupId;
    if (answer->newClientGroup) groupId = answer->newClientGroup->id;
    co_await auth->changeClientGroup(user, answer->cancelContract, groupId, answer->hint);
  } catch (...) {
    // The exception is only kept here, because the error message needs a living, mounted screen
    // and that is checked first. After a failure clientGroupChangedFor_ stays as it was, so the
    // next notice check may ask again.
    failure = std::current_exception();
  }
  if (alive.expired() || !mounted()) co_return;
  if (failure) {
    // The card's own text, whatever the backend says: as the change-client-group card reports it.
    unawaited(UtilService::showError(*this, CardButtonChangeClientGroup::kFailedText));
    co_return;
  }
  // The answer is given: a reconnect of the same customer does not ask again here.
  clientGroupChangedFor_ = user->username;
  if (settings) unawaited(settingsService->saveSettings(settings));
}

void DashboardScreen::onNews(const std::vector<News>& list) {
  if (!mounted() && !attached()) return;
  state_.newsList = list;
  // A new list may be shorter than the old one, so the index is fitted to its size before a redraw
  // or the news route uses it.
  state_.newsIndex = home::clampNewsIndex(state_.newsIndex, list.size());
  state_.isNewsLoading = false;
  redraw();
}

void DashboardScreen::onFoodDays() {
  state_.today = state_.calendarService->today();
  redraw();
}

// No redraw is needed: the carousel has already turned the page, and the index is read again when
// the news route is asked for.
void DashboardScreen::onNewsCarouselPageChanged(int index) {
  if (index == state_.newsIndex) return;
  state_.newsIndex = index;
}

std::string DashboardScreen::currentNewsRoute() const {
  return home::currentNewsRoute(state_.newsList, state_.newsIndex);
}

std::vector<MealGroup> DashboardScreen::availableMealPlanGroups() const {
  if (state_.calendarService == nullptr) return {};
  return home::availableMealPlanGroups(state_.today.get(), state_.calendarService->foodDays());
}

Future<void> DashboardScreen::onMealPlanDownloadTap() {
  // The groups are worked out afresh at the tap, as the tile may have been drawn from older food
  // days.
  std::vector<MealGroup> groups = availableMealPlanGroups();
  if (!groups.empty()) {
    co_await promptMealPlanDownload(std::move(groups));
    co_return;
  }
  if (!mounted()) co_return;
  std::string message;
  if (auto l10n = AppLocalizations::of(*this))
    message = l10n->screen_calendar_card_sub_title_no_food();
  co_await UtilService::showInfo(*this, message);
}

Future<void> DashboardScreen::promptMealPlanDownload(std::vector<MealGroup> groups) {
  if (groups.empty() || !mounted()) co_return;
  auto options = home::buildMealPlanWeekOptions(CalendarDates::today(), displayLanguageOf(*this));
  std::weak_ptr<bool> alive = aliveToken();
  std::optional<MealPlanDownloadChoice> choice;
  try {
    choice = co_await MealPlanDownloadDialog::show(*this, std::move(groups), std::move(options));
  } catch (...) {
  }
  if (!choice || alive.expired()) co_return;
  // The download belongs to the home screen: the dialog is gone by the time the plan arrives.
  unawaited(downloadMealPlanPdf(choice->group, choice->monday));
}

// The arguments are taken by value because the caller does not wait: the coroutine needs its own
// copies after the prompt has ended.
Future<void> DashboardScreen::downloadMealPlanPdf(MealGroup group, TZDateTime monday) {
  if (!mounted()) co_return;
  try {
    co_await state_.calendarService->downloadMealPlanPdf(*this, monday, group);
  } catch (...) {
    // The service shows what went wrong.
  }
}

// The flag is a member of this screen and is captured by reference, so the token must be tested
// before it is written. If news and food days both call redraw in one turn, the first call posts
// and the second returns at the flag.
void DashboardScreen::postOnce(bool& posted, void (DashboardScreen::*work)()) {
  if (posted) return;
  posted = true;
  std::weak_ptr<bool> alive = aliveToken();
  Scheduler::current().post([this, alive, &posted, work]() {
    if (alive.expired()) return;
    // Lowered before the work runs, so the work can ask for another turn itself. Lowered
    // afterwards, such a request would be lost.
    posted = false;
    (this->*work)();
  });
}

void DashboardScreen::redraw() {
  postOnce(refreshPosted_, &DashboardScreen::refreshNow);
}

void DashboardScreen::refreshNow() {
  // A redraw before the first build can be dropped, since rebuild ends with a refresh of its own.
  if (!built_) return;
  for (const Refresher& refresh : refreshers_)
    refresh();
  // The number of news sets the narrow strip's picture height.
  if (!builtWide_ && width_ > 1) onAllocated(width_);
}

// A GTK widget reports a width of 1 until it has been given its space, so such widths are ignored.
// Widgets are not changed inside the allocation signal: both outcomes are posted to a later turn.
void DashboardScreen::onAllocated(int width) {
  if (width <= 1) return;
  const bool wide = width >= home::kWideFrom;
  width_ = width;
  bool shapeChanged = !built_ || wide != builtWide_;
  if (!shapeChanged && !wide) {
    // Within the narrow layout a different number of columns or of news per page also needs a new
    // build; a mere change of width does not.
    const auto metrics = home::narrowMetrics(width, static_cast<int>(state_.newsList.size()));
    shapeChanged = metrics.columns != narrow_.columns || metrics.newsPerPage != narrow_.newsPerPage;
  }
  std::weak_ptr<bool> alive = aliveToken();
  if (shapeChanged) {
    scheduleRebuild();
    return;
  }
  // The same shape at another width: only the picture heights follow.
  Scheduler::current().post([this, alive]() {
    if (alive.expired()) return;
    if (builtWide_) {
      updateWideMeasures();
    } else {
      buildNarrow(width_);
    }
  });
}

void DashboardScreen::scheduleRebuild() {
  postOnce(rebuildPosted_, &DashboardScreen::rebuild);
}

void DashboardScreen::rebuild() {
  const int width = width_ > 1 ? width_ : get_allocated_width();
  if (width <= 1) return;
  // The refreshers and the raw pointers refer to widgets inside the old layout_, so they are
  // dropped before it is discarded.
  refreshers_.clear();
  carousel_ = nullptr;
  newsSlot_ = nullptr;
  columns_ = nullptr;
  wideScroll_ = nullptr;
  scrollbarStrip_ = nullptr;
  welcome_ = nullptr;
  // buildWide connects to the same long-lived adjustment again, so without this each rebuild would
  // add one more handler.
  adjustmentChanged_.disconnect();
  if (layout_ != nullptr) discardChild(*this, *layout_);
  layout_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  builtWide_ = width >= home::kWideFrom;
  narrow_ = home::narrowMetrics(width, static_cast<int>(state_.newsList.size()));
  // Set before building, because the wide news column takes its measures from this count.
  builtNewsCount_ = static_cast<int>(state_.newsList.size());
  if (builtWide_) {
    buildWide();
  } else {
    buildNarrow(width);
  }
  pack_start(*layout_, true, true);
  layout_->show_all();
  built_ = true;
  refreshNow();
}

}  // namespace mensalo
