#pragma once

#include <vector>

#include "mensalo/wamp/local_router.h"
#include "simulator_data.h"

namespace mensalo::simulator {

// The signed-in customer's account procedures: password change, order-confirmation mails and the
// request to change the client group. They change the customers in place.
void registerAccountProcedures(const std::shared_ptr<wamp::LocalRouter>& router,
                               std::vector<Customer>& customers);

}  // namespace mensalo::simulator
