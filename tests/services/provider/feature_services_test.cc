/*
 * Checks lookups in the feedback and invoice services, and that registration hands out the shared
 * authentication service. The services are process-wide instances, so each test that fills a list
 * clears it at its end; otherwise its entries would still be there for later tests.
 */
#include <gtest/gtest.h>

#include "src/services/authentication_service.h"
#include "src/services/feedback_service.h"
#include "src/services/invoice_service.h"
#include "src/services/registration_service.h"

namespace mensalo {
namespace {

TEST(FeatureServices, GetFeedbackFindsByKeyOrGivesABlankThread) {
  auto& service = FeedbackService::instance();
  Feedback first;
  first.key = "f1";
  first.done = true;
  Feedback second;
  second.key = "f1";
  // Both entries have the key f1 and only the first is done, so a true result shows that the
  // earlier duplicate wins.
  service.feedbacks = {first, second};
  EXPECT_TRUE(service.getFeedback("f1").done);
  Feedback blank = service.getFeedback("missing");
  EXPECT_FALSE(blank.key);
  EXPECT_FALSE(blank.done);
  EXPECT_FALSE(blank.hasUnreadSenderMessages);
  EXPECT_FALSE(blank.hasUnreadReceiverMessages);
  EXPECT_EQ(blank.rating, 1);
  EXPECT_FALSE(service.getFeedback("").key);
  service.feedbacks.clear();
}

TEST(FeatureServices, GetCachedInvoiceMatchesTheLastPathSegment) {
  auto& service = InvoiceService::instance();
  Invoice plain;
  plain.id = "77";
  Invoice pathed;
  pathed.id = "invoice/2026/42";
  service.cachedInvoices = {plain, pathed};
  // Only the part after the last slash counts on either side: "x/77" finds the plain id 77, while
  // "2026" is a middle segment of the stored path and finds nothing.
  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases = {
      {"42", "invoice/2026/42"},
      {"invoice/42", "invoice/2026/42"},
      {"77", "77"},
      {"x/77", "77"},
      {"2026", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [id, expected] : cases) {
    SCOPED_TRACE(id.value_or("(none)"));
    auto found = service.getCachedInvoice(id);
    EXPECT_EQ(found ? found->id : std::nullopt, expected);
  }
  service.cachedInvoices.clear();
}

TEST(FeatureServices, RegistrationServiceHoldsTheAuthenticationService) {
  EXPECT_EQ(&RegistrationService::instance().authenticationService(),
            &AuthenticationService::instance());
}

}  // namespace
}  // namespace mensalo
