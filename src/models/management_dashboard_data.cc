/*
 * Turns one dashboard reply into summary figures, chart points, table rows and a failure list.
 * Parsing first checks the schema version and the required objects, then derives profit, margin
 * and trends from the raw figures of the current and the previous range. The helpers carry the
 * shared rules: a missing operand makes a ratio or trend missing, while a figure that is no number
 * throws. The result is returned only at the end, so an exception on the way leaves the caller
 * with nothing half-filled.
 */
#include "src/models/management_dashboard_data.h"

#include <cmath>
#include <map>

#include "mensalo/async/scheduler.h"
#include "src/extensions/iso8601.h"
#include "src/models/format_exception.h"

namespace mensalo {
namespace {

// Unwraps a lookup result: a missing, null or wrongly typed entry throws here, so callers can use
// the reference without a check.
const Json& objectOf(const Json* value) {
  if (value == nullptr || !value->is_object()) throw FormatException("Invalid dashboard object");
  return *value;
}

const Json& listOf(const Json* value) {
  if (value == nullptr || !value->is_array()) throw FormatException("Invalid dashboard list");
  return *value;
}

// A missing figure yields nothing, whereas a present one that is no finite number throws.
std::optional<double> numberOf(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (!value->is_number() || !std::isfinite(value->get<double>())) {
    throw FormatException("Invalid dashboard number");
  }
  return value->get<double>();
}

std::optional<double> numberAt(const Json& map, std::string_view key) {
  return numberOf(MapReader(map).value(key));
}

// The value goes back through JSON to reuse the shared truncation and clamping: 12.7 becomes 12.
std::optional<std::int64_t> truncated(std::optional<double> value) {
  if (!value) return std::nullopt;
  return truncateToWholeNumber(Json(*value));
}

// Holds only when real costs are absent, the estimate basis is a text and an estimated cost
// exists; a present recipeCosts wins over an estimate.
bool isEstimatedFigure(const Json& map) {
  MapReader r(map);
  return !r.has("recipeCosts") && r.tolerantText("costEstimateBasis").has_value() &&
         numberAt(map, "estimatedRecipeCosts").has_value();
}

// Real costs come first, and the estimate steps in only if isEstimatedFigure accepts it. Revenue
// 100 without recipeCosts and with an accepted estimate of 60 gives 40; without the basis text the
// profit is missing.
std::optional<double> profitOf(const Json& map) {
  auto revenue = numberAt(map, "netRevenue");
  auto costs = numberAt(map, "recipeCosts");
  if (!costs && isEstimatedFigure(map)) costs = numberAt(map, "estimatedRecipeCosts");
  if (!revenue || !costs) return std::nullopt;
  return *revenue - *costs;
}

// A zero or negative divisor gives nothing, which avoids a division by zero and a flipped sign.
std::optional<double> ratio(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

// Relative change against the earlier value b: 120 after 100 gives 0.2.
std::optional<double> trend(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || *b <= 0) return std::nullopt;
  return (*a - *b) / *b;
}

// A required text that parses as an ISO 8601 date.
TZDateTime dateAt(const MapReader& r, std::string_view key) {
  auto text = r.text(key);
  // A missing key has no value to report, so a null JSON takes its place and the message ends in
  // "got null".
  if (!text) throw MapReader::typeError(key, "text", Json());
  auto date = tryParseIso8601(*text);
  if (!date) throw FormatException("Invalid date format: " + *text);
  return *date;
}

std::string requiredText(const MapReader& r, std::string_view key) {
  auto text = r.text(key);
  if (!text) throw MapReader::typeError(key, "text", Json());
  return *text;
}

// Keeps the first occurrence of each text, so a cost centre that failed in both ranges is listed
// once.
void appendTexts(std::vector<std::string>& into, const Json& range) {
  auto texts = MapReader(range).texts("failedCostCenters");
  if (!texts) return;
  for (auto& text : *texts) {
    if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(std::move(text));
  }
}

// Failed periods are offset against dirty ones: 3 dirty and 3 failed is not dirty, 4 and 3 is.
bool isDirty(const Json& range) {
  double dirty = numberAt(range, "dirtyPeriods").value_or(0);
  double failed = numberAt(range, "failedPeriods").value_or(0);
  return dirty > failed;
}

}  // namespace

std::string ManagementCostCenter::label() const {
  if (number.has_value() && !number->empty()) return *number + " - " + name;
  return name;
}

ManagementDashboardFailure ManagementDashboardFailure::fromMap(const Json& map) {
  MapReader r(map);
  ManagementDashboardFailure failure;
  auto retryAt = r.number("retryAt");
  failure.costCenterId = requiredText(r, "costCenterId");
  failure.month = requiredText(r, "month");
  failure.reason = r.text("reason").value_or("calculation_failed");
  failure.stage = r.text("stage").value_or("calculation");
  failure.attempts = r.truncatedNumber("attempts").value_or(0);
  failure.errorNum = r.truncatedNumber("errorNum");
  // A missing, zero or negative time leaves retryAt unset; the check also ensures that truncated
  // returns a value to dereference.
  if (retryAt && *retryAt > 0) {
    failure.retryAt = TZDateTime::fromMillisecondsSinceEpoch(*truncated(retryAt), localZone());
  }
  return failure;
}

ManagementDashboardData ManagementDashboardData::fromMap(const Json& map) {
  MapReader top(map);
  const Json* version = top.value("schemaVersion");
  // Comparing as floating-point accepts both 1 and 1.0.
  if (version == nullptr || !version->is_number() || version->get<double>() != 1) {
    throw FormatException("Unsupported dashboard response");
  }

  const Json& current = objectOf(top.value("current"));
  const Json& previous = objectOf(top.value("previous"));
  const Json& totals = objectOf(MapReader(current).value("totals"));
  const Json& previousTotals = objectOf(MapReader(previous).value("totals"));

  ManagementDashboardData data;
  auto today = TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), localZone())
                   .calendarDate();
  std::vector<ManagementDashboardDay> days;
  for (const Json& element : listOf(MapReader(current).value("days"))) {
    const Json& day = objectOf(&element);
    MapReader r(day);
    TZDateTime date = dateAt(r, "date");
    auto revenue = numberAt(day, "netRevenue");
    auto portions = numberAt(day, "portions");
    auto profit = profitOf(day);
    bool estimated = isEstimatedFigure(day);
    // The point keeps fractional portions while the table row truncates them. Profit per portion
    // divides by the untruncated count, so 12.7 is not cut to 12 first.
    data.points.push_back(ManagementDashboardPoint{date, portions, revenue, profit, estimated});
    days.push_back(ManagementDashboardDay{date, truncated(portions), revenue,
                                          ratio(profit, revenue), ratio(profit, portions),
                                          date.calendarDate() == today, estimated});
  }
  // Rows run in the reverse of the reply's order, whereas points keep it.
  data.days.assign(days.rbegin(), days.rend());

  auto profit = profitOf(totals);
  auto revenue = numberAt(totals, "netRevenue");
  auto portions = numberAt(totals, "portions");
  data.hasFailedPeriods = numberAt(current, "failedPeriods").value_or(0) > 0 ||
                          numberAt(previous, "failedPeriods").value_or(0) > 0;
  data.partial = MapReader(current).tolerantBoolean("partial") == true ||
                 MapReader(previous).tolerantBoolean("partial") == true;

  if (const Json* progress = top.value("progress")) {
    data.progress = ManagementDashboardProgress::fromMap(objectOf(progress));
  }

  data.from = dateAt(top, "from");
  data.to = dateAt(top, "to");

  data.portions = truncated(portions);
  data.netRevenue = revenue;
  data.margin = ratio(profit, revenue);
  data.profitPerPortion = ratio(profit, portions);
  auto previousRevenue = numberAt(previousTotals, "netRevenue");
  auto previousPortions = numberAt(previousTotals, "portions");
  auto previousMargin = ratio(profitOf(previousTotals), previousRevenue);
  bool estimated = isEstimatedFigure(totals);
  // Trends stay unset while either range is partial, because incomplete totals do not compare.
  if (!data.partial) {
    data.portionsTrend = trend(portions, previousPortions);
    data.revenueTrend = trend(revenue, previousRevenue);
    // An estimate on either side leaves the margin trend unset, so it only compares margins built
    // on real costs.
    if (!estimated && !isEstimatedFigure(previousTotals)) {
      data.marginTrend = trend(data.margin, previousMargin);
    }
  }

  for (const Json& element : listOf(top.value("costCenters"))) {
    MapReader r(objectOf(&element));
    ManagementCostCenter center;
    center.id = requiredText(r, "id");
    center.name = r.text("name").value_or("");
    center.number = r.text("number");
    data.costCenters.push_back(std::move(center));
  }

  // Pending work makes the data stale whatever the dirty counts are; without it, one dirty range
  // is enough.
  data.stale = data.progress.has_value() && data.progress->pending > 0
                   ? true
                   : isDirty(current) || isDirty(previous);

  appendTexts(data.failedCostCenters, current);
  appendTexts(data.failedCostCenters, previous);

  std::map<std::string, std::size_t> failureIndex;
  // The previous range goes first so that the current one wins: a failure with the same cost
  // centre and month overwrites the earlier entry at its stored index and so keeps its place in
  // the list.
  for (const Json* range : {&previous, &current}) {
    const Json* failures = MapReader(*range).value("failures");
    if (failures == nullptr) continue;
    for (const Json& element : listOf(failures)) {
      if (!element.is_object()) continue;
      auto failure = ManagementDashboardFailure::fromMap(element);
      std::string key = failure.costCenterId + ":" + failure.month;
      // The size before the append is the position the new entry will take.
      auto [it, inserted] = failureIndex.emplace(key, data.failures.size());
      if (inserted) {
        data.failures.push_back(std::move(failure));
      } else {
        data.failures[it->second] = std::move(failure);
      }
    }
  }

  if (auto calculatedAt = MapReader(current).truncatedNumber("calculatedAt")) {
    data.calculatedAt = TZDateTime::fromMillisecondsSinceEpoch(*calculatedAt, localZone());
  }

  // The date is not stored; parsing it makes a malformed one fail the whole reply.
  if (top.has("sourceLatestOrderDate")) dateAt(top, "sourceLatestOrderDate");

  MapReader t(totals);
  // Comparing with false lets a missing flag count as available, while the tests against true
  // count a missing flag as unset.
  data.revenueAvailable = top.tolerantBoolean("revenueAvailable") != false;
  data.provisionalRevenue = top.tolerantText("revenueBasis") == "provisional_food_accounting" ||
                            t.tolerantBoolean("provisionalRevenue") == true;
  data.publishedRecipePrices =
      top.tolerantText("costBasis") == "published_recipe_delivery_date_prices";
  // isEstimatedFigure reads this key tolerantly; the strict read here rejects totals whose basis
  // is no text.
  t.text("costEstimateBasis");
  data.missingRecipePortions = truncated(numberAt(totals, "missingRecipePortions"));
  data.missingPricePortions = truncated(numberAt(totals, "missingPricePortions"));
  data.unpricedPortions = truncated(numberAt(totals, "unpricedPortions"));
  data.isEstimated = estimated;
  data.estimatedCostPortions = truncated(numberAt(totals, "estimatedCostPortions")).value_or(0);
  return data;
}

}  // namespace mensalo
