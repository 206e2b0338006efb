/*
 * Derives the dashboard's status texts, progress kind, refresh permission and detail rows from the
 * screen state alone and keeps nothing between calls. Where several cases apply, the order of the
 * tests decides: an error comes before incomplete figures, and those come before the time of
 * calculation. statusDetails returns its rows in display order, beginning with the basis of the
 * figures, which is present even without data.
 */
#include "src/screens/management_dashboard/management_dashboard_status.h"

#include "src/extensions/date_format.h"
#include "src/extensions/label_value.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/error_text.h"

namespace mensalo {

namespace {

// An absent count is treated like zero, so it raises no warning.
bool above0(const std::optional<std::int64_t>& count) {
  return count && *count > 0;
}

// Reads calculatedAt without a test, so a caller must check it first, as statusText and
// statusDetails do.
std::string calculatedAtText(const ManagementDashboardData& data, const AppLocalizations& texts) {
  return labelValue(&texts, texts.screen_management_dashboard_calculated_at(),
                    dateTimeText(*data.calculatedAt, texts.localeCode));
}

}  // namespace

bool needsAttention(const ManagementDashboardScreenState& state) {
  if (state.error) return true;
  if (!state.data) return false;
  const ManagementDashboardData& d = *state.data;
  return d.partial || d.hasFailedPeriods || !d.revenueAvailable || above0(d.unpricedPortions) ||
         above0(d.missingRecipePortions) || above0(d.missingPricePortions);
}

bool isCalculating(const ManagementDashboardScreenState& state) {
  // Work must still be pending: a total of 10 with 3 pending is calculating, with 0 pending it is
  // not. A total of zero never counts.
  return state.calculationSeen && state.progress && state.progress->total > 0 &&
         state.progress->pending > 0;
}

std::string statusText(const ManagementDashboardScreenState& state, const AppLocalizations& texts) {
  if (state.error) return texts.screen_management_dashboard_load_error();
  // Comes before the time of calculation, so the short status does not present an incomplete
  // result by its time alone.
  if (state.data && (state.data->partial || state.data->hasFailedPeriods)) {
    return texts.screen_management_dashboard_partial_short();
  }
  if (!state.data || !state.data->calculatedAt) {
    return texts.screen_management_dashboard_data_basis();
  }
  return calculatedAtText(*state.data, texts);
}

bool refreshEnabled(const ManagementDashboardScreenState& state) {
  if (state.loading) return false;
  // Stale figures block a refresh, as statusProgress still shows them as under way. An error lifts
  // the block even if stale figures remain.
  return state.error || !state.data || !state.data->stale;
}

StatusProgress statusProgress(const ManagementDashboardScreenState& state) {
  // Known counts come before the indeterminate form, even while the request is still loading.
  if (isCalculating(state)) return StatusProgress::calculation;
  if (state.loading || (state.data && state.data->stale && !state.error)) {
    return StatusProgress::indeterminate;
  }
  return StatusProgress::none;
}

bool showsProgressBar(const ManagementDashboardScreenState& state) {
  // isCalculating does not look at errors, so this test takes the bar away when a request fails
  // with work still pending.
  return isCalculating(state) && !state.error;
}

std::string progressText(const ManagementDashboardProgress& progress,
                         const AppLocalizations& texts) {
  // Failed parts are finished too: 6 completed and 2 failed of 10 give 8 of 10, with 2 named as
  // failed.
  return texts.screen_management_dashboard_progress(progress.completed + progress.failed,
                                                    progress.total, progress.failed);
}

std::string dateTimeText(const TZDateTime& time, const std::string& languageCode) {
  const std::int64_t ms = time.millisecondsSinceEpoch();
  return formatDateSkeleton(ms, time.zone, "yMd", languageCode) + " " +
         formatDateSkeleton(ms, time.zone, "Hm", languageCode);
}

std::string costCenterName(const std::vector<ManagementCostCenter>& centers,
                           const std::string& id) {
  for (const ManagementCostCenter& c : centers) {
    if (c.id == id) return c.label();
  }
  // An unknown id stands for itself, so a list of names has no gaps.
  return id;
}

std::vector<StatusDetail> statusDetails(const ManagementDashboardScreenState& state,
                                        const AppLocalizations& texts) {
  std::vector<StatusDetail> details;
  const ManagementDashboardData* d = state.data ? &*state.data : nullptr;

  StatusDetail basis{"management_dashboard_details_basis", ""};
  // A message made for the user comes before the general texts. Failed periods give the load error
  // only when the result is not partial, because a partial one gets its own row below.
  if (auto message = ErrorText::userMessage(state.error)) {
    basis.text = *message;
  } else if (state.error || (d && d->hasFailedPeriods && !d->partial)) {
    basis.text = texts.screen_management_dashboard_load_error();
  } else if (d && d->provisionalRevenue) {
    basis.text = texts.screen_management_dashboard_provisional_basis();
  } else {
    basis.text = texts.screen_management_dashboard_data_basis();
  }
  details.push_back(basis);

  // Unlike isCalculating this does not ask for pending work, so the final counts stay listed after
  // the calculation has ended.
  if (state.calculationSeen && state.progress && state.progress->total > 0) {
    details.push_back(
        {"management_dashboard_progress_label", progressText(*state.progress, texts)});
  }
  // The rows below describe figures and read d without a further test.
  if (!d) return details;
  if (d->partial) {
    details.push_back({"management_dashboard_partial_warning",
                       texts.screen_management_dashboard_partial(), true});
  }
  // The skipped names are listed only when there are no failure entries; otherwise the failures
  // row, which carries no text, takes their place.
  if (!d->failedCostCenters.empty() && d->failures.empty()) {
    std::string names;
    for (const std::string& id : d->failedCostCenters) {
      if (!names.empty()) names += ", ";
      names += costCenterName(state.costCenters, id);
    }
    details.push_back(
        {"management_dashboard_skipped", texts.screen_management_dashboard_skipped(names)});
  }
  if (!d->failures.empty()) {
    details.push_back({"management_dashboard_failures", "", false, true});
  }
  if (!d->revenueAvailable) {
    details.push_back({"management_dashboard_revenue_unavailable",
                       texts.screen_management_dashboard_revenue_unavailable()});
  }
  if (d->publishedRecipePrices) {
    details.push_back(
        {"management_dashboard_recipe_basis", texts.screen_management_dashboard_recipe_basis()});
  }
  if (d->isEstimated) {
    details.push_back({"management_dashboard_estimate_details",
                       texts.screen_management_dashboard_cost_estimate(d->estimatedCostPortions,
                                                                       d->portions.value_or(0))});
  }
  if (above0(d->unpricedPortions)) {
    details.push_back({"management_dashboard_unpriced_warning",
                       texts.screen_management_dashboard_unpriced_costs(*d->unpricedPortions)});
  }
  // Estimated figures already have their row above, so missing costs are listed only for the
  // others. One of the two counts may be absent here, hence the zero defaults.
  if (!d->isEstimated && (above0(d->missingRecipePortions) || above0(d->missingPricePortions))) {
    details.push_back(
        {"management_dashboard_cost_warning",
         texts.screen_management_dashboard_missing_costs(d->missingRecipePortions.value_or(0),
                                                         d->missingPricePortions.value_or(0)),
         true});
  }
  if (d->calculatedAt) {
    details.push_back({"management_dashboard_details_calculated_at", calculatedAtText(*d, texts)});
  }
  return details;
}

}  // namespace mensalo
