#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <date/date.h>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/management_dashboard_data.h"
#include "src/models/management_dashboard_progress.h"

namespace mensalo {

class AuthenticationService;
class User;

// One item of a reporting request: the figures of a reply, the newest progress, or both (the
// final reload).
struct ManagementDashboardUpdate {
  std::optional<ManagementDashboardData> data;
  std::optional<ManagementDashboardProgress> progress;
};

// Fetches the management figures of a period. The backend may still be calculating them; a
// watched request then follows the calculation on a topic of its own and fetches the final
// figures once more. One service per dashboard screen; it keeps no state between requests.
class ManagementDashboardService {
 public:
  // The reply and the progress confirmation each have this long.
  static constexpr std::int64_t kCallTimeoutMs = 40000;
  // A running calculation that reports nothing for this long has stopped.
  static constexpr std::int64_t kInactivityTimeoutMs = 180000;
  static constexpr std::int64_t kUnsubscribeTimeoutMs = 5000;

  // The connection a user's figures come over, by identity only: it keeps no connection alive,
  // and a new one (a reconnect, even at the old one's address) is another.
  class Connection {
   public:
    bool operator==(const Connection& other) const;

   private:
    friend class ManagementDashboardService;
    std::weak_ptr<const void> session_;
  };

  explicit ManagementDashboardService(AuthenticationService& authenticationService);

  // The user's current connection; none without a user or a session.
  static Connection connectionOf(const User* user);

  // One call of the reporting procedure on the current user's session. Fails with StateError
  // without a connected session or when the user or session changed meanwhile, TimeoutError
  // after 40 s, FormatException for an unreadable reply, WampError for the backend's refusal.
  Future<ManagementDashboardData> load(std::optional<std::string> costCenterId,
                                       std::optional<date::year_month_day> from,
                                       std::optional<date::year_month_day> to, bool ignoreWeekends,
                                       bool refresh = false,
                                       std::optional<std::string> progressId = std::nullopt);

  // A reporting request, started when the stream gets its (one) listener and ended by
  // cancelling it. Delivers the first reply, every newer progress record and, once the
  // calculation has finished, the reloaded figures; then ends, or fails with one error item.
  Stream<ManagementDashboardUpdate> watch(std::optional<std::string> costCenterId,
                                          std::optional<date::year_month_day> from,
                                          std::optional<date::year_month_day> to,
                                          bool ignoreWeekends, bool refresh);

  static std::string procedureGetManagementDashboard();
  // The progress topic of one request.
  static std::string topicProgress(const std::string& requestId);
  // "2024-03-07"; the year has at least four digits.
  static std::string dateText(const date::year_month_day& date);

  AuthenticationService& authenticationService() const { return authenticationService_; }

 private:
  AuthenticationService& authenticationService_;
};

}  // namespace mensalo
