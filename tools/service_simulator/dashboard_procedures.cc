/*
 * Serves portion, revenue and cost figures computed on the fly from a few base values per cost
 * centre, and plays out their calculation with a timer. A request is checked and turned into a
 * Query; Dashboard::figures then builds the sums for the period and for the one before it. When a
 * calculation is due, the handler stores a Calculation, replies with stale figures and schedules
 * step, which publishes a record and reschedules itself until nothing is pending. Finishing enters
 * the query's key in `calculated`, and that entry is what lets later replies be fresh. The
 * procedure and the control switch share one Dashboard.
 */
#include "dashboard_procedures.h"

#include <date/date.h>
#include <date/tz.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "mensalo/async/scheduler.h"
#include "simulator.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;
using Day = date::sys_days;

// Blanks are dropped and letters lowered first, so "Super Admin" becomes "superadmin" and passes.
// The cast to unsigned char keeps std::tolower defined for bytes above 127.
bool isAdministrator(const std::string& role) {
  std::string r;
  for (char c : role)
    if (c != ' ') r.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return r == "admin" || r == "super-admin" || r == "super_admin" || r == "superadmin";
}

std::string dayText(Day day) {
  date::year_month_day ymd(day);
  char text[16];
  // Zero padding keeps the month within the first seven characters for years of four digits, which
  // monthText relies on: "2024-03-05" gives "2024-03".
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return text;
}

std::string monthText(Day day) {
  return dayText(day).substr(0, 7);
}

std::optional<Day> parseDay(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  int y = 0;
  unsigned m = 0, d = 0;
  char tail = 0;
  // The extra %c catches text after the day: "2024-03-05x" fills four fields and is refused, while
  // "2024-3-5" fills three and is accepted.
  if (std::sscanf(value.get<std::string>().c_str(), "%d-%u-%u%c", &y, &m, &d, &tail) != 3) {
    return std::nullopt;
  }
  date::year_month_day ymd{date::year(y), date::month(m), date::day(d)};
  if (!ymd.ok()) return std::nullopt;
  return Day(ymd);
}

Day today() {
  auto now = std::chrono::sys_time<std::chrono::milliseconds>(
      std::chrono::milliseconds(Scheduler::current().now()));
  auto local = date::locate_zone("Europe/Berlin")->to_local(now);
  // The local date is kept as a sys_days value, so later code can count days without a time zone.
  // At 23:30 UTC on 1 January Berlin already has 2 January, and that day is returned.
  return Day(date::floor<date::days>(local).time_since_epoch());
}

bool isWeekend(Day day) {
  date::weekday w(day);
  return w == date::Saturday || w == date::Sunday;
}

// A steady variation per day and cost centre, so the same period always shows the same figures.
double variation(Day day, const std::string& center) {
  std::uint64_t h =
      1469598103934665603ULL ^ static_cast<std::uint64_t>(day.time_since_epoch().count());
  for (char c : center)
    h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  h ^= h >> 29;
  // The remainder runs from 0 to 999, which puts the factor between 0.82 and 1.1197; a remainder
  // of 600 gives 1.0.
  return 0.82 + 0.3 * static_cast<double>(h % 1000) / 1000.0;
}

double rounded(double value) {
  return std::round(value * 100) / 100;
}

struct Center {
  std::string id;
  std::string number;
  std::string name;
  double portionsPerDay = 0;
  double price = 0;
  double recipeCost = 0;
  bool estimatedCosts = false;
  // A flag, not a month: the month that fails is worked out per query by failedMonth.
  bool failingMonth = false;
  Json failure = Json::object();
};

// Both ends belong to the period, and the handler refuses a `to` before `from`. Without a
// costCenterId the query covers the centres together.
struct Query {
  Day from;
  Day to;
  std::optional<std::string> costCenterId;
  bool ignoreWeekends = false;

  // Weekend handling is part of the key, so switching it makes the same dates count as not
  // calculated.
  std::string key() const {
    return dayText(from) + "|" + dayText(to) + "|" + costCenterId.value_or("*") + "|" +
           (ignoreWeekends ? "1" : "0");
  }
};

struct Calculation {
  std::string requestId;
  std::int64_t sequence = 0;
  std::int64_t total = 0;
  std::int64_t completed = 0;
  std::int64_t failed = 0;
  std::int64_t failing = 0;  // steps that will fail
  Timer timer;

  std::int64_t pending() const { return total - completed - failed; }
  Json record() const {
    return {{"requestId", requestId},    {"sequence", sequence}, {"total", total},
            {"completed", completed},    {"failed", failed},     {"pending", pending()},
            {"finished", pending() == 0}};
  }
};

