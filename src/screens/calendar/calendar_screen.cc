/*
 * Builds the calendar screen's widgets and keeps them in step with the calendar service and the
 * screen state. onAttached creates the state, the linked scrolling and the day columns before the
 * layout, because the layout's callbacks reach into them. Changes then come in through the state's
 * listener to render(), which takes the stale flags and updates the pages, cards or header they
 * name. User input goes the other way: day buttons, settled pages and the date picker call the
 * state or the service. A change of the window width picks the days per page. Callbacks that may
 * outlive the screen hold a weak alive token and return once it has expired.
 */
#include "src/screens/calendar/calendar_screen.h"
#include "src/widgets/circular_progress_indicator.h"

#include <gtkmm/button.h>
#include <gtkmm/container.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <utility>

#include "mensalo/ui/icon_glyph.h"
#include "src/config/navigation.h"
#include "src/extensions/date_format.h"
#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/screens/calendar/calendar_header_labels.h"
#include "src/screens/calendar/calendar_screen_state.h"
#include "src/screens/calendar/calendar_styles.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/cart_bar.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/date_picker_dialog.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/linked_day_scroll.h"
#include "src/widgets/linked_day_scrollbar.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/text_layout.h"
#include "src/widgets/widget_frame_waiter.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// The header's diameter of the day buttons and the height of the date area.
int controlSize(bool wide) {
  return wide ? 56 : 40;
}

// Puts a widget stylesheet on the button that removes the theme's background, border, shadow,
// padding and minimum size, so that a size request made later decides how large it is.
void bare(Gtk::Button& button) {
  button.set_relief(Gtk::RELIEF_NONE);
  setWidgetStylesheet(button,
                      "button { background: none; border: none; box-shadow: none; padding: 0; "
                      "min-width: 0; min-height: 0; }");
}

// Attributes for a label text made of first, a newline and second. Pango indexes are byte offsets,
// which is why std::string::size() fits even for names with umlauts. The small range starts at the
// newline, hence the 1 added to its end; with "Montag" it covers bytes 6 to 7 plus the size of
// second.
Pango::AttrList sizedLines(const std::string& first, const std::string& second) {
  Pango::AttrList attrs;
  auto big = Pango::Attribute::create_attr_size_absolute(22 * PANGO_SCALE);
  big.set_start_index(0);
  big.set_end_index(first.size());
  attrs.insert(big);
  auto weight = Pango::Attribute::create_attr_weight(Pango::Weight(600));
  weight.set_start_index(0);
  weight.set_end_index(first.size());
  attrs.insert(weight);
  auto small = Pango::Attribute::create_attr_size_absolute(16 * PANGO_SCALE);
  small.set_start_index(first.size());
  small.set_end_index(first.size() + 1 + second.size());
  attrs.insert(small);
  return attrs;
}

}  // namespace

// Index of the first day the header names. It is held back so that a full page of labels fits:
// with 5 days, 3 per page and day index 4 the result is 2, giving labels 2, 3 and 4. With fewer
// days than a page holds the upper bound becomes 0, and an empty list gives 0 as well.
int computeCalendarLabelStartIndex(int dayIndex, int length, int daysPerPage) {
  if (length < 1) return 0;
  return std::clamp(std::max(dayIndex, 0), 0, std::max(length - daysPerPage, 0));
}

CalendarScreen::CalendarScreen() : Screen("screen_calendar") {}

CalendarScreen::~CalendarScreen() {
  // The theme signal does not belong to this screen and its handler uses the pager without
  // checking a token, so it has to be cut before the members go.
  themeChanged_.disconnect();
  mapped_.disconnect();
  // Waits that are still queued end with the screen.
  columns_.reset();
  // Goes after columns_, which was handed a raw pointer to it in onAttached.
  linked_.reset();
  state_.reset();
}

