#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mensalo/wamp/local_router.h"

namespace mensalo::simulator {

// The public registration procedures and what they have been asked. Nothing of it is printed or
// written anywhere: the registrations hold passwords and bank data.
struct RegistrationDesk {
  struct Call {
    std::string procedure;  // without the prefix
    Json kwargs;
  };

  // registration.json: schools with their client groups and options, and the QR codes.
  Json data = Json::object();
  std::vector<Call> calls;
  // The models of the registrations taken.
  std::vector<Json> registered;
  // When set, answers public.register.client instead of the rules of the data (tests).
  std::function<void(const Json& kwargs, std::shared_ptr<wamp::LocalRouter::Reply>)> registerAnswer;

  // The calls of one procedure, in order.
  std::vector<Json> callsOf(const std::string& procedure) const;
};

// Registers the procedures on the router with the data of registration.json in the folder; the
// desk is returned for tests (the procedures keep it alive). A second registration on the same
// router replaces the first.
std::shared_ptr<RegistrationDesk> registerRegistrationProcedures(
    const std::shared_ptr<wamp::LocalRouter>& router,
    const std::string& dataDir = SERVICE_SIMULATOR_DATA_DIR);

}  // namespace mensalo::simulator
