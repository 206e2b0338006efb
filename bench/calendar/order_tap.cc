/*
 * Puts a calendar screen in a real window, connects it through a client session to a backend in
 * the same process, and times repeated clicks on one dish card's order button. The backend answers
 * an order call by changing its cart, replying, then publishing the cart and the dish's day. A run
 * lasts until the day event is in, no dish is pending and a frame is painted; the same card is
 * then refreshed directly as the yardstick. Setup has an order: backend procedures, session,
 * current user, service, window. All waiting is done by iterating the main context, which also
 * drives the frames.
 */
#include "bench/calendar/order_tap.h"

#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/calendar/bench_week.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/local_router.h"
#include "mensalo/wamp/session.h"
#include "mensalo/wamp/wampcra.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/food_day.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/calendar/calendar_day_column.h"
#include "src/screens/calendar/calendar_screen.h"
#include "src/screens/calendar/dish_card.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "src/services/settings_service.h"
#include "src/widgets/day_pager.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/dish_rich_text.h"

namespace mensalo::bench {

namespace {

constexpr const char* kRealm = "mensalo";

std::string topic(const std::string& name) {
  return std::string(kRealm) + "." + name;
}

// CPU time of all the process's threads, so time the loop spends blocked waiting for an event or a
// frame slot adds nothing.
gint64 cpuNowUs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<gint64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The backend of the benchmark: weeks of five days with three groups of three dishes (the third
// ordered in several portions), a cart, and the two topics after each order or removal, as the
// service simulator sends them (the whole day of the dish).
class Backend {
 public:
  // The registered handlers keep `this`, so the object has to stay at its address for as long as
  // the router can call them.
  explicit Backend(std::shared_ptr<wamp::LocalRouter> router) : router_(std::move(router)) {
    router_->registerProcedure(topic("get.caller.food.plan"), [this](auto& call, auto reply) {
      auto monday = CalendarDates::parseDeliveryDate(call.kwargs.value("monday", ""));
      Json days = Json::array();
      // A date that does not parse still gets a reply, with an empty list of days.
      if (monday) {
        const TZDateTime first = CalendarService::getMonday(*monday);
        for (int d = 0; d < 5; ++d)
          days.push_back(dayMap(CalendarDates::addDays(first, d)));
      }
      reply->result(Json::array({{{"foodDays", days}}}));
    });
    router_->registerProcedure(topic("get.caller.cart"), [this](auto&, auto reply) {
      reply->result(Json::array({cartMap()}));
    });
    // Makes the handler for both directions: add and remove differ only in `inCart`, and both
    // answer and publish alike.
    auto change = [this](bool inCart) {
      return [this, inCart](const wamp::LocalRouter::CallContext& call,
                            std::shared_ptr<wamp::LocalRouter::Reply> reply) {
        const std::string id = call.kwargs.value("dishId", "");
        if (inCart) {
          cart_.insert(id);
        } else {
          cart_.erase(id);
        }
        // The cart is changed before this point, so both events already carry the new state; the
        // caller gets its answer first, then the cart, then the day.
        reply->result();
        router_->publishTo(call.authid, topic("changed.caller.cart"), Json::array({cartMap()}));
        // Only dishes already sent in some day are known here; for another id the cart event goes
        // out but no day event.
        auto day = dayOfDish_.find(id);
        if (day != dayOfDish_.end()) {
          router_->publishTo(call.authid, topic("updated.simple.food.day"),
                             Json::array({dayMap(day->second)}));
        }
      };
    };
    router_->registerProcedure(topic("add.caller.order.to.cart"), change(true));
    router_->registerProcedure(topic("remove.caller.cart.entry"), change(false));
  }

 private:
  // Builds a day from the current cart, so calling it again after a change yields the updated day.
  Json dayMap(const TZDateTime& day) {
    const std::string date = CalendarDates::wireText(day);
    Json groups = benchMealGroups([&](int g, int m) {
      // The first ten characters of the date keep ids unique across days: a text starting
      // 2026-03-02 gives "2026-03-02-0-1" for group 0, meal 1.
      const std::string id = date.substr(0, 10) + "-" + std::to_string(g) + "-" + std::to_string(m);
      // When a day is sent again, `day` refers to an element of this same map; that works because
      // std::map assignments and insertions leave references to its elements valid.
      dayOfDish_[id] = day;
      const bool inCart = cart_.count(id) > 0;
      Json dish = benchDish(id, day.millisecondsSinceEpoch(), 0.2 + 0.1 * m);
      dish["inCartForOrder"] = inCart;
      dish["inCartForCancellation"] = false;
      dish["cartAmount"] = inCart ? 1 : 0;
      dish["allowMultipleDishOrders"] = g == 2;
      return dish;
    });
    return {{"deliveryDate", date}, {"mealsGroups", groups}};
  }
  // The cart is a set, so adding a dish twice still gives one entry, with amount 1.
  Json cartMap() const {
    Json entries = Json::array();
    for (const std::string& id : cart_)
      entries.push_back({{"dishId", id}, {"amount", 1}});
    return {{"entries", entries}};
  }

  std::shared_ptr<wamp::LocalRouter> router_;
  std::set<std::string> cart_;
  std::map<std::string, TZDateTime> dayOfDish_;
};

// Tests the condition before each blocking iteration and has no timeout: something must still wake
// the loop until `done` holds.
void runUntil(const std::function<bool()>& done) {
  while (!done())
    g_main_context_iteration(nullptr, TRUE);
}

// Runs until the window has painted a frame asked for now, and the loop has nothing left to do.
void settleFrame(Gtk::Window& window) {
  // The window must be realized by now, since an unrealized one has no frame clock.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window.gobj()));
  bool painted = false;
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  // Without this request an unchanged window might paint no frame, and the wait below would not
  // end.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  runUntil([&] { return painted; });
  // The handler writes to a local flag, so it must be gone before this function returns.
  g_signal_handler_disconnect(clock, handler);
  while (g_main_context_pending(nullptr))
    g_main_context_iteration(nullptr, FALSE);
}

// Takes a copy because it sorts; for an even count it returns the upper middle value, so 1, 2, 3,
// 4 gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

const char* kindName(CalendarChange::Kind kind) {
  switch (kind) {
    case CalendarChange::Kind::orderPending:
      return "pending mark";
    case CalendarChange::Kind::dishes:
      return "expected state";
    case CalendarChange::Kind::cart:
      return "cart event";
    case CalendarChange::Kind::foodDays:
      return "food-day event";
    default:
      return "other";
  }
}

// The card's input as the day column makes it.
DishCardInput inputOf(const FoodDay& day, const MealGroup& group, const Meal& meal,
                      Gtk::Widget& screen) {
  DishCardInput input;
  input.title = meal.name.value_or("");
  input.dish = &*meal.dish;
  input.isDish = true;
  input.description = meal.dish->dishDescription ? &*meal.dish->dishDescription : nullptr;
  input.dishKey = CalendarService::buildDishPendingKey(day, group, meal);
  input.mealGroupKey = CalendarService::buildMealGroupPendingKey(day, group);
  input.cardId = *input.dishKey;
  input.l10n = AppLocalizations::current();
  input.textContext = dishTextContextOf(screen);
  // A plain pointer to the object that `input.l10n` holds, hence set after it.
  input.textContext.localizations = input.l10n.get();
  return input;
}

}  // namespace

void runOrderTapBench(int runs) {
  auto router = wamp::InProcessTransport::testRouter(kRealm);
  Backend backend(router);
  SettingsService settingsService;
  AuthenticationService auth(settingsService);
  auto settings = std::make_shared<Settings>(std::string("bench"));
  settings->cartHint = false;
  auth.settings = settings;
  auto user = std::make_shared<User>();
  user->username = "10001";
  auto client = std::make_unique<wamp::Client>(wamp::ClientConfig{
      "10001", kRealm,
      std::make_shared<wamp::WampCraAuthentication>(wamp::InProcessTransport::kTestSecret),
      std::make_shared<wamp::InProcessTransport>(router)});
  Subscription sessions = client->connect({}).listen(
      [&](const std::shared_ptr<wamp::Session>& s) { user->session = s; });
  // The session arrives through the loop; the user becomes current, and the service starts, only
  // once it is there.
  runUntil([&] { return user->session != nullptr; });
  auth.currentUser = user;
  CalendarService service(auth);
  service.init();

  auto provider = std::make_shared<ServiceProvider>();
  provider->settings = settings;
  // The provider gets plain addresses of locals. The window is declared after them and so is
  // destroyed first.
  provider->calendarService = &service;
  provider->authenticationService = &auth;
  Gtk::Window window;
  window.set_default_size(1600, 900);
  auto* host = Gtk::make_managed<DialogHost>();
  ServiceProvider::install(*host, provider);
  auto* screen = Gtk::make_managed<CalendarScreen>();
  host->add(*screen);
  window.add(*host);
  window.show_all();
  // The page stands: the week loaded, the days built, the row at rest.
  runUntil([&] {
    return service.foodDays().size() >= 5 && screen->pager()->hasClient() &&
           !screen->pager()->isScrolling() && !screen->pager()->visiblePages().empty();
  });
  for (int i = 0; i < 10; ++i)
    settleFrame(window);

  // The first single-order dish of the first day shown.
  const int page = screen->pager()->visiblePages().front();
  DayColumn* column = screen->column(page);
  // The column's cards are read only after its building is finished and drawn.
  column->finishBuilding();
  settleFrame(window);
  DishCard* card = column->cards().front();
  const FoodDay& day = *service.foodDays()[static_cast<std::size_t>(page)];
  const MealGroup& group = day.mealsGroups->front();
  const Meal& meal = group.meals->front();
  int shownCards = 0;
  // Counts the cards of all built pages, which can be more than the visible ones.
  for (int p : screen->pager()->builtPages()) {
    if (DayColumn* c = screen->column(p)) shownCards += static_cast<int>(c->cards().size());
  }

  // Cards shown anew by each change, read after the screen has rendered it.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> most;
  DishCard::Counts last = DishCard::counts();
  Subscription changes = service.onChange().listen([&](const CalendarChange& change) {
    const DishCard::Counts now = DishCard::counts();
    auto& seen = most[kindName(change.kind)];
    // The counters are running totals, so a change's share is the difference from the last
    // reading: 40 then 42 means 2 cards, kept if no earlier change of this kind had more.
    seen.first = std::max(seen.first, now.refreshes - last.refreshes);
    seen.second = std::max(seen.second, now.orderControls - last.orderControls);
    last = now;
  });
  int foodDayEvents = 0;
  Subscription foodDays = service.onFoodDaysChange().listen(
      [&](const CalendarService::FoodDayList&) { ++foodDayEvents; });

  std::vector<double> taps;
  std::vector<double> alone;
  for (int run = 0; run < runs; ++run) {
    const int before = foodDayEvents;
    // The direct refresh at the end of the previous run also moves the counters; reading them anew
    // keeps it from being charged to this tap's first change.
    last = DishCard::counts();
    gint64 start = cpuNowUs();
    card->orderButton()->clicked();
    // Both conditions are needed, as the day event and the end of the pending state need not come
    // together.
    runUntil([&] {
      return foodDayEvents > before && service.pendingOrderEvent().pendingDishIds().empty();
    });
    settleFrame(window);
    taps.push_back(static_cast<double>(cpuNowUs() - start));

    // Made before the clock starts, so only the refresh and its frame are timed.
    const DishCardInput input = inputOf(day, group, meal, *screen);
    start = cpuNowUs();
    card->refresh(input, service.pendingOrderEvent());
    settleFrame(window);
    alone.push_back(static_cast<double>(cpuNowUs() - start));
  }

  const double tap = median(taps) / 1000.0;
  const double one = median(alone) / 1000.0;
  std::printf(
      "order tap on a five-day page of %d dishes a day (%d cards built), median of %d runs,\n"
      "CPU time of the process (the in-process backend's share included)\n",
      9, shownCards, runs);
  std::printf("  one card refreshed alone, to its frame %8.2f ms\n", one);
  std::printf("  the whole tap, to the settled frame    %8.2f ms\n", tap);
  // With 6 ms for the tap and 4 ms for the single card this prints 1.50; a zero yardstick prints
  // 0.
  std::printf("  ratio                                  %8.2f (target at most 2)\n",
              one > 0 ? tap / one : 0.0);
  std::printf(
      "  cards shown anew per change, most of any run (whole / order control only;\n"
      "  target at most 2 per change):\n");
  // Only kinds that occurred have a row, sorted by their printed name.
  for (const auto& [kind, counts] : most) {
    std::printf("    %-16s %3llu / %llu\n", kind.c_str(),
                static_cast<unsigned long long>(counts.first),
                static_cast<unsigned long long>(counts.second));
  }
  // Both listeners refer to locals of this function, so they end while those still exist.
  changes.cancel();
  foodDays.cancel();
}

}  // namespace mensalo::bench