// The day to make current after a pick. The current day is the first one on the page, so it is
// held between the Monday that getMonday returns and the last day from which a full page still
// ends on Friday.
TZDateTime CalendarScreen::currentDayAfterPick(const date::year_month_day& picked,
                                               int daysPerPage) {
  // The calendar date itself, at 00:00 in Berlin: never a day off, whatever the desktop's zone.
  const TZDateTime day = CalendarDates::startOfBerlinDay(picked);
  const TZDateTime monday = CalendarService::getMonday(day);
  // Monday plus 4 is Friday; each further day on the page moves the limit back by one. With 3 days
  // per page it is Monday plus 2, so a picked Friday makes Wednesday current and the page shows
  // Wednesday to Friday. With 1 day per page Friday itself stays.
  const TZDateTime last = CalendarDates::addDays(monday, 4 - (std::clamp(daysPerPage, 1, 5) - 1));
  TZDateTime current = day.instant > last.instant ? last : day;
  // Covers a picked day that lies before the Monday returned for it.
  if (current.instant < monday.instant) current = monday;
  return current;
}

// Wires the screen to its services. The order matters: the frame waiter is passed to the state and
// the linked scroll, the columns need the linked scroll, and buildLayout uses all of them.
void CalendarScreen::onAttached(ServiceProvider& provider) {
  service_ = &provider.service<CalendarService>();
  auth_ = &provider.service<AuthenticationService>();
  frames_ = std::make_unique<WidgetFrameWaiter>(*this);
  std::weak_ptr<bool> token = aliveToken();
  // The token is tested first, so mounted() is not called on a screen that has been destroyed.
  auto isMounted = [this, token] { return !token.expired() && mounted(); };
  state_ = std::make_unique<CalendarScreenState>(*service_, *auth_, *frames_, isMounted);
  linked_ = std::make_unique<LinkedDayScroll>(*frames_, isMounted);
  columns_ = std::make_unique<CalendarDayColumns>(*service_, *this);
  columns_->setLinkedScroll(linked_.get());

  buildLayout();

  // One stream in: every change of the calendar goes through the state to render().
  state_->listen([this] { render(); });
  columns_->setPendingOrderEvent(state_->pendingOrderEvent);
  // A sign-in of a customer whose account is (or no longer is) locked.
  userSubscription_ =
      auth_->onAuthenticatedUser().listen([this, token](const std::shared_ptr<User>&) {
        // The handler ignores the user it is given and reads the lock from the service's current
        // user, through clientLocked().
        if (!alive(token)) return;
        showLocked(clientLocked());
        unawaited(state_->ensureInitialWeekLoaded());
      });
  // Built pages carry colours of the old theme and are made anew. The header compares its style
  // and label keys, which contain theme colours, and restyles only what differs.
  themeChanged_ = WidgetTheme::signalChanged().connect([this] {
    if (pager_ != nullptr) pager_->rebuildPages();
    refreshHeader();
  });
  // Back in the window: what changed while it was out shows now.
  mapped_ = signal_map().connect([this, token] {
    if (alive(token) && state_->hasStale()) render();
  });
  state_->startStartupSettleTimer();
  // The first load waits for a frame, by which time an allocation may have set the days per page.
  // applyWindowWidth asks for the same load, so either may come first.
  frames_->afterNextFrame([this, token] {
    if (alive(token)) unawaited(state_->ensureInitialWeekLoaded());
  });
}

// Without a user, without a client or with the flag unset the account counts as not locked, so the
// calendar is shown.
bool CalendarScreen::clientLocked() const {
  const std::shared_ptr<User>& user = auth_ ? auth_->currentUser : nullptr;
  return user && user->client && user->client->locked.value_or(false);
}

std::string CalendarScreen::languageCode() const {
  // Dates are written in the language of the texts around them.
  return displayLanguageOf(*this);
}

void CalendarScreen::buildLayout() {
  // Packed outside body_, so the cart bar stays visible while the locked notice replaces the
  // calendar.
  pack_start(*Gtk::make_managed<CartBar>(), false, false);
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  pack_start(*body_, true, true);
  buildHeader();
  buildPages();
  // Must run before the two no-show-all flags are set, otherwise the header and the pages would be
  // skipped here and stay hidden.
  show_all();
  // Their visibility is the locked notice's to decide, not a show_all's of the window.
  header_->set_no_show_all(true);
  pagesOverlay_->set_no_show_all(true);
  showLocked(clientLocked());
}

