/*
 * Builds WAMP messages as plain JSON arrays that begin with their type code, and tells where the
 * application arguments start in the types that carry them. The builders only return values, so
 * encoding and sending stay with the caller. The serializer looks for binary payloads from those
 * start positions, which therefore have to agree with the layouts its own check accepts.
 */
#include "mensalo/wamp/messages.h"

#include <glib.h>

#include <utility>
#include <vector>

namespace mensalo::wamp {

namespace {

Json features(std::initializer_list<std::pair<const char*, bool>> list) {
  Json f = Json::object();
  for (const auto& [name, on] : list)
    f[name] = on;
  return Json{{"features", f}};
}

// The roles and features this client announces: the same at every connect, so built once.
const Json& announcedRoles() {
  static const Json roles = [] {
    Json roles = Json::object();
    roles["caller"] = features({{"call_canceling", false},
                                {"call_timeout", false},
                                {"caller_identification", true},
                                {"payload_passthru_mode", true},
                                {"progressive_call_results", true}});
    roles["callee"] = features({{"caller_identification", true},
                                {"call_trustlevels", false},
                                {"pattern_based_registration", false},
                                {"shared_registration", false},
                                {"call_timeout", false},
                                {"call_canceling", false},
                                {"progressive_call_results", true},
                                {"payload_passthru_mode", true}});
    roles["subscriber"] = features({{"call_timeout", false},
                                    {"call_canceling", false},
                                    {"progressive_call_results", false},
                                    {"payload_passthru_mode", true},
                                    {"subscription_revocation", true}});
    roles["publisher"] = features({{"publisher_identification", true},
                                   {"subscriber_blackwhite_listing", true},
                                   {"publisher_exclusion", true},
                                   {"payload_passthru_mode", true}});
    return roles;
  }();
  return roles;
}

}  // namespace

Json helloMessage(const std::string& realm, const std::string& authid) {
  Json details = Json::object();
  details["roles"] = announcedRoles();
  details["authid"] = authid;
  details["authmethods"] = Json::array({"wampcra"});
  return Json::array({kHello, realm, details});
}

// A non-null payload takes the place of both argument forms, and args and kwargs are then ignored.
// Otherwise args counts only when it is an array and kwargs only when it is an object; a null
// value adds no element.
Json callMessage(std::uint64_t requestId, const std::string& procedure, const Json& args,
                 const Json& kwargs, const Json* payload) {
  Json m = Json::array({kCall, requestId, Json::object(), procedure});
  if (payload != nullptr) {
    m.push_back(*payload);
    return m;
  }
  bool hasKwargs = kwargs.is_object();
  bool hasArgs = args.is_array();
  if (hasKwargs) {
    // Keyword arguments are recognised by position, so an empty list holds the place before them:
    // kwargs {"a":1} alone ends the message in [], {"a":1}. Without it the object would stand at
    // index 4, where the serializer accepts an array or a lone string.
    m.push_back(hasArgs ? args : Json::array());
    m.push_back(kwargs);
  } else if (hasArgs) {
    m.push_back(args);
  }
  return m;
}

Json goodbyeMessage() {
  return Json::array({kGoodbye, Json{{"message", "Regular closing"}}, kGoodbyeAndOut});
}

Json protocolViolationMessage(const std::string& message) {
  return Json::array({kAbort, Json{{"message", message}}, kProtocolViolation});
}

// Index of the first element after the fixed part, or -1 for a type without arguments. A result
// has type, request id and details before them, hence 3.
int argumentsIndex(int type) {
  switch (type) {
    case kError:
      return 5;
    case kResult:
      return 3;
    case kEvent:
    case kCall:
    case kPublish:
      return 4;
    default:
      return -1;
  }
}

void logProtocolViolation(const std::string& fault) {
  // The fault goes in as an argument, not as the format, so a percent sign in it stays plain text.
  g_log(kLogDomain, G_LOG_LEVEL_WARNING,
        "The peer broke the WAMP protocol; the connection ends. %s", fault.c_str());
}

}  // namespace mensalo::wamp
