// Building the food plan records from a four-week reply, against plain JSON parsing of the same
// text; and a whole week load through the calendar service (the reply's decoding, the records and
// the merge into the loaded plan) against plain parsing of that reply. Prints both ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/messages.h"
#include "mensalo/wamp/session.h"
#include "mensalo/wamp/transport.h"
#include "mensalo/wamp/wampcra.h"
#include "src/config/app_wamp_json_serializer.h"
#include "src/models/food_day.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/calendar_dates.h"
#include "src/services/calendar_service.h"
#include "src/services/settings_service.h"

namespace mensalo {
namespace {

// Builds synthetic food plan replies and times how the app's records and calendar service cope
// with them, next to plain JSON parsing. One half works on a four-week text directly: parse it,
// build the days from it, or merge one changed day into them. The other half drives a real client
// and calendar service over a transport that answers from a prepared text, with a virtual clock
// that must be drained before a result can be read. Both halves take their meals from the same
// generators, and the texts are built once and kept. main turns the recorded times into two
// ratios.
Json dishMap(int day, int group, int dish) {
  std::string id = std::to_string(day) + "-" + std::to_string(group) + "-" + std::to_string(dish);
  Json sections = Json::array();
  for (int i = 0; i < 4; ++i) {
    sections.push_back(Json::object({{"text", "Abschnitt " + std::to_string(i) + " von " + id},
                                     {"color", 0x336699},
                                     {"bold", i == 0},
                                     {"sourceIndex", i}}));
  }
  sections.push_back(
      Json::object({{"text", "A,G"}, {"superscript", true}, {"tooltip", "Allergene"}}));
  // These two lists go into the reply twice, once inside dishDescription and once on the dish
  // itself, so both places have to be decoded.
  Json allergens = Json::array({Json::object({{"id", "a1"}, {"name", "Gluten"}}),
                                Json::object({{"id", "a2"}, {"name", "Ei"}})});
  Json additives = Json::array({Json::object({{"id", "z1"}, {"name", "Farbstoff"}})});
  Json nutritions = Json::array();
  for (const char* name : {"Energie", "Fett", "Kohlenhydrate", "Eiweiß", "Salz"}) {
    nutritions.push_back(
        Json::object({{"id", name},
                      {"name", name},
                      {"unit", Json::object({{"unit", "g"}, {"name", "Gramm"}, {"factor", 1.0}})},
                      {"dose", 12.5},
                      {"normedDose", 3.25},
                      {"dosePer100g", 4.0}}));
  }
  // Only dish 0 of a group is marked as ordered. deliveryDate moves on by 86400000 per day, the
  // milliseconds in 24 hours.
  return Json::object(
      {{"id", "dish-" + id},
       {"revision", "r1"},
       {"name", "Gericht " + id},
       {"description", "Beschreibung von Gericht " + id},
       {"dishDescription", Json::object({{"textSections", sections},
                                         {"allergens", allergens},
                                         {"additives", additives},
                                         {"translations", Json::object({{"en", "Dish " + id}})}})},
       {"deliveryDate", 1772406000000 + day * 86400000LL},
       {"mealId", "meal-" + id},
       {"mealGroupId", "group-" + std::to_string(group)},
       {"isArticleBased", false},
       {"maxAmount", 3},
       {"amount", 1},
       {"cartAmount", 0},
       {"planningSlotId", "slot-" + id},
       {"ordered", dish == 0},
       {"canceled", false},
       {"inCartForOrder", false},
       {"inCartForCancellation", false},
       {"isCancelable", true},
       {"isOrderable", true},
       {"allowMultipleDishOrders", false},
       {"normedDishWeight", 350.0},
       {"dishWeight", 400.0},
       {"allergens", allergens},
       {"additives", additives},
       {"nutritions", nutritions},
       {"caloriesPer100g", 180.5},
       {"co2Per100g", 0.21},
       {"hasLoadedFoodProperties", true}});
}

// The five meals of a meal group on a day.
Json mealsOf(int day, int group) {
  Json meals = Json::array();
  for (int dish = 0; dish < 5; ++dish) {
    meals.push_back(Json::object({{"id", "m" + std::to_string(dish)},
                                  {"name", "Menü " + std::to_string(dish)},
                                  {"mealId", "meal-" + std::to_string(dish)},
                                  {"orderNumber", dish},
                                  {"orderable", true},
                                  {"grossPrice", 3.9},
                                  {"dish", dishMap(day, group, dish)}}));
  }
  return meals;
}

// Twenty days of four groups with five meals each make 400 dishes. The result is text, not a Json
// value, so that the benchmarks start from what a parser would be given.
std::string fourWeekReply() {
  Json days = Json::array();
  for (int day = 0; day < 20; ++day) {
    Json groups = Json::array();
    for (int group = 0; group < 4; ++group) {
      Json meals = mealsOf(day, group);
      groups.push_back(Json::object({{"id", "g" + std::to_string(group)},
                                     {"name", "Linie " + std::to_string(group)},
                                     {"mealGroupId", "group-" + std::to_string(group)},
                                     {"orderNumber", group},
                                     {"meals", meals}}));
    }
    days.push_back(Json::object(
        {{"deliveryDate", "2026-03-" + std::to_string(2 + day)}, {"mealsGroups", groups}}));
  }
  return days.dump();
}

const std::string& replyText() {
  static const std::string text = fourWeekReply();
  return text;
}

// Expects an array with one element per day. Reserving first keeps regrowth of the vector out of
// the measured time.
std::vector<FoodDay> buildPlan(const Json& reply) {
  std::vector<FoodDay> plan;
  plan.reserve(reply.size());
  for (const Json& day : reply)
    plan.push_back(FoodDay::fromMap(day));
  return plan;
}

void BM_ParseOnly(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Json::parse(replyText()));
}

// The parse is part of this time, so a ratio of 2 against BM_ParseOnly means that building the
// records costs as much as parsing.
void BM_ParseAndBuild(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(buildPlan(Json::parse(replyText())));
}

void BM_MergeDayEvent(benchmark::State& state) {
  auto plan = buildPlan(Json::parse(replyText()));
  // Index 7 is the eighth day of the reply. Its first dish was generated as ordered, so setting
  // the flag to false makes the event differ from the plan.
  Json event = Json::parse(replyText())[7];
  event["mealsGroups"][0]["meals"][0]["dish"]["ordered"] = false;
  std::string eventText = event.dump();
  // The plan lives across iterations: the first round brings in the change, and later ones merge
  // the same event again. Parsing the event is timed too.
  for (auto _ : state) {
    Json parsed = Json::parse(eventText);
    auto date = parsed.value("deliveryDate", "");
    for (auto& day : plan) {
      if (day.deliveryDate == date) day.updateFromMap(parsed);
    }
    // Makes the compiler treat the plan's memory as observed, so that the merge is not optimised
    // away.
    benchmark::ClobberMemory();
  }
}

// ---- a week through the calendar service ----

// Answers the opening with a WELCOME and every CALL with the same recorded RESULT text, so that
// only the client's side is measured: decoding the text, the session and the service.
class ReplayTransport final : public wamp::Transport {
 public:
  // resultArgs is the JSON text of the whole argument list, brackets included; send() pastes it
  // unchanged into the RESULT.
  explicit ReplayTransport(std::string resultArgs)
      : wamp::Transport(std::make_shared<AppWampJsonSerializer>()),
        resultArgs_(std::move(resultArgs)) {}