// Swaps the calendar for the locked notice or back. The pointer locked_ doubles as the current
// state: it is set exactly while the notice is shown, so repeated calls with the same value do
// nothing. The header and the pages are only hidden, which keeps the pager and its built columns
// for the return.
void CalendarScreen::showLocked(bool locked) {
  if (locked == (locked_ != nullptr)) return;
  if (!locked) {
    body_->remove(*locked_);
    // Removing the notice only takes it out of the box; the object is destroyed here, and the
    // pointer is cleared so that the next lock builds a new one.
    delete locked_;
    locked_ = nullptr;
    header_->show();
    pagesOverlay_->show();
    return;
  }
  auto l10n = AppLocalizations::of(*this);
  auto* notice = Gtk::make_managed<Gtk::Label>(
      l10n ? l10n->screen_calendar_content_user_locked()
           : "Your account is not active for ordering, please contact customer service!");
  notice->set_name("calendar_locked_notice");
  notice->set_line_wrap(true);
  notice->set_xalign(0);
  notice->set_margin_start(15);
  notice->set_margin_end(15);
  notice->set_margin_top(15);
  notice->set_margin_bottom(15);
  auto* card = Gtk::make_managed<CardButton>(notice);
  ContentScreenParams params;
  params.title = NavigationExtention::getDrawerLabel(Navigation::calendar, l10n.get());
  params.headerImage = "assets/images/header/contact.jpg";
  params.children = {card};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  content->set_name("calendar_locked");
  locked_ = content;
  header_->hide();
  pagesOverlay_->hide();
  body_->pack_start(*content, true, true);
  content->show_all();
}

// Builds the header bar: a day button and a loading box at each side, and the date button and the
// loading text in the middle. Both members of each such pair are packed next to each other, and
// refreshHeader() shows one of the two. Sizes and most colours are also left to refreshHeader().
void CalendarScreen::buildHeader() {
  auto l10n = AppLocalizations::of(*this);
  header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  header_->set_name("calendar_header");
  header_->set_border_width(15);
  auto* surface = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 15);
  surface->set_name("calendar_header_surface");
  surface->set_border_width(2);
  surface->get_style_context()->add_class("on-primary");
  headerSurface_ = surface;
  // Connected to run before the default draw handler and returning false, so that the bar is
  // painted first and the buttons and labels are drawn on top of it.
  surface->signal_draw().connect(
      [surface, this](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double w = surface->get_allocated_width();
        const double h = surface->get_allocated_height();
        // Half the height of the day buttons plus 5, which gives 33 when wide and 25 when narrow,
        // so the bar's ends follow the round buttons. It is read at each draw because wide_ can
        // change.
        const double radius = 5 + controlSize(wide_) / 2.0;
        // Elevation 2: a soft shadow below the bar.
        for (int ring = 3; ring >= 1; --ring) {
          // Each ring is larger than the bar by its number and shifted down by 1.5: ring 3 spans
          // from 0 to h + 3, ring 1 from 1 to h + 2. The opacities 0.04, 0.06 and 0.12 add up
          // where rings overlap, so the shadow darkens towards the bar.
          roundedRectPath(cr, -ring / 2.0, 1.5 - ring / 2.0, w + ring, h + ring,
                          radius + ring / 2.0);
          cr->set_source_rgba(0, 0, 0, 0.12 / ring);
          cr->fill();
        }
        roundedRectPath(cr, 0, 0, w, h, radius);
        setSourceColor(cr, WidgetTheme::current().colorScheme.primary);
        cr->fill();
        return false;
      },
      false);
  header_->pack_start(*surface, true, true);

  // Makes one day button and the loading box that stands in for it, and returns both without
  // packing them. It captures by reference, so it may only be used inside buildHeader().
  auto makeDayButton = [&](bool forward) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    bare(*button);
    button->set_name(forward ? "calendar_next_day" : "calendar_previous_day");
    auto* glyph =
        Gtk::make_managed<ui::IconGlyph>(forward ? icons::kChevronRight : icons::kChevronLeft, 40);
    glyph->set_name("calendar_day_button_glyph");
    button->add(*glyph);
    a11y::setName(*button, l10n ? (forward ? l10n->screen_calendar_semantics_goto_next_day()
                                           : l10n->screen_calendar_semantics_goto_previous_day())
                                : (forward ? "Go forward one day in the calendar"
                                           : "Go back one day in the calendar"));
    std::weak_ptr<bool> token = aliveToken();
    button->signal_clicked().connect([this, token, forward] {
      if (!alive(token)) return;
      unawaited(forward ? state_->nextDayAction() : state_->previousDayAction());
    });
    auto* loading = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    loading->set_name(forward ? "calendar_loading_next" : "calendar_loading_previous");
    auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
        20, 3, WidgetTheme::current().colorScheme.primary);
    spinner->set_hexpand(true);
    spinner->set_vexpand(true);
    loading->pack_start(*spinner, true, true);
    loading->set_tooltip_text(
        l10n ? (forward ? l10n->screen_calendar_semantics_loading_next_week()
                        : l10n->screen_calendar_semantics_loading_previous_week())
             : (forward ? "Loading the next week" : "Loading the previous week"));
    // A show_all from outside must not reveal the box while nothing loads. Since show_all then
    // skips its contents too, the spinner is shown by hand on the next line.
    loading->set_no_show_all(true);
    spinner->show();
    return std::pair{button, loading};
  };
  std::tie(previous_, previousLoading_) = makeDayButton(false);
  std::tie(next_, nextLoading_) = makeDayButton(true);

  dateArea_ = Gtk::make_managed<Gtk::Button>();
  bare(*dateArea_);
  dateArea_->set_name("calendar_date_area");
  dateArea_->set_hexpand(true);
  labels_ = Gtk::make_managed<CalendarHeaderLabels>();
  dateArea_->add(*labels_);
  // What a press does, for the pointer and for screen readers.
  const std::string hint = l10n ? l10n->screen_calendar_semantics_hint_date_picker()
                                : "Kalender öffnen, um den ersten Kalendertag anzuzeigen.";
  dateArea_->set_tooltip_text(hint);
  atk_object_set_description(gtk_widget_get_accessible(GTK_WIDGET(dateArea_->gobj())),
                             hint.c_str());
  std::weak_ptr<bool> token = aliveToken();
  dateArea_->signal_clicked().connect([this, token] {
    // The future of the pick is kept in lastPick_ instead of being dropped.
    if (alive(token)) lastPick_ = openDatePicker();
  });
  loadingText_ = Gtk::make_managed<Gtk::Label>("Loading ...");
  loadingText_->set_name("calendar_loading_week");
  loadingText_->set_hexpand(true);
  loadingText_->set_no_show_all(true);

  surface->pack_start(*previous_, false, false);
  surface->pack_start(*previousLoading_, false, false);
  surface->pack_start(*dateArea_, true, true);
  surface->pack_start(*loadingText_, true, true);
  surface->pack_start(*nextLoading_, false, false);
  surface->pack_start(*next_, false, false);
  body_->pack_start(*header_, false, false);
}

