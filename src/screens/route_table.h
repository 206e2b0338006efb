#pragma once

#include "mensalo/router/router.h"

namespace mensalo {

class RouterService;

// The program's routes in their order, the two frames and the global redirect of the service.
RouterConfig appRouterConfig(RouterService& service);

}  // namespace mensalo