  void open(wamp::TransportEvents events, int) override {
    events_ = std::move(events);
    open_ = true;
    // Posted instead of called, so that the client's handler runs from the scheduler and not
    // inside open().
    Scheduler::current().post([this] { events_.onOpen(); });
  }
  void send(const Json& message) override {
    const auto kind = message[0].get<int>();
    std::string text;
    if (kind == wamp::kHello) {
      text = R"([2,1,{"authid":"10001","authrole":"user","authmethod":"wampcra","roles":{}}])";
    } else if (kind == wamp::kCall) {
      // The RESULT must repeat the request id of the CALL, since that is how a WAMP client finds
      // the waiting call. A CALL with id 3 gets "[50,3,{},...]".
      text = "[50," + std::to_string(message[1].get<std::uint64_t>()) + ",{}," + resultArgs_ + "]";
    } else {
      // Any other kind of message is dropped without an answer.
      return;
    }
    // The task owns a copy of the text but holds only a plain pointer to the transport, which must
    // therefore still exist when the task runs. Decoding inside the task makes it part of the
    // measured load.
    Scheduler::current().post([this, text] {
      if (auto decoded = serializer().decode(text)) events_.onMessage(*decoded);
    });
  }
  void close(int, const std::string&) override { open_ = false; }
  void refuse(const std::string&) override { open_ = false; }
  bool isOpen() const override { return open_; }