// Builds the pager with its linked scrollbar laid over the right end. It needs columns_ and
// linked_, and ends with syncPages() so that days the service already holds get their pages at
// once.
void CalendarScreen::buildPages() {
  pager_ = Gtk::make_managed<DayPager>();
  if (columns_ != nullptr) columns_->setPager(pager_);
  std::weak_ptr<bool> token = aliveToken();
  pager_->setPageBuilder([this, token](int index) -> Gtk::Widget* {
    // The destructor resets columns_ while the pager may still exist; a page requested then gets
    // no widget.
    if (!alive(token) || columns_ == nullptr) return nullptr;
    return columns_->buildColumn(index);
  });
  if (auto l10n = AppLocalizations::of(*this)) {
    pager_->setAccessibleName(
        NavigationExtention::getDrawerLabel(Navigation::calendar, l10n.get()));
  }
  pager_->signalPageSettled().connect([this, token](int page) {
    if (!alive(token)) return;
    // The state takes the settled page first, then the header is refreshed, since its labels start
    // at the service's day index.
    state_->handleSettledPageChanged(page);
    refreshHeader();
  });
  pager_->signalDragStarted().connect([this, token] {
    // A drag by the user overrides a navigation started by the program, so its guard is lifted.
    if (alive(token)) state_->clearProgrammaticNavigationGuard();
  });
  linked_->signalEpochChanged().connect([this, token](int) {
    if (!alive(token)) return;
    // Leaves room for the scrollbar only while at least one linked column can scroll; otherwise
    // the columns get the full width.
    pager_->setEndPadding(
        linked_->hasAnyLinkedScrollableContent() ? LinkedDayScrollbar::kPagerEndPadding : 0);
  });
  // Run whenever the scrollbar needs its controller, so the keys are made from the days loaded at
  // that moment. The index is part of a key, which means a week put in front changes the keys of
  // the days behind it.
  scrollbar_ = Gtk::make_managed<LinkedDayScrollbar>(*linked_, [this]() {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < service_->foodDays().size(); ++i) {
      keys.push_back(
          LinkedDayScroll::dayKey(service_->foodDays()[i]->deliveryDate, static_cast<int>(i)));
    }
    return linked_->scrollbarController(keys, service_->dayIndex());
  });
  scrollbar_->set_halign(Gtk::ALIGN_END);
  pagesOverlay_ = Gtk::make_managed<Gtk::Overlay>();
  pagesOverlay_->set_name("calendar_pages");
  pagesOverlay_->add(*pager_);
  pagesOverlay_->add_overlay(*scrollbar_);
  body_->pack_start(*pagesOverlay_, true, true);
  syncPages();
}

