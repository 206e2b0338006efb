/*
 * Lets a signed-in customer change the password, choose the order-confirmation mails and ask for
 * another client group. Each handler finds the customer by the call's authid, checks every
 * argument it insists on, and only then writes to the caller's vector and replies. A refused call
 * therefore leaves the customer as it was. The handlers keep a reference to that vector, so it
 * must outlive the registered procedures.
 */
#include "account_procedures.h"

#include "mensalo/wamp/wampcra.h"
#include "src/config/endpoints.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;

std::string topic(const std::string& name) {
  return std::string(endpoints::kRealm) + "." + name;
}

// The pointer leads into the vector itself, so writes through it are lasting. It must not be kept
// beyond the call, as a growing vector moves its elements.
Customer* find(std::vector<Customer>& customers, const std::string& authid) {
  for (auto& c : customers) {
    if (c.customerNumber == authid) return &c;
  }
  return nullptr;
}

void invalid(const Reply& reply, const std::string& message) {
  reply->error("wamp.error.invalid_argument", Json::array(), Json{{"userMessage", message}});
}

// Tells whether the key is there and holds a boolean, not whether it is true: a false value
// passes.
bool isFlag(const Json& kwargs, const char* key) {
  auto it = kwargs.find(key);
  return it != kwargs.end() && it->is_boolean();
}

}  // namespace

void registerAccountProcedures(const std::shared_ptr<wamp::LocalRouter>& router,
                               std::vector<Customer>& customers) {
  // The handlers are held by the router, so a shared pointer captured here would form a cycle and
  // keep the router alive.
  std::weak_ptr<wamp::LocalRouter> weakRouter = router;
  router->registerProcedure(
      topic("update.caller.password"), [&customers, weakRouter](const auto& call, Reply reply) {
        Customer* c = find(customers, call.authid);
        if (c == nullptr) return reply->error("wamp.error.not_authorized");
        auto old = call.kwargs.find("oldPasswordHash");
        auto fresh = call.kwargs.find("password");
        if (old == call.kwargs.end() || !old->is_string() || fresh == call.kwargs.end() ||
            !fresh->is_string()) {
          return invalid(reply, "Altes und neues Passwort werden benötigt.");
        }
        // The old password arrives already derived, the new one as plain text. The stored password
        // is derived with the customer's salt, 1000 and 32, the same values that addPrincipal gets
        // below.
        if (old->template get<std::string>() != wamp::deriveKey(c->password, c->salt, 1000, 32)) {
          return reply->error(topic("error.wrong.password"), Json::array(),
                              Json{{"userMessage", "Das bisherige Passwort ist nicht richtig."}});
        }
        // The length counts bytes: 7 are refused, 8 pass.
        if (fresh->template get<std::string>().size() < 8) {
          return invalid(reply, "Das neue Passwort ist zu kurz.");
        }
        c->password = fresh->template get<std::string>();
        // The next sign-in must prove the new password; open sessions stay.
        if (auto r = weakRouter.lock()) {
          r->addPrincipal({c->customerNumber, wamp::deriveKey(c->password, c->salt, 1000, 32),
                           c->role, c->salt, 1000, 32});
        }
        reply->result();
      });
  router->registerProcedure(topic("set.caller.order.confirmation.mail.settings"),
                            [&customers](const auto& call, Reply reply) {
                              Customer* c = find(customers, call.authid);
                              if (c == nullptr) return reply->error("wamp.error.not_authorized");
                              for (const char* key : {"enableOrderConfirmationMailForOrders",
                                                      "enableOrderConfirmationMailForCancellations",
                                                      "enableOrderConfirmationMailForChanges"}) {
                                // All three flags are checked before the first is written, so a
                                // missing third one cannot leave the first two changed.
                                if (!isFlag(call.kwargs, key))
                                  return invalid(reply, std::string(key) + " fehlt.");
                              }
                              for (const char* key : {"enableOrderConfirmationMailForOrders",
                                                      "enableOrderConfirmationMailForCancellations",
                                                      "enableOrderConfirmationMailForChanges"}) {
                                c->client[key] = call.kwargs[key];
                              }
                              reply->result();
                            });
  router->registerProcedure(
      topic("set.caller.upgrade.client.group"), [&customers](const auto& call, Reply reply) {
        Customer* c = find(customers, call.authid);
        if (c == nullptr) return reply->error("wamp.error.not_authorized");
        // Only this flag is required. The group id and the hint become null when absent, and a
        // later request replaces an earlier one.
        if (!isFlag(call.kwargs, "cancelContractOnClientGroupUpgrade")) {
          return invalid(reply, "Angabe zur Kündigung fehlt.");
        }
        // The request is recorded for the caterer; the group changes once it is confirmed.
        c->client["requestedClientGroupUpgrade"] = {
            {"cancelContract", call.kwargs["cancelContractOnClientGroupUpgrade"]},
            {"clientGroupId", call.kwargs.value("upgradeToClientGroupId", Json())},
            {"hint", call.kwargs.value("upgradeClientGroupHint", Json())}};
        reply->result();
      });
}

}  // namespace mensalo::simulator
