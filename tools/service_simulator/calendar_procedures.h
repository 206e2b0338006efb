#pragma once

#include <cstdint>
#include <functional>

namespace mensalo::simulator {

class ServiceSimulator;

// The meal plan of the demo customers (food_plan.json): school weeks around today in Berlin with
// their dishes and food properties, each customer's orders and cart, the cart and food-day topics
// about the caller after every change, and the weekly meal plan as a PDF. The state of a customer
// is made from the seeds on first use and lives for the run, across reconnects.
void registerCalendarProcedures(ServiceSimulator& simulator,
                                std::function<std::int64_t()> nowMs = nullptr);

}  // namespace mensalo::simulator