// Measures the whole window rather than this widget, so the layout depends on the window size even
// where other widgets share it. The width is applied before the base class allocates, and only
// when it differs from the last one, so that layout passes caused by the change itself do not
// start another round.
void CalendarScreen::on_size_allocate(Gtk::Allocation& allocation) {
  int width = allocation.get_width();
  if (auto* top = get_toplevel(); top != nullptr && top->get_is_toplevel()) {
    width = top->get_allocated_width();
  }
  if (state_ != nullptr && width > 1 && width != windowWidth_) applyWindowWidth(width);
  Screen::on_size_allocate(allocation);
}

// Takes over a new window width: wide or narrow header, days per page, and a request for the
// initial week. The wide flag is set before the calls that read it.
void CalendarScreen::applyWindowWidth(int width) {
  windowWidth_ = width;
  const bool wide = width >= kWideFrom;
  const bool wideChanged = wide != wide_;
  wide_ = wide;
  setPageController(CalendarScreenState::daysPerPageForWidth(width));
  if (wideChanged) refreshHeader();
  unawaited(state_->ensureInitialWeekLoaded());
}

void CalendarScreen::setPageController(int daysPerPage) {
  state_->normalizeAfterFrameIfNeeded();
  // Compared before the state's setter runs, because afterwards the old number of days per page is
  // gone.
  const bool changed = state_->pageControllerDaysPerPage != daysPerPage;
  state_->setPageController(*pager_, daysPerPage);
  if (changed) refreshHeader();
}

// Asks for a date within the loadable weeks, makes it current, loads its week and moves the
// viewport there. A cancelled dialog, a destroyed screen or a missing user ends it without a
// change. The screen can go away during both waits, so the token is checked after each.
Future<void> CalendarScreen::openDatePicker() {
  if (!mounted()) co_return;
  DatePickerRequest request;
  request.initialDate = CalendarDates::berlinDate(service_->currentDay());
  request.firstDate = CalendarDates::berlinDate(service_->weekWindowStart());
  request.lastDate = CalendarDates::berlinDate(service_->weekWindowEnd());
  // An inverted window is reduced to one day, because std::clamp on the next line requires its
  // lower bound not to exceed the upper one.
  if (request.lastDate < request.firstDate) request.lastDate = request.firstDate;
  request.initialDate = std::clamp(request.initialDate, request.firstDate, request.lastDate);
  request.languageCode = languageCode();
  std::weak_ptr<bool> token = aliveToken();
  std::optional<date::year_month_day> picked = co_await pickDate(*this, request);
  if (!picked || !alive(token)) co_return;
  // Read after the dialog has closed, since the user may have changed while it was open.
  std::shared_ptr<User> user = auth_->currentUser;
  if (!user) co_return;
  CalendarService& service = *service_;
  // The current day is set before the load, and the week is loaded for the picked date itself,
  // which may be later than the current day when a page shows several days.
  service.setCurrentDay(currentDayAfterPick(*picked, service.daysPerPage()));
  try {
    co_await service.loadWeek(user, CalendarDates::startOfBerlinDay(*picked));
  } catch (...) {
    // The service reports a failed load.
  }
  if (!alive(token)) co_return;
  // The pager and the header follow the picked day, also when its week was loaded already.
  state_->stale.header = true;
  // Comes before the viewport is moved: if days are stale, the pager learns here how many pages
  // there are, and the target page may be one of the new ones.
  render();
  state_->navigationController.syncLastKnownPage(state_->modelIndex());
  state_->ensureViewportMatchesModel(true, "date-picked");
}