struct Dashboard {
  // Weak because the handlers given to the router hold this object; a shared pointer here would
  // close a ring in which neither is freed.
  std::weak_ptr<wamp::LocalRouter> router;
  std::vector<Center> centers;
  std::int64_t stepMs = 450;
  std::string failureMessage;
  bool staleAfterCalculation = false;
  bool failure = false;
  // Periods whose calculation has finished, with the time it finished.
  std::map<std::string, std::int64_t> calculated;
  std::map<std::string, std::shared_ptr<Calculation>> running;

  std::vector<const Center*> selection(const Query& q) const {
    std::vector<const Center*> chosen;
    for (const auto& c : centers)
      if (!q.costCenterId || *q.costCenterId == c.id) chosen.push_back(&c);
    return chosen;
  }

  static std::set<std::string> months(Day from, Day to) {
    std::set<std::string> result;
    for (Day d = from; d <= to; d += date::days(1))
      result.insert(monthText(d));
    return result;
  }

  // Figures exist only for days that have happened: a period reaching past today ends today.
  static Day lastCounted(const Query& q) { return std::min(q.to, today()); }

  // The month whose calculation fails for a failing cost centre: the last one with figures.
  static std::string failedMonth(const Query& q) { return monthText(lastCounted(q)); }

  // The range's days from `from` up to `to`, both included (none when `to` lies before `from`).
  Json range(const Query& q, Day from, Day to, bool current, bool stale,
             std::int64_t pending) const {
    Json days = Json::array();
    double portions = 0, revenue = 0, costs = 0, estimatedPortions = 0;
    bool estimated = false;
    bool failedHere = false;
    std::vector<const Center*> chosen = selection(q);
    for (Day d = from; d <= to; d += date::days(1)) {
      if (q.ignoreWeekends && isWeekend(d)) continue;
      double dp = 0, dr = 0, dc = 0;
      bool dayEstimated = false;
      for (const Center* c : chosen) {
        // A failing centre adds nothing in the failed month, so the totals are partial. The
        // previous period is built with `current` false and is not cut this way.
        if (current && c->failingMonth && monthText(d) == failedMonth(q)) {
          failedHere = true;
          continue;
        }
        // The day is still listed, with zero figures, unless ignoreWeekends skipped it above.
        if (isWeekend(d)) continue;  // the schools are closed
        // Portions are rounded to whole numbers before money is derived from them: a base of 100
        // with a factor of 1.0 gives 80 on a Friday, and at a price of 4.50 a revenue of 360.
        double p = std::round(c->portionsPerDay * variation(d, c->id) *
                              (date::weekday(d) == date::Friday ? 0.8 : 1.0));
        dp += p;
        dr += p * c->price;
        dc += p * c->recipeCost;
        if (c->estimatedCosts) {
          dayEstimated = true;
          estimatedPortions += p;
        }
      }
      portions += dp;
      revenue += dr;
      costs += dc;
      estimated = estimated || dayEstimated;
      Json day = {{"date", dayText(d)}, {"portions", dp}, {"netRevenue", rounded(dr)}};
      if (dayEstimated) {
        day["estimatedRecipeCosts"] = rounded(dc);
        day["costEstimateBasis"] = "category_average";
      } else {
        day["recipeCosts"] = rounded(dc);
      }
      days.push_back(day);
    }
    Json totals = {{"portions", portions}, {"netRevenue", rounded(revenue)}};
    // One estimated day turns the whole sum into an estimate; estimatedCostPortions tells how many
    // portions rest on it.
    if (estimated) {
      totals["estimatedRecipeCosts"] = rounded(costs);
      totals["costEstimateBasis"] = "category_average";
      totals["estimatedCostPortions"] = estimatedPortions;
    } else {
      totals["recipeCosts"] = rounded(costs);
    }
    // While stale, dirtyPeriods is at least 1 even with nothing pending; with 6 pending steps it
    // is 6.
    Json result = {{"totals", totals},
                   {"days", days},
                   {"dirtyPeriods", stale ? std::max<std::int64_t>(pending, 1) : 0},
                   {"failedPeriods", failedHere ? 1 : 0},
                   {"partial", failedHere}};
    if (failedHere) {
      Json failures = Json::array();
      Json failedCenters = Json::array();
      for (const Center* c : chosen) {
        // failedMonth depends on the query and today's date, not on the centre, so a month that
        // failed for one failing centre failed for the others chosen too.
        if (!c->failingMonth) continue;
        Json failure = c->failure;
        failure["costCenterId"] = c->id;
        failure["month"] = failedMonth(q);
        failure["retryAt"] = Scheduler::current().now() + 15 * 60 * 1000;
        failures.push_back(failure);
        failedCenters.push_back(c->id);
      }
      result["failures"] = failures;
      result["failedCostCenters"] = failedCenters;
    }
    return result;
  }

