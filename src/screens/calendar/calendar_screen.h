#pragma once

#include <date/date.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/screens/screen.h"

namespace Gtk {
class Button;
class Label;
class Overlay;
}  // namespace Gtk

namespace mensalo {

class AuthenticationService;
class CalendarDayColumns;
class CalendarHeaderLabels;
class CalendarScreenState;
class CalendarService;
class DayColumn;
class DayPager;
class LinkedDayScroll;
class LinkedDayScrollbar;
class WidgetFrameWaiter;

// The index in the loaded days of the first day the header names: the current day, held where
// a whole page of days still follows it; 0 without days.
int computeCalendarLabelStartIndex(int dayIndex, int length, int daysPerPage);

// The meal plan of a signed-in customer: the cart bar, a header with the day buttons and the
// dates of the days shown (a tap opens the date picker), and the row of day columns, one to five
// side by side after the window's width. The loaded weeks, the current day and the groups'
// visibility live in the calendar service, so the screen opens again where it was left; a
// customer whose account is locked sees only a notice. The service's changes come in through one
// stream into the screen's state (CalendarScreenState), and render() shows what they touched.
class CalendarScreen : public Screen {
 public:
  // From this window width on the header is the wide one.
  static constexpr int kWideFrom = 1100;

  CalendarScreen();
  ~CalendarScreen() override;

  // The current day after a date was picked with n days per page: the picked day, moved back
  // so that a whole page of its week's Monday to Friday can follow it, never before its Monday.
  static TZDateTime currentDayAfterPick(const date::year_month_day& picked, int daysPerPage);

  // What tests look at and press.
  DayPager* pager() const { return pager_; }
  CalendarScreenState* state() const { return state_.get(); }
  CalendarDayColumns* columns() const { return columns_.get(); }
  DayColumn* column(int index) const;
  bool showsLockedNotice() const { return locked_ != nullptr; }
  // The header's date labels as shown, left to right ("Montag - 2. März 2026").
  std::vector<std::string> headerLabels() const;
  std::string dateAreaName() const;
  Gtk::Button* previousButton() const { return previous_; }
  Gtk::Button* nextButton() const { return next_; }
  Gtk::Button* dateArea() const { return dateArea_; }
  // Opens the date picker; completes when the picked week is loaded (at once when cancelled).
  Future<void> openDatePicker();
  const Future<void>& lastPick() const { return lastPick_; }

 protected:
  void onAttached(ServiceProvider& provider) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void buildLayout();
  void buildHeader();
  void buildPages();
  void showLocked(bool locked);
  bool clientLocked() const;
  // The dependency hook: days per page from the window's width, then the start-up load.
  void applyWindowWidth(int width);
  void setPageController(int daysPerPage);
  // Shows what the state marks stale and nothing else: the pages matched to the loaded days,
  // the cards and order controls the changes touched, the header.
  void render();
  void syncPages();
  void refreshHeader();
  std::string dateLabel(const std::string& deliveryDate, bool wide, bool markup) const;
  std::string languageCode() const;
  bool alive(const std::weak_ptr<bool>& token) const { return !token.expired() && mounted(); }

  CalendarService* service_ = nullptr;
  AuthenticationService* auth_ = nullptr;

  // Declared before what waits on frames.
  std::unique_ptr<WidgetFrameWaiter> frames_;
  std::unique_ptr<CalendarScreenState> state_;
  std::unique_ptr<LinkedDayScroll> linked_;
  std::unique_ptr<CalendarDayColumns> columns_;

  int windowWidth_ = 0;
  bool wide_ = false;
  // The day records the pager's pages were built for.
  std::vector<const void*> shownDays_;
  // What the header shows and how it is styled, to skip work that would change nothing.
  std::string headerKey_;
  std::string headerStyle_;

  Gtk::Box* body_ = nullptr;
  Gtk::Widget* locked_ = nullptr;
  Gtk::Box* header_ = nullptr;
  Gtk::Widget* headerSurface_ = nullptr;
  Gtk::Button* previous_ = nullptr;
  Gtk::Widget* previousLoading_ = nullptr;
  Gtk::Button* next_ = nullptr;
  Gtk::Widget* nextLoading_ = nullptr;
  Gtk::Button* dateArea_ = nullptr;
  Gtk::Label* loadingText_ = nullptr;
  CalendarHeaderLabels* labels_ = nullptr;
  Gtk::Overlay* pagesOverlay_ = nullptr;
  DayPager* pager_ = nullptr;
  LinkedDayScrollbar* scrollbar_ = nullptr;

  Subscription userSubscription_;
  Future<void> lastPick_ = Future<void>::ready();
  sigc::connection themeChanged_;
  sigc::connection mapped_;
};

}  // namespace mensalo