// Brings the pager's page count in line with the service's days, compared by the address of each
// day record. If the list is unchanged nothing happens, so it can be called freely.
void CalendarScreen::syncPages() {
  std::vector<const void*> days;
  for (const auto& day : service_->foodDays())
    days.push_back(day.get());
  if (days == shownDays_) return;
  // Days put in front keep the ones on screen where they are.
  int inFront = 0;
  if (!shownDays_.empty()) {
    // The position of the formerly first day is the number of days put before it: from A, B to X,
    // Y, A, B it is 2. If that day is gone, or nothing was shown, the count stays 0.
    auto found = std::find(days.begin(), days.end(), shownDays_.front());
    if (found != days.end()) inFront = static_cast<int>(found - days.begin());
  }
  // Days added after the shown ones leave every built column as it is (a stepper keeps what the
  // user is typing); otherwise the day keys, which carry the index, changed: all are built anew.
  const bool appended = inFront == 0 && days.size() >= shownDays_.size() &&
                        std::equal(shownDays_.begin(), shownDays_.end(), days.begin());
  shownDays_ = days;
  pager_->setPageCount(static_cast<int>(days.size()), inFront);
  if (!appended) pager_->rebuildPages();
}

// Applies what the state marked as stale and clears the marks. A full rebuild is only noted along
// the way and done once, since it throws away the built columns; cards are updated in place where
// possible.
void CalendarScreen::render() {
  if (pager_ == nullptr) return;
  // The marks are taken and reset in one go, so anything marked stale during this run stays for
  // the next one.
  const CalendarScreenState::Stale stale = std::exchange(state_->stale, {});
  // Stepper amounts that waited for a request that has ended go out now.
  columns_->setPendingOrderEvent(state_->pendingOrderEvent);
  bool rebuild = false;
  if (stale.days) {
    syncPages();
    // A column whose day record was replaced is built anew; the others keep their cards.
    for (int index : pager_->builtPages()) {
      auto* column = dynamic_cast<DayColumn*>(pager_->builtPage(index));
      if (column == nullptr) continue;
      // The range test stands before the access: a page may still be built for an index the
      // shortened list no longer has. A differing pointer means that the record was replaced.
      rebuild = rebuild || index >= static_cast<int>(service_->foodDays().size()) ||
                column->day() != service_->foodDays()[index];
    }
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < service_->foodDays().size(); ++i) {
      keys.push_back(
          LinkedDayScroll::dayKey(service_->foodDays()[i]->deliveryDate, static_cast<int>(i)));
    }
    linked_->scheduleDisposeUnusedLinkedControllers(keys);
    scrollbar_->scheduleRefresh();
  }
  // Skipped when a rebuild is due anyway, as that makes every card anew. A column that returns
  // false could not show the changes in place and forces the rebuild.
  if (!rebuild && !stale.cards.empty()) {
    for (int index : pager_->builtPages()) {
      auto* column = dynamic_cast<DayColumn*>(pager_->builtPage(index));
      if (column != nullptr && !column->showChanges(stale.cards)) rebuild = true;
    }
  }
  if (rebuild) pager_->rebuildPages();
  if (stale.header) refreshHeader();
}

// The built column at the index, or null when there is no pager, the page is not built or it is
// not a day column.
DayColumn* CalendarScreen::column(int index) const {
  return pager_ ? dynamic_cast<DayColumn*>(pager_->builtPage(index)) : nullptr;
}