 private:
  std::string resultArgs_;
  wamp::TransportEvents events_;
  bool open_ = false;
};

const TZDateTime& benchMonday() {
  static const TZDateTime monday = CalendarDates::startOfBerlinDay(date::year(2026) / 3 / 2);
  return monday;
}

// One school week as get.caller.food.plan answers it: five days of four meal groups of five
// dishes, and the weekend without meals.
std::string weekResultArgs() {
  Json days = Json::array();
  for (int day = 0; day < 7; ++day) {
    Json groups = Json::array();
    // The day < 5 condition leaves the last two days with an empty group list. The week thus holds
    // 5 x 4 x 5 = 100 dishes.
    for (int group = 0; group < 4 && day < 5; ++group) {
      Json meals = mealsOf(day, group);
      groups.push_back(Json::object({{"id", "g" + std::to_string(group)},
                                     {"name", "Linie " + std::to_string(group)},
                                     {"mealGroupId", "group-" + std::to_string(group)},
                                     {"meals", meals}}));
    }
    // The dates count on from benchMonday(), the same day the benchmark asks the service to load,
    // so the reply matches the requested week.
    days.push_back(Json::object(
        {{"deliveryDate", CalendarDates::wireText(CalendarDates::addDays(benchMonday(), day))},
         {"mealsGroups", groups}}));
  }
  return Json::array({Json::object({{"foodDays", days}})}).dump();
}

const std::string& weekArgs() {
  static const std::string text = weekResultArgs();
  return text;
}

// The whole RESULT message as it arrives, for the plain parse.
const std::string& weekMessage() {
  // Has the same shape as the text send() builds, with a fixed request id, so both week benchmarks
  // decode practically the same bytes.
  static const std::string text = "[50,7,{}," + weekArgs() + "]";
  return text;
}

// Member order matters: auth is built on settingsService and calendar on auth, and clock comes
// first so that it exists before the others and outlives them. The session listener captures this,
// so a rig must stay where it was constructed.
struct WeekLoadRig {
  WeekLoadRig() : clock(1772442000000) {
    auth.currentUser = user;
    user->username = "10001";
    auto transport = std::make_shared<ReplayTransport>(weekArgs());
    // The transport answers HELLO with WELCOME straight away and sends no challenge, so the secret
    // given here has nothing to sign.
    client = std::make_unique<wamp::Client>(wamp::ClientConfig{
        "10001", "mensalo", std::make_shared<wamp::WampCraAuthentication>("unused"), transport});
    listener = client->connect({}).listen(
        [this](const std::shared_ptr<wamp::Session>& s) { user->session = s; });
    // Runs the posted opening and WELCOME, so that the session should have reached the user by the
    // time the constructor returns. BM_WeekLoadThroughService checks this before it starts timing.
    clock.drain();
  }

  VirtualClock clock;
  SettingsService settingsService;
  AuthenticationService auth{settingsService};
  CalendarService calendar{auth};
  std::shared_ptr<User> user = std::make_shared<User>();
  std::unique_ptr<wamp::Client> client;
  Subscription listener;
};

void BM_WeekReplyParseOnly(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Json::parse(weekMessage()));
}

void BM_WeekLoadThroughService(benchmark::State& state) {
  WeekLoadRig rig;
  if (!rig.user->session) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) {
    // clearCache: each round fetches the week again and replaces the loaded one.
    auto added = rig.calendar.loadWeek0(rig.user, benchMonday(), true);
    // The reply is only posted by the transport, so the load cannot finish until the clock is
    // drained. This belongs inside the timed loop, as the decoding and merging happen here.
    rig.clock.drain();
    // Stops the run if the load is still pending or reports false, so that no time is given for a
    // week that did not arrive.
    if (!added.isReady() || !added.value()) {
      state.SkipWithError("the week was not loaded");
      return;
    }
  }
  // Shown beside the timing, so that a reader can see how many days the service holds after the
  // last round.
  state.counters["days"] = static_cast<double>(rig.calendar.foodDays().size());
}

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeDayEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekReplyParseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeekLoadThroughService)->Unit(benchmark::kMicrosecond);

// Keeps the time per iteration of each run beside the console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> perIteration;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      // The accumulated time is in seconds whatever unit a benchmark displays, so runs registered
      // in different units can be divided by each other.
      perIteration[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace
}  // namespace mensalo

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  mensalo::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Looking up a benchmark that a filter left out inserts 0, and the checks below then skip the
  // ratio instead of dividing by zero.
  double parse = reporter.perIteration["BM_ParseOnly"];
  double build = reporter.perIteration["BM_ParseAndBuild"];
  std::printf("reply: %zu bytes\n", mensalo::replyText().size());
  if (parse > 0 && build > 0) {
    // Seconds become milliseconds: 0.004 for parsing and 0.007 for parsing and building print as
    // 4.000 ms, 7.000 ms and ratio 1.75.
    std::printf("parse %.3f ms, parse and build %.3f ms, ratio %.2f (target <= 2)\n", parse * 1e3,
                build * 1e3, build / parse);
  }
  double weekParse = reporter.perIteration["BM_WeekReplyParseOnly"];
  double weekLoad = reporter.perIteration["BM_WeekLoadThroughService"];
  std::printf("week reply: %zu bytes\n", mensalo::weekMessage().size());
  if (weekParse > 0 && weekLoad > 0) {
    std::printf(
        "week: parse %.3f ms, load through the calendar service %.3f ms, ratio %.2f "
        "(target <= 2.5)\n",
        weekParse * 1e3, weekLoad * 1e3, weekLoad / weekParse);
  }
  benchmark::Shutdown();
  return 0;
}