  Json figures(const Query& q, bool stale, const std::optional<Json>& progress) const {
    // Both ends count, hence the extra day. For 1 to 10 March 2024 with today on 4 March the
    // length is 10, the previous period starts on 20 February and stops on 23 February, four days
    // against four.
    auto length = q.to - q.from + date::days(1);
    Day previousFrom = q.from - length;
    // Like with like: the previous period counts as many of its days as the current one has
    // had so far.
    Day previousTo = previousFrom + (lastCounted(q) - q.from);
    std::int64_t pending = progress ? progress->value("pending", 0) : 0;
    Json current = range(q, q.from, lastCounted(q), true, stale, pending);
    auto done = calculated.find(q.key());
    // A refresh has removed the entry before this runs, so calculatedAt is missing until the new
    // run ends.
    if (done != calculated.end()) current["calculatedAt"] = done->second;
    Json centersJson = Json::array();
    for (const auto& c : centers)
      centersJson.push_back({{"id", c.id}, {"number", c.number}, {"name", c.name}});
    Json reply = {{"schemaVersion", 1},
                  {"from", dayText(q.from)},
                  {"to", dayText(q.to)},
                  {"current", current},
                  {"previous", range(q, previousFrom, previousTo, false, stale, pending)},
                  {"costCenters", centersJson},
                  {"revenueAvailable", true},
                  // Revenue at today's prices, before any invoice is booked.
                  {"revenueBasis", "provisional_food_accounting"},
                  {"costBasis", "published_recipe_delivery_date_prices"}};
    if (progress) reply["progress"] = *progress;
    return reply;
  }

  // One step per chosen centre and calendar month touched by either period. 1 to 30 March 2024
  // reaches back to 31 January, so three months and two centres make 6 steps.
  std::int64_t steps(const Query& q) const {
    auto length = q.to - q.from + date::days(1);
    auto ms = months(q.from - length, q.to);
    return static_cast<std::int64_t>(selection(q).size() * ms.size());
  }

  // A failing centre has one failed month, hence one failing step.
  std::int64_t failingSteps(const Query& q) const {
    std::int64_t n = 0;
    if (lastCounted(q) < q.from) return 0;  // nothing to calculate yet
    for (const Center* c : selection(q))
      n += c->failingMonth ? 1 : 0;
    return n;
  }

  // With 6 steps, one of them failing, pending is above 1 for five ticks, which complete; on the
  // sixth 1 > 1 is false and the step fails. The record then shows 5 completed, 1 failed and 0
  // pending.
  void step(const std::string& requestId, const std::string& topic, const std::string& key) {
    auto it = running.find(requestId);
    if (it == running.end()) return;
    auto calc = it->second;
    // The failing steps come last, as a retried calculation would report them.
    if (calc->pending() > calc->failing - calc->failed) {
      ++calc->completed;
    } else {
      ++calc->failed;
    }
    ++calc->sequence;
    if (auto r = router.lock()) r->publish(topic, Json::array({calc->record()}));
    if (calc->pending() == 0) {
      calculated[key] = Scheduler::current().now();
      running.erase(it);
      return;
    }
    schedule(calc, topic, key);
  }

  void schedule(const std::shared_ptr<Calculation>& calc, const std::string& topic,
                const std::string& key) {
    std::string id = calc->requestId;
    // The callback carries the id, not the calculation: holding `calc` would make the timer's
    // callback own the object that holds the timer.
    calc->timer.start(stepMs, [this, id, topic, key]() { step(id, topic, key); });
  }
};

Center centerOf(const Json& c) {
  Center center;
  center.id = c.value("id", "");
  center.number = c.value("number", "");
  center.name = c.value("name", "");
  center.portionsPerDay = c.value("portionsPerDay", 0.0);
  center.price = c.value("price", 0.0);
  center.recipeCost = c.value("recipeCost", 0.0);
  center.estimatedCosts = c.value("estimatedCosts", false);
  center.failingMonth = c.value("failingMonth", false);
  center.failure = c.value("failure", Json::object());
  return center;
}