// The header text of a day: weekday and long date on two lines when wide, on one line with a
// shorter date otherwise. A date that cannot be parsed gives an empty text. refreshHeader() splits
// the wide form at its newline.
std::string CalendarScreen::dateLabel(const std::string& deliveryDate, bool wide,
                                      bool markup) const {
  (void)markup;
  // One reading of the date for both forms: its Berlin calendar date.
  auto day = CalendarDates::parseDeliveryDate(deliveryDate);
  if (!day) return {};
  const date::year_month_day ymd = CalendarDates::berlinDate(*day);
  const std::string language = languageCode();
  const std::string weekday = formatDaySkeleton(ymd, "EEEE", language);
  if (wide) return weekday + "\n" + formatDaySkeleton(ymd, "yMMMMd", language);
  return weekday + " - " + formatDaySkeleton(ymd, "yMMMd", language);
}

// Runs often, so the work is split in three: visibility is set on every call, sizes and colours
// only when headerStyle_ differs, and labels with the accessible name only when headerKey_
// differs. A new input to the styles or labels has to go into the matching key, or its changes
// will not show.
void CalendarScreen::refreshHeader() {
  if (labels_ == nullptr || service_ == nullptr) return;
  // Loading a whole week counts for both sides, so both day buttons give way to their spinners.
  const bool loadingBack =
      state_->loadingEvent.isLoadingPreviousWeek || state_->loadingEvent.isLoadingWeek;
  const bool loadingAhead =
      state_->loadingEvent.isLoadingNextWeek || state_->loadingEvent.isLoadingWeek;
  const int d = controlSize(wide_);
  const Theme& theme = WidgetTheme::current();
  const Color circle = theme.colorScheme.surfaceContainer;
  const std::string style = std::to_string(d) + "/" + std::to_string(circle.value) + "/" +
                            std::to_string(theme.colorScheme.primary.value);
  for (auto [button, loading, busy] : {std::tuple{previous_, previousLoading_, loadingBack},
                                       std::tuple{next_, nextLoading_, loadingAhead}}) {
    button->set_visible(!busy);
    loading->set_visible(busy);
    // Stands after the visibility calls, which have to run even when the style is unchanged.
    if (style == headerStyle_) continue;
    button->set_size_request(d, d);
    loading->set_size_request(d, d);
    const std::string round =
        "border-radius: " + std::to_string(d / 2) + "px; background-color: " + circle.toCss() + ";";
    setWidgetStylesheet(*button,
                        "button { background-image: none; border: none; box-shadow: none; "
                        "padding: 0; min-width: 0; min-height: 0; " +
                            round + " }");
    const int padding = wide_ ? 12 : 10;
    setWidgetStylesheet(*loading,
                        "box { " + round + " padding: " + std::to_string(padding) + "px; }");
    for (Gtk::Widget* child : dynamic_cast<Gtk::Container&>(*loading).get_children()) {
      if (auto* spinner = dynamic_cast<CircularProgressIndicator*>(child)) {
        // What the padding leaves of the circle: 56 - 24 = 32 when wide, 40 - 20 = 20 when narrow.
        spinner->setDiameter(std::max(1, d - 2 * padding));
        spinner->setColor(theme.colorScheme.primary);
      }
    }
    if (auto* glyph = dynamic_cast<ui::IconGlyph*>(button->get_child())) {
      glyph->setSize(wide_ ? 44 : 40);
      glyph->setColor(toRgba(theme.colorScheme.primary));
    }
  }
  dateArea_->set_visible(!state_->loadingEvent.isLoadingWeek);
  loadingText_->set_visible(state_->loadingEvent.isLoadingWeek);
  if (style != headerStyle_) {
    // Stored only after the loop, because both buttons compare against the old value; storing it
    // inside would leave the second one unstyled.
    headerStyle_ = style;
    setWidgetCss(*loadingText_, "color: " + theme.colorScheme.onPrimary.toCss() + ";");
    dateArea_->set_size_request(-1, d);
  }

  const auto& days = service_->foodDays();
  const int length = static_cast<int>(days.size());
  const int n = std::clamp(service_->daysPerPage(), 1, 5);
  const int start = computeCalendarLabelStartIndex(service_->dayIndex(), length, n);
  // The labels are made again only when what they show changed.
  std::string key = std::to_string(start) + "/" + std::to_string(n) + "/" + (wide_ ? "w" : "n") +
                    "/" + languageCode() + "/" + std::to_string(theme.colorScheme.onPrimary.value);
  // The dates are part of the key because the start index can stay the same while the days behind
  // it change, for example when a week is put in front.
  for (int i = 0; i < n && start + i < length; ++i)
    key += "/" + days[start + i]->deliveryDate.value_or("");
  if (key == headerKey_) return;
  headerKey_ = key;
  std::vector<Gtk::Widget*> widgets;
  for (int i = 0; i < n && start + i < length; ++i) {
    const std::string text = dateLabel(days[start + i]->deliveryDate.value_or(""), wide_, false);
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_name("calendar_header_label_" + std::to_string(start + i));
    label->set_justify(Gtk::JUSTIFY_CENTER);
    label->set_xalign(0.5);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    if (wide_) {
      const auto cut = text.find('\n');
      // An empty text has no newline, so cut is npos; cut + 1 then wraps to 0 and both parts are
      // empty, without an out-of-range substr.
      Pango::AttrList attrs = sizedLines(text.substr(0, cut), text.substr(cut + 1));
      // Pango colours have 16 bits per channel; the factor 257 maps 0 to 255 exactly onto 0 to
      // 65535.
      auto foreground = Pango::Attribute::create_attr_foreground(
          static_cast<guint16>(theme.colorScheme.onPrimary.red() * 257),
          static_cast<guint16>(theme.colorScheme.onPrimary.green() * 257),
          static_cast<guint16>(theme.colorScheme.onPrimary.blue() * 257));
      attrs.insert(foreground);
      label->set_attributes(attrs);
    } else {
      colorLabel(*label, theme.colorScheme.onPrimary);
    }
    // A single day gets a calendar icon before its text, which puts the label inside a box.
    // headerLabels() relies on this shape.
    if (n == 1) {
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 5);
      row->set_halign(Gtk::ALIGN_CENTER);
      auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kCalendarMonth, 24);
      icon->setColor(toRgba(theme.colorScheme.onPrimary));
      row->pack_start(*icon, false, false);
      row->pack_start(*label, false, false);
      widgets.push_back(row);
    } else {
      widgets.push_back(label);
    }
  }
  labels_->setSlots(n);
  labels_->setLabels(widgets, d + 32);
  auto l10n = AppLocalizations::of(*this);
  std::string name = l10n ? l10n->screen_calendar_semantics_label_date() : "Datum";
  if (length > 0) {
    auto format = [&](int index) {
      auto day = CalendarDates::parseDeliveryDate(days[index]->deliveryDate);
      return day ? formatDaySkeleton(CalendarDates::berlinDate(*day), "yMMMMd", languageCode())
                 : std::string();
    };
    const std::string first = format(start);
    // Near the end of the list fewer than n days may follow, so the range ends at the last loaded
    // day: start 0 with n = 5 and 3 days gives index 2.
    const std::string last = format(std::min(start + n - 1, length - 1));
    name = l10n ? l10n->screen_calendar_semantics_label_date_range(first, last)
                : "Datum vom " + first + " bis " + last;
  }
  // The button's accessible name carries the range of dates, so a screen reader announces it in
  // one piece. With no days loaded it is just the word for the date.
  a11y::setName(*dateArea_, name);
}

// Reads the shown label texts back from the widgets, in order. A widget that is not a label itself
// is searched one level deep, which finds the text beside the icon of a single day.
std::vector<std::string> CalendarScreen::headerLabels() const {
  std::vector<std::string> out;
  if (labels_ == nullptr) return out;
  for (Gtk::Widget* widget : labels_->labels()) {
    Gtk::Label* label = dynamic_cast<Gtk::Label*>(widget);
    if (label == nullptr) {
      if (auto* box = dynamic_cast<Gtk::Box*>(widget)) {
        for (Gtk::Widget* child : box->get_children()) {
          if (auto* l = dynamic_cast<Gtk::Label*>(child)) label = l;
        }
      }
    }
    if (label != nullptr) out.push_back(label->get_text());
  }
  return out;
}

// The name read back from the accessibility object; a missing object or an unset name gives an
// empty string, as a std::string must not be made from a null pointer.
std::string CalendarScreen::dateAreaName() const {
  if (dateArea_ == nullptr) return {};
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(dateArea_->gobj()));
  const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
  return name ? name : "";
}

}  // namespace mensalo
