/*
 * Plays the backend of the public registration: school and group search, registration options, QR
 * codes and the registration itself. Each procedure goes through one wrapper that notes the call
 * on the desk and then runs the matching Desk method on the data loaded from registration.json.
 * The desk is shared by the handlers and the caller of the registering function, so what the
 * handlers record can be read there. The data is looked up anew at each call, and the helpers
 * treat a missing value like one of the wrong type.
 */
#include "registration_procedures.h"

#include <glib.h>

#include <fstream>
#include <stdexcept>

#include "src/config/endpoints.h"

namespace mensalo::simulator {

namespace {

using Reply = std::shared_ptr<wamp::LocalRouter::Reply>;

std::string topic(const std::string& name) {
  return std::string(endpoints::kRealm) + "." + name;
}

Json loadData(const std::string& dir) {
  const std::string path = dir + "/registration.json";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  // With exceptions switched off, broken JSON yields a discarded value, which is no object and so
  // ends in the same error as a wrong top level.
  Json data = Json::parse(in, nullptr, false);
  if (!data.is_object()) throw std::runtime_error(path + " is not a JSON map");
  return data;
}

// Case folding goes beyond ASCII, so that "SCHÜLER" and "schüler" compare equal. The result of
// GLib is copied and must be released with g_free.
std::string folded(const std::string& text) {
  gchar* value = g_utf8_casefold(text.c_str(), -1);
  std::string out = value != nullptr ? value : "";
  g_free(value);
  return out;
}

// The needle must already be folded; just the record's text is folded here. An empty needle
// matches any record that has a string under the key.
bool contains(const Json& record, const char* key, const std::string& needle) {
  auto it = record.find(key);
  return it != record.end() && it->is_string() &&
         folded(it->get<std::string>()).find(needle) != std::string::npos;
}

// True only for a boolean true: the wire may carry anything.
bool flag(const Json& map, const char* key) {
  if (!map.is_object()) return false;
  auto it = map.find(key);
  return it != map.end() && it->is_boolean() && it->get<bool>();
}

// Missing, not a string and empty all come back as an empty string, so callers need one test for
// the three.
std::string textOf(const Json& map, const char* key) {
  if (!map.is_object()) return {};
  auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An empty message leaves userMessage out altogether, so the client has just the code to go by.
void refuse(const Reply& reply, int code, const std::string& message) {
  Json kwargs = Json{{"code", code}};
  if (!message.empty()) kwargs["userMessage"] = message;
  reply->error(topic("error.registration"), Json::array(), kwargs);
}

// The school record of the data without its groups and options, as the backend lists schools.
Json schoolRecord(const Json& school) {
  Json record = Json::object();
  for (const char* key : {"id", "name", "vCard"}) {
    if (school.contains(key)) record[key] = school[key];
  }
  return record;
}

// A list of the data, empty when absent; a reference into the data, never a copy.
const Json& listOf(const Json& map, const char* key) {
  // Static because a reference to it is returned, which must stay valid after the call.
  static const Json empty = Json::array();
  auto it = map.find(key);
  return it != map.end() && it->is_array() ? *it : empty;
}

// Works on a copy: the group's options are left out of the answer, yet stay in the data for
// options().
Json groupRecord(const Json& group) {
  Json record = group;
  record.erase("registration");
  return record;
}

// Adds the behaviour to the plain record of RegistrationDesk. The lookups return pointers into
// data, which hold only as long as data is not changed.
class Desk : public RegistrationDesk {
 public:
  const Json* school(const std::string& id) const {
    for (const Json& s : listOf(data, "schools")) {
      if (textOf(s, "id") == id) return &s;
    }
    return nullptr;
  }

  static const Json* group(const Json& school, const std::string& id) {
    for (const Json& g : listOf(school, "clientGroups")) {
      if (textOf(g, "id") == id) return &g;
    }
    return nullptr;
  }

  // The school's options, those of the group laid over them.
  static Json options(const Json& school, const Json* group) {
    // Merges key by key at the top level: if the school has registrationNoBankDataNeeded false and
    // the group true, the result is true. A nested value is replaced as a whole, and without a
    // group the school's options stand alone.
    Json merged = school.value("registration", Json::object());
    if (group != nullptr) {
      const Json own = group->value("registration", Json::object());
      for (const auto& [key, value] : own.items())
        merged[key] = value;
    }
    return merged;
  }

  void findSchools(const Json& kwargs, const Reply& reply) const {
    auto search = kwargs.find("search");
    if (search == kwargs.end() || !search->is_string()) {
      return reply->error("wamp.error.invalid_argument", Json::array(),
                          Json{{"userMessage", "search fehlt."}});
    }
    const std::string needle = folded(search->get<std::string>());
    Json models = Json::array();
    for (const Json& s : listOf(data, "schools")) {
      if (contains(s, "name", needle)) models.push_back(schoolRecord(s));
    }
    // The answer is a single positional argument, a map with the list under "models"; no match
    // gives an empty list, not an error.
    reply->result(Json::array({Json{{"models", models}}}));
  }

  void findGroups(const Json& kwargs, const Reply& reply) const {
    const Json* s = school(textOf(kwargs, "id"));
    if (s == nullptr) {
      return reply->error("wamp.error.invalid_argument", Json::array(),
                          Json{{"userMessage", "Unbekannte Einrichtung."}});
    }
    // Here the search text is optional: without one the school's groups are all listed, even those
    // without a name.
    const std::string needle = folded(textOf(kwargs, "search"));
    Json models = Json::array();
    for (const Json& g : listOf(*s, "clientGroups")) {
      if (needle.empty() || contains(g, "name", needle) || contains(g, "description", needle)) {
        models.push_back(groupRecord(g));
      }
    }
    reply->result(Json::array({Json{{"models", models}}}));
  }

  void registrationData(const Json& kwargs, const Reply& reply) const {
    const Json* s = school(textOf(kwargs, "id"));
    if (s == nullptr) {
      return reply->error("wamp.error.invalid_argument", Json::array(),
                          Json{{"userMessage", "Unbekannte Einrichtung."}});
    }
    // An older backend that knows neither client identifiers nor versions.
    if (flag(*s, "refusesIdentifiedCalls") && kwargs.contains("identifier")) {
      return reply->error("wamp.error.invalid_argument", Json::array(),
                          Json{{"userMessage", "identifier unbekannt."}});
    }
    // An unknown or missing group is no error: g is then null and the school's own options are
    // sent.
    const Json* g = group(*s, textOf(kwargs, "clientGroupId"));
    reply->result(Json::array({Json{{"additionalRegistrationData", options(*s, g)}}}));
  }

  void qrCode(const Json& kwargs, const Reply& reply) const {
    const std::string uuid = textOf(kwargs, "uuid");
    for (const Json& code : listOf(data, "qrCodes")) {
      // The test for an empty uuid keeps a request without one from matching a code in the data
      // that has none either.
      if (textOf(code, "uuid") != uuid || uuid.empty()) continue;
      Json answer = code.value("answer", Json::object());
      // The group is looked up within the code's school, so a code naming an unknown school is
      // answered with neither of them.
      if (const Json* s = school(textOf(code, "school"))) {
        answer["school"] = schoolRecord(*s);
        if (const Json* g = group(*s, textOf(code, "clientGroup"))) {
          answer["clientGroup"] = groupRecord(*g);
        }
      }
      return reply->result(Json::array({answer}));
    }
    reply->error("wamp.error.invalid_argument", Json::array(),
                 Json{{"userMessage", "Unbekannter QR-Code."}});
  }

  // The checks of a real backend, so that a wizard that sends too little is refused; the
  // customer data pick the answer: a client or invoice surname "Abgelehnt" is refused, an address
  // at keine-mail.example is registered without a confirmation mail.
  void registerClient(const Json& kwargs, const Reply& reply) {
    // The checks run in order and the first that fails gives the answer, so one reply names one
    // problem. Nothing is recorded until all have passed.
    auto model = kwargs.find("model");
    if (model == kwargs.end() || !model->is_object()) {
      return refuse(reply, 4000, "Die Registrierung ist unvollständig.");
    }
    const Json* s = school(textOf(*model, "schoolId"));
    if (s == nullptr) return refuse(reply, 4000, "Unbekannte Einrichtung.");
    const Json groupMap = model->value("clientGroup", Json::object());
    // Searched in the chosen school, so a group of another school is refused as well.
    const Json* g = group(*s, textOf(groupMap, "id"));
    if (g == nullptr) return refuse(reply, 4000, "Bitte wählen Sie Ihre Kundengruppe.");
    if (!flag(*model, "acceptContract")) {
      return refuse(reply, 4000, "Der Vereinbarung wurde nicht zugestimmt.");
    }
    for (const char* key : {"password", "clientName", "clientSurname", "invoiceName",
                            "invoiceSurname", "invoiceStreet", "invoiceNumber", "invoiceZip",
                            "invoicePlace", "startFoodDistribution", "clientDateOfBirth"}) {
      // A value that is not a string, such as a house number sent as a number, counts as missing.
      if (textOf(*model, key).empty()) {
        return refuse(reply, 4000, std::string("Angabe fehlt: ") + key + ".");
      }
    }
    const std::string email = textOf(*model, "clientEmail");
    if (email.find('@') == std::string::npos) {
      return refuse(reply, 4000, "Die E-Mail-Adresse ist ungültig.");
    }
    // Uses the merged options, so a group can lift or impose the need for bank data against its
    // school's setting.
    const Json opts = options(*s, g);
    if (!flag(opts, "registrationNoBankDataNeeded")) {
      const Json bank = model->value("bankAccount", Json::object());
      if (!flag(*model, "acceptMandate") || textOf(bank, "iban").empty()) {
        return refuse(reply, 4000, "Für diese Einrichtung wird ein SEPA-Mandat benötigt.");
      }
    }
    if (textOf(*model, "clientSurname") == "Abgelehnt" ||
        textOf(*model, "invoiceSurname") == "Abgelehnt") {
      return refuse(reply, 4001, "Für diese Angaben ist keine Registrierung möglich.");
    }
    // Recorded before the mail check below: the reply 4017 goes out as an error, but the
    // registration has been taken.
    registered.push_back(*model);
    static const std::string noMail = "@keine-mail.example";
    // Compares the end of the address. The size test keeps the start position from wrapping below
    // zero and asks for at least one character before the @.
    if (email.size() > noMail.size() &&
        email.compare(email.size() - noMail.size(), noMail.size(), noMail) == 0) {
      return refuse(reply, 4017, "");
    }
    reply->result();
  }
};

}  // namespace

std::vector<Json> RegistrationDesk::callsOf(const std::string& procedure) const {
  std::vector<Json> out;
  for (const Call& call : calls) {
    if (call.procedure == procedure) out.push_back(call.kwargs);
  }
  return out;
}

std::shared_ptr<RegistrationDesk> registerRegistrationProcedures(
    const std::shared_ptr<wamp::LocalRouter>& router, const std::string& dataDir) {
  // Made as a Desk but returned as its base; the shared_ptr remembers the real type and destroys
  // it correctly.
  auto desk = std::make_shared<Desk>();
  desk->data = loadData(dataDir);
  // The handlers are plain function pointers, so the lambdas passed in must not capture anything;
  // they get the desk as an argument.
  auto add = [&](const std::string& name, void (*handle)(Desk&, const Json&, const Reply&)) {
    router->registerProcedure(topic(name), [desk, name, handle](const auto& call, Reply reply) {
      // Noted before handling, so that refused calls are in the record too.
      desk->calls.push_back({name, call.kwargs});
      handle(*desk, call.kwargs, reply);
    });
  };
  add("public.get.schools",
      [](Desk& d, const Json& kwargs, const Reply& reply) { d.findSchools(kwargs, reply); });
  add("public.get.client.groups",
      [](Desk& d, const Json& kwargs, const Reply& reply) { d.findGroups(kwargs, reply); });
  add("public.get.registration.data.by.school",
      [](Desk& d, const Json& kwargs, const Reply& reply) { d.registrationData(kwargs, reply); });
  add("public.get.registration.data.from.client.group.uuid",
      [](Desk& d, const Json& kwargs, const Reply& reply) { d.qrCode(kwargs, reply); });
  add("public.register.client", [](Desk& d, const Json& kwargs, const Reply& reply) {
    // Looked up at each call, so it can be set after registering. The rules below are then skipped
    // and nothing is added to registered.
    if (d.registerAnswer) return d.registerAnswer(kwargs, reply);
    d.registerClient(kwargs, reply);
  });
  return desk;
}

}  // namespace mensalo::simulator
