#pragma once

#include <glibmm/refptr.h>

#include <memory>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/models/food_day.h"
#include "src/models/news.h"

namespace Gtk {
class Adjustment;
}

namespace mensalo {

class AuthenticationService;
class CalendarService;
class FeedbackService;
class NewsService;

// What the customer home screen keeps between its drawings: the news and today's food day as
// the services last delivered them, the streams it follows, and the wide layout's scrolling.
struct DashboardScreenState {
  std::vector<News> newsList;
  // The news item the carousel shows; the news button and card open it.
  int newsIndex = 0;
  // A news refresh was started and no list (nor a failure) has come since.
  bool isNewsLoading = false;
  std::shared_ptr<FoodDay> today;
  Subscription userSubscription;
  Subscription newsSubscription;
  Subscription foodDaysSubscription;
  Subscription feedbackSubscription;
  AuthenticationService* authenticationService = nullptr;
  CalendarService* calendarService = nullptr;
  NewsService* newsService = nullptr;
  FeedbackService* feedbackService = nullptr;
  // The wide layout's scroll position and its own scrollbar.
  Glib::RefPtr<Gtk::Adjustment> desktopScrollController;
  int desktopScrollbarEpoch = 0;
  bool desktopScrollbarVisible = false;
  double lastMaxScrollExtent = -1;
  double lastViewportDimension = -1;
  bool scrollbarRefreshScheduled = false;
  int scrollbarRefreshRetries = 0;
};

}  // namespace mensalo
