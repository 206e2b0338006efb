/*
 * Answers help requests from entries read once at registration: it filters them by target, then
 * cuts the page given by offset and count and returns it with the number of matches before paging.
 */
#include "help_procedures.h"

#include <algorithm>
#include <memory>

#include "simulator.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;
using Call = wamp::LocalRouter::CallContext;

// The backend hands out at most this many entries per call.
constexpr std::int64_t kMaxCount = 100;

// A number such as 2.5 or a text such as "3" gives the fallback, as a missing key does.
std::int64_t wholeOr(const Json& kwargs, const char* key, std::int64_t fallback) {
  const Json value = kwargs.value(key, Json());
  return value.is_number_integer() ? value.get<std::int64_t>() : fallback;
}

}  // namespace

void registerHelpProcedures(ServiceSimulator& simulator) {
  Json data = readJson(simulator.dataDir() + "/help.json");
  auto entries = std::make_shared<Json>(data.value("entries", Json::array()));
  simulator.router()->registerProcedure(
      ServiceSimulator::topic("public.list.help"), [entries](const Call& call, Reply reply) {
        const std::string target = call.kwargs.value("target", Json("")).is_string()
                                       ? call.kwargs.value("target", std::string())
                                       : std::string();
        const std::int64_t offset = std::max<std::int64_t>(0, wholeOr(call.kwargs, "offset", 0));
        // Held within 0 to kMaxCount, so 500 yields at most 100 entries and -1 yields none.
        const std::int64_t count =
            std::clamp<std::int64_t>(wholeOr(call.kwargs, "count", kMaxCount), 0, kMaxCount);
        Json matching = Json::array();
        for (const Json& entry : *entries) {
          if (entry.value("target", std::string("app")) == target) matching.push_back(entry);
        }
        Json models = Json::array();
        // With 5 matches, offset 3 and count 10 this returns the entries at 3 and 4; an offset
        // past the end returns no models but still the total.
        for (std::int64_t i = offset;
             i < static_cast<std::int64_t>(matching.size()) && i < offset + count; ++i) {
          Json model = matching[static_cast<std::size_t>(i)];
          model.erase("target");
          models.push_back(model);
        }
        reply->result(Json::array(
            {Json{{"models", models}, {"total", static_cast<std::int64_t>(matching.size())}}}));
      });
}

}  // namespace mensalo::simulator