void invalid(const Reply& reply, const std::string& message) {
  reply->error("wamp.error.invalid_argument", Json::array(), Json{{"userMessage", message}});
}

}  // namespace

void registerDashboardProcedures(ServiceSimulator& simulator) {
  Json data = readJson(simulator.dataDir() + "/dashboard.json");
  auto dashboard = std::make_shared<Dashboard>();
  dashboard->router = simulator.router();
  dashboard->stepMs = data.value("stepMs", 450);
  dashboard->failureMessage = data.value("failureMessage", "");
  for (const auto& c : data.value("costCenters", Json::array()))
    dashboard->centers.push_back(centerOf(c));

  simulator.router()->registerProcedure(
      ServiceSimulator::topic("get.management.dashboard"),
      [dashboard](const wamp::LocalRouter::CallContext& call, Reply reply) {
        if (!isAdministrator(call.authrole)) {
          reply->error("wamp.error.not_authorized", Json::array(),
                       Json{{"userMessage", "Nur für die Verwaltung."}});
          return;
        }
        if (dashboard->failure) {
          reply->error(ServiceSimulator::topic("error.management.dashboard"), Json::array(),
                       Json{{"userMessage", dashboard->failureMessage}});
          return;
        }
        const Json& kw = call.kwargs;
        Query q;
        Day end = today();
        q.to = end;
        // Thirty days with today included. A bound that is given replaces its own default and
        // leaves the other.
        q.from = end - date::days(29);
        if (kw.contains("from")) {
          auto from = parseDay(kw["from"]);
          if (!from) return invalid(reply, "Das Startdatum ist ungültig.");
          q.from = *from;
        }
        if (kw.contains("to")) {
          auto to = parseDay(kw["to"]);
          if (!to) return invalid(reply, "Das Enddatum ist ungültig.");
          q.to = *to;
        }
        if (q.to < q.from) return invalid(reply, "Der Zeitraum endet vor seinem Beginn.");
        // A difference of 731 still passes, which is 732 days counted with both ends. The bound
        // also limits the loops that walk the period day by day.
        if (q.to - q.from > date::days(731)) {
          return invalid(reply, "Der Zeitraum darf höchstens zwei Jahre umfassen.");
        }
        if (kw.contains("costCenterId")) {
          if (!kw["costCenterId"].is_string()) return invalid(reply, "Unbekannte Kostenstelle.");
          q.costCenterId = kw["costCenterId"].get<std::string>();
          if (dashboard->selection(q).empty()) return invalid(reply, "Unbekannte Kostenstelle.");
        }
        q.ignoreWeekends = kw.value("ignoreWeekends", false) == true;
        const bool refresh = kw.value("refresh", false) == true;
        const std::string key = q.key();
        const bool done = dashboard->calculated.count(key) > 0;

        auto progressId = kw.find("progressId");
        if (progressId != kw.end() && progressId->is_string() && (refresh || !done)) {
          if (refresh) dashboard->calculated.erase(key);
          auto calc = std::make_shared<Calculation>();
          calc->requestId = progressId->get<std::string>();
          calc->total = dashboard->steps(q);
          calc->failing = dashboard->failingSteps(q);
          // Stored before the first tick, because step finds the calculation by its id. The reply
          // goes out before scheduling and carries sequence 0; the first published record has 1.
          dashboard->running[calc->requestId] = calc;
          reply->result(Json::array({dashboard->figures(q, true, calc->record())}));
          dashboard->schedule(
              calc, ServiceSimulator::topic("progress.management.dashboard." + calc->requestId),
              key);
          return;
        }
        // Nothing is started on this path, so an uncalculated period stays stale until a request
        // with a progress id has run its calculation.
        bool stale = !done || dashboard->staleAfterCalculation;
        reply->result(Json::array({dashboard->figures(q, stale, std::nullopt)}));
      });

  // Returns a status number and fills `reason` for a 400. The switches hold until a later call
  // changes them; a query without switches gives 204.
  simulator.addControl("dashboard", [dashboard](const std::map<std::string, std::string>& query,
                                                const std::string&, std::string& reason) {
    for (const auto& [name, value] : query) {
      if (value != "true" && value != "false") {
        reason = name + " must be true or false";
        return 400;
      }
      if (name == "stale") {
        dashboard->staleAfterCalculation = value == "true";
      } else if (name == "failure") {
        dashboard->failure = value == "true";
      } else {
        reason = "unknown switch " + name;
        return 400;
      }
    }
    return 204;
  });
}

}  // namespace mensalo::simulator
