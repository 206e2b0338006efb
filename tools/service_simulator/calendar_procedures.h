#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mensalo/wamp/json.h"
#include "mensalo/wamp/local_router.h"

namespace mensalo::simulator {

// The meal plan of the demo customers (food_plan.json): school weeks around today in Berlin with
// their dishes and food properties, each customer's orders and cart, the cart and food-day topics
// about the caller after every change, and the weekly meal plan as a PDF. The state of a customer
// is made from the seeds on first use and lives for the run, across reconnects.
void registerCalendarProcedures(const std::shared_ptr<wamp::LocalRouter>& router,
                                const Json& foodPlan,
                                std::function<std::int64_t()> nowMs = nullptr);

}  // namespace mensalo::simulator
