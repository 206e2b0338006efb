/*
 * Downloads a YAML notice file from a tenant's website and picks the one notice to show. fetch
 * builds the address, loads the file and hands its text to parseModalYaml, which repairs the
 * encoding, copies the YAML into JSON within a budget and lets extractNotices find the candidates.
 * examine then tests them in file order for debug mark, platform, content and period, and the
 * first to pass is returned. Dates without a zone are read as Berlin time. A failed download or
 * unreadable file ends in no notice rather than an error.
 */
#include "src/services/service_modal_service.h"

#include <glib.h>
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <regex>
#include <stdexcept>
#include <vector>

#include <date/tz.h>
#include <nlohmann/json.hpp>

#include "mensalo/async/scheduler.h"
#include "mensalo/http/http_get.h"
#include "src/config/tenant_config.h"
#include "src/extensions/iso8601.h"
#include "src/extensions/text.h"

namespace mensalo {

namespace {

using Json = nlohmann::ordered_json;
using Micros = std::chrono::microseconds;

// ---- text helpers ----

std::string lower(const std::string& text) {
  // GLib allocates the lowered copy, which has to be freed here. The input must be valid UTF-8.
  gchar* down = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(down);
  g_free(down);
  return result;
}

bool isStrictUtf8(std::string_view bytes) {
  // A NUL byte also fails this check, so repairMojibake can walk a checked text to its terminator
  // without missing a part.
  return g_utf8_validate_len(bytes.data(), bytes.size(), nullptr);
}

// ---- YAML with core-schema typing of plain scalars ----

// The patterns of the core schema, compiled when the first notice is read: compiled as globals they
// cost every start milliseconds while the library loads.
struct ScalarPatterns {
  std::regex null{"^(?:null|Null|NULL|~|)$"};
  std::regex yes{"^(?:true|True|TRUE)$"};
  std::regex no{"^(?:false|False|FALSE)$"};
  std::regex decimal{"^[-+]?[0-9]+$"};
  std::regex octal{"^0o[0-7]+$"};
  std::regex hex{"^0x[0-9a-fA-F]+$"};
  // Also matches whole numbers, so plainScalar tries the integer patterns first.
  std::regex real{"^[-+]?(?:\\.[0-9]+|[0-9]+(?:\\.[0-9]*)?)(?:[eE][-+]?[0-9]+)?$"};
  std::regex infinity{"^[-+]?(?:\\.inf|\\.Inf|\\.INF)$"};
  std::regex nan{"^(?:\\.nan|\\.NaN|\\.NAN)$"};
};

const ScalarPatterns& scalarPatterns() {
  static const ScalarPatterns patterns;
  return patterns;
}

// The first pattern that fits decides: "0x1F" gives 31, "0o17" gives 15, "017" gives 17, and "yes"
// stays text for readBool to interpret. A date such as 2024-05-01 fits none and stays text, which
// readDate relies on.
Json plainScalar(const std::string& s) {
  const ScalarPatterns& p = scalarPatterns();
  if (std::regex_match(s, p.null)) return nullptr;
  if (std::regex_match(s, p.yes)) return true;
  if (std::regex_match(s, p.no)) return false;
  try {
    if (std::regex_match(s, p.decimal)) return std::stoll(s);
    if (std::regex_match(s, p.octal)) return std::stoll(s.substr(2), nullptr, 8);
    if (std::regex_match(s, p.hex)) return std::stoll(s.substr(2), nullptr, 16);
  } catch (const std::out_of_range&) {
    return 0.0;
  }
  // Only the kind of a number matters to the notice format, never its value.
  if (std::regex_match(s, p.real)) {
    try {
      return std::stod(s);
    } catch (const std::out_of_range&) {
      return 0.0;
    }
  }
  // Json holds no infinities or NaN; they are numbers all the same, never texts.
  if (std::regex_match(s, p.infinity) || std::regex_match(s, p.nan)) return 0.0;
  return s;
}

// The copy's limits. An alias is the very node of its anchor, so a file of a few hundred bytes
// whose aliases nest would otherwise be copied billions of times; the notice format needs no
// aliases, and a real file stays far below both figures.
constexpr std::size_t kMaxCopiedNodes = 10000;
constexpr std::size_t kMinCopiedTextBytes = 1 << 20;

// What is left for one document. toJson hands the same object down its recursion, so all branches
// draw on one total.
struct CopyBudget {
  std::size_t nodes = kMaxCopiedNodes;
  std::size_t textBytes = kMinCopiedTextBytes;
};

struct TooLargeDocument : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void spend(CopyBudget& budget, std::size_t textBytes) {
  // Checked before subtracting, because the unsigned counters would otherwise wrap round to huge
  // allowances.
  if (budget.nodes == 0 || textBytes > budget.textBytes)
    throw TooLargeDocument("the notice file expands beyond what a notice needs");
  --budget.nodes;
  budget.textBytes -= textBytes;
}

// Pays for a node before copying it, so an expanding document stops at the limit. The map {a: 1}
// costs three nodes and two bytes of text: the map, its key and the value. The depth limit bounds
// the recursion and with it the stack.
Json toJson(const YAML::Node& node, CopyBudget& budget, int depth = 0) {
  if (depth > 64) throw std::runtime_error("too deeply nested");
  switch (node.Type()) {
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
      spend(budget, 0);
      return nullptr;
    case YAML::NodeType::Scalar:
      spend(budget, node.Scalar().size());
      // A quoted scalar (tag "!") stays text; an explicit tag is honoured only for strings.
      if (node.Tag() == "?") return plainScalar(node.Scalar());
      return node.Scalar();
    case YAML::NodeType::Sequence: {
      spend(budget, 0);
      Json list = Json::array();
      for (const auto& element : node)
        list.push_back(toJson(element, budget, depth + 1));
      return list;
    }
    case YAML::NodeType::Map: {
      spend(budget, 0);
      Json map = Json::object();
      for (const auto& entry : node) {
        std::string key = entry.first.IsScalar() ? entry.first.Scalar() : std::string();
        spend(budget, key.size());
        // A repeated key keeps its first value. Keys that are not scalars share the empty name.
        if (!map.contains(key)) map[key] = toJson(entry.second, budget, depth + 1);
      }
      return map;
    }
  }
  return nullptr;
}

// ---- notices in a document ----

std::vector<Json> extractNotices(const Json& document) {
  // A top-level list holds the notices itself. In a map the first of the listed keys with a map or
  // list decides, even if that list is empty; a plain value is passed over. With no such key the
  // whole map is one notice.
  std::vector<Json> notices;
  auto takeMaps = [&](const Json& list) {
    for (const auto& element : list)
      if (element.is_object()) notices.push_back(element);
  };
  if (document.is_array()) {
    takeMaps(document);
    return notices;
  }
  if (!document.is_object()) return notices;
  for (const char* key : {"serviceModal", "service_modal", "service-modal", "modal", "modals",
                          "messages", "entries"}) {
    auto it = document.find(key);
    if (it == document.end()) continue;
    if (it->is_object()) {
      notices.push_back(*it);
      return notices;
    }
    if (it->is_array()) {
      takeMaps(*it);
      return notices;
    }
  }
  notices.push_back(document);
  return notices;
}

std::optional<std::string> firstText(const Json& notice, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    auto it = notice.find(key);
    // An empty text counts as found and ends the search; a value of another kind does not.
    if (it != notice.end() && it->is_string()) return it->get<std::string>();
  }
  return std::nullopt;
}

// Gives no answer for an unreadable value, so the caller picks the default.
std::optional<bool> readBool(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (!value.is_string()) return std::nullopt;
  std::string t = lower(trimmedUnicode(value.get<std::string>()));
  if (t == "true" || t == "1" || t == "yes" || t == "y") return true;
  if (t == "false" || t == "0" || t == "no" || t == "n") return false;
  return std::nullopt;
}

// ---- platforms ----

std::string normalisePlatform(const std::string& name) {
  std::string n = lower(trimmedUnicode(name));
  if (n == "macos" || n == "mac_os" || n == "osx") return "macos";
  if (n == "win" || n == "windows") return "windows";
  return n;
}

// Expects platform in normalised form, which parseModalYaml sees to; only the part from the file
// is normalised here.
bool partMatches(const std::string& part, const std::string& platform) {
  std::string p = normalisePlatform(part);
  if (p == "all" || p == platform) return true;
  if (p == "desktop") return platform == "windows" || platform == "linux" || platform == "macos";
  if (p == "mobile") return platform == "android" || platform == "ios";
  return false;
}

// Null, or a text of nothing but commas and blanks, means no restriction, while an empty list
// matches no platform. List elements go through the same rules, so they may be comma-separated
// texts too.
bool platformMatches(const Json& value, const std::string& platform) {
  if (value.is_null()) return true;
  if (value.is_string()) {
    std::string text = value.get<std::string>();
    bool anyPart = false;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      std::string part = trimmedUnicode(std::string_view(text).substr(start, comma - start));
      if (!part.empty()) {
        anyPart = true;
        if (partMatches(part, platform)) return true;
      }
      start = comma + 1;
    }
    return !anyPart;
  }
  if (value.is_array()) {
    for (const auto& element : value)
      if (platformMatches(element, platform)) return true;
    return false;
  }
  return false;
}

bool noticeMatchesPlatform(const Json& notice, const std::string& platform) {
  for (const char* key : {"platform", "platforms"}) {
    auto it = notice.find(key);
    if (it != notice.end()) return platformMatches(*it, platform);
  }
  return true;
}

// ---- dates ----

const date::time_zone* noticeZone() {
  try {
    return berlinZone();
  } catch (const std::exception&) {
    return utcZone();
  }
}

// A calendar date whose day or month is out of range rolls over, as 31 April becomes 1 May.
date::local_days rolledDate(int year, int month, int day) {
  // Both steps start at the first of a month, a day that exists in every month. Month 13 of 2024
  // becomes January 2025, and day 0 the last day of the month before.
  date::year_month ym = date::year{year} / date::January + date::months{month - 1};
  return date::local_days{ym / date::day{1}} + date::days{day - 1};
}

TZDateTime atBerlin(date::local_time<Micros> local) {
  const auto* zone = noticeZone();
  // The choice keeps to_sys from throwing where clocks change: a time that occurs twice in autumn
  // takes its first instant, one skipped in spring the moment of the change.
  auto instant = zone->to_sys(local, date::choose::earliest);
  return TZDateTime{std::chrono::time_point_cast<Micros>(instant), zone};
}

const std::regex kDateOnly("^(\\d{4})-(\\d{2})-(\\d{2})$");
const std::regex kZoneDesignator("(?:[zZ]|[+-]\\d{2}:?\\d{2})$");
const std::regex kLocalDateTime(
    "^(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?$");

std::string withT(std::string text) {
  if (text.find('T') == std::string::npos) {
    auto blank = text.find(' ');
    if (blank != std::string::npos) text[blank] = 'T';
  }
  return text;
}

std::optional<TZDateTime> readDate(const Json& value, bool endBoundary) {
  if (!value.is_string()) return std::nullopt;
  std::string text = trimmedUnicode(value.get<std::string>());
  if (text.empty()) return std::nullopt;
  std::smatch m;
  if (std::regex_match(text, m, kDateOnly)) {
    auto day = rolledDate(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
    date::local_time<Micros> local{day};
    // A bare end date includes its whole day, up to 23:59:59.999999. This is added in local time,
    // so it also holds on days of 23 or 25 hours.
    if (endBoundary) local += std::chrono::days{1} - Micros{1};
    return atBerlin(local);
  }
  // A designator already fixes the instant; the notice zone only changes how it is expressed.
  if (std::regex_search(text, kZoneDesignator)) {
    auto parsed = tryParseIso8601(withT(text));
    if (!parsed) return std::nullopt;
    return parsed->inZone(noticeZone());
  }
  text = withT(text);
  if (!std::regex_match(text, m, kLocalDateTime)) return std::nullopt;
  auto day = rolledDate(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]));
  std::string fraction = m[7].matched ? m[7].str() : std::string();
  // Padding on the right turns the digits into microseconds: "5" becomes 500000, a missing
  // fraction 0.
  fraction.resize(6, '0');
  // The hours and minutes are added without a range check, so 24:00 is midnight of the next day.
  date::local_time<Micros> local =
      date::local_time<Micros>{day} + std::chrono::hours{std::stoi(m[4])} +
      std::chrono::minutes{std::stoi(m[5])} +
      std::chrono::seconds{m[6].matched ? std::stoi(m[6]) : 0} + Micros{std::stoi(fraction)};
  return atBerlin(local);
}

std::optional<TZDateTime> firstDate(const Json& notice, std::initializer_list<const char*> keys,
                                    bool endBoundary) {
  for (const char* key : keys) {
    auto it = notice.find(key);
    if (it == notice.end()) continue;
    // An unreadable date does not end the search; a later key may hold a readable one.
    if (auto d = readDate(*it, endBoundary)) return d;
  }
  return std::nullopt;
}

std::optional<ServiceModalData> examine(const Json& notice, const std::string& platform,
                                        bool ignoreValidity, bool debugOnly,
                                        const TZDateTime& now) {
  bool debug = false;
  if (auto it = notice.find("debug"); it != notice.end()) debug = readBool(*it).value_or(false);
  // The two kinds do not mix: a debug request takes only marked notices, a normal one only
  // unmarked. A missing or unreadable mark counts as unmarked.
  if (debug != debugOnly) return std::nullopt;
  if (!noticeMatchesPlatform(notice, platform)) return std::nullopt;

  auto rawHtml = firstText(notice, {"html", "contentHtml", "content_html", "content"});
  if (!rawHtml) return std::nullopt;
  // Repaired again on its own, because a single character above U+00FF anywhere in the file makes
  // the repair of the whole text give up.
  std::string html = ServiceModalService::repairMojibake(trimmedUnicode(*rawHtml));
  if (html.empty()) return std::nullopt;

  auto start = firstDate(
      notice, {"validFrom", "valid_from", "from", "start", "startDate", "start_date"}, false);
  auto end = firstDate(notice, {"validTo", "valid_to", "to", "end", "endDate", "end_date"}, true);
  if (!ignoreValidity) {
    // Unless validity is ignored, a notice needs both ends. Both are inclusive, and a reversed
    // period is refused.
    if (!start || !end) return std::nullopt;
    if (start->instant > end->instant) return std::nullopt;
    if (now.instant < start->instant || now.instant > end->instant) return std::nullopt;
  }

  std::optional<std::string> title;
  if (auto t = firstText(notice, {"title", "headline", "name"})) {
    std::string text = trimmedUnicode(*t);
    if (!text.empty()) title = text;
  }
  // Hashed after trimming and repair, so the hash follows the content alone and a changed title or
  // period leaves it as it is.
  return ServiceModalData{html, ServiceModalService::fnv1aHash(html), title};
}

}  // namespace

ServiceModalService& ServiceModalService::instance() {
  static ServiceModalService* service = new ServiceModalService();
  return *service;
}

std::string ServiceModalService::fnv1aHash(std::string_view bytes) {
  // This is 32-bit FNV-1a: a byte is XORed in before the multiplication, which wraps at 32 bits.
  // Empty input gives "811c9dc5".
  std::uint32_t hash = 0x811c9dc5u;
  for (unsigned char b : bytes) {
    hash ^= b;
    hash *= 16777619u;
  }
  char out[9];
  std::snprintf(out, sizeof out, "%08x", hash);
  return out;
}

// Undoes UTF-8 that was read as Latin-1 and encoded again: "Ã¼" is the code points C3 and BC,
// which taken as bytes spell "ü". A text without any of the three telltale characters is returned
// at once.
std::string ServiceModalService::repairMojibake(const std::string& text) {
  if (text.find("Ã") == std::string::npos && text.find("Â") == std::string::npos &&
      text.find("â") == std::string::npos)
    return text;
  if (!isStrictUtf8(text)) return text;
  std::string bytes;
  bytes.reserve(text.size());
  for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    // A character that fits no byte cannot come from such a misreading, so the whole text stays as
    // it is.
    if (c > 0xFF) return text;
    bytes.push_back(static_cast<char>(c));
  }
  // Correctly written words survive here: "Âge" would give C2 before a plain letter, which is not
  // valid UTF-8.
  if (!isStrictUtf8(bytes)) return text;
  return bytes;
}

std::optional<std::string> ServiceModalService::modalUrl(std::string_view website) {
  std::string base = trimmedUnicode(website);
  if (base.empty()) return std::nullopt;
  std::string url = base + (base.back() == '/' ? "" : "/") + kFileName;
  // Only absolute addresses pass, so a website given without a scheme yields none.
  if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return std::nullopt;
  return url;
}

std::optional<ServiceModalData> ServiceModalService::parseModalYaml(std::string_view text,
                                                                    std::string_view platform,
                                                                    bool ignoreValidity,
                                                                    bool debugOnly,
                                                                    const TZDateTime& now) {
  if (!isStrictUtf8(text)) return std::nullopt;
  std::string repaired = trimmedUnicode(repairMojibake(std::string(text)));
  if (repaired.empty()) return std::nullopt;
  Json document;
  try {
    CopyBudget budget;
    // Large files get four times their own size: 1,000,000 bytes allow 4,000,000 of copied text,
    // while 100,000 stay at the minimum of 1,048,576.
    budget.textBytes = std::max(kMinCopiedTextBytes, 4 * repaired.size());
    document = toJson(YAML::Load(repaired), budget);
  } catch (const TooLargeDocument& error) {
    // Caught ahead of the general handler, which would otherwise swallow it without a log entry.
    g_warning("maintenance notice: no notice, %s", error.what());
    return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string normalised = normalisePlatform(std::string(platform));
  TZDateTime berlinNow = now.inZone(noticeZone());
  for (const auto& notice : extractNotices(document)) {
    try {
      if (auto accepted = examine(notice, normalised, ignoreValidity, debugOnly, berlinNow))
        return accepted;
    } catch (const std::exception&) {
      // A value out of every range (a year beyond the zone database) only spoils its own notice.
    }
  }
  return std::nullopt;
}

Future<std::optional<ServiceModalData>> ServiceModalService::fetchActiveModal(
    const TenantConfig& config) {
  return fetch(config.company.website, false);
}

Future<std::optional<ServiceModalData>> ServiceModalService::fetchDebugModal(
    const TenantConfig& config) {
  return fetch(config.company.website, true);
}

// The website is taken by value because the coroutine can outlive the caller's configuration while
// it waits for the reply.
Future<std::optional<ServiceModalData>> ServiceModalService::fetch(std::string website,
                                                                   bool debug) {
  auto url = modalUrl(website);
  if (!url) co_return std::nullopt;
  http::Response response = co_await http::get(*url, kFetchTimeoutMs);
  if (response.kind != http::Response::Kind::answered || response.status != 200)
    co_return std::nullopt;
  // Strict UTF-8 first; else the client's own text form, by the charset the reply declares.
  std::optional<std::string> text =
      isStrictUtf8(response.body) ? response.body : http::bodyText(response);
  if (!text) co_return std::nullopt;
  auto now = TZDateTime::fromMillisecondsSinceEpoch(Scheduler::current().now(), utcZone());
  // The debug flag is passed twice: a debug request takes only marked notices and also ignores
  // their period, so they can be viewed at any time.
  co_return parseModalYaml(*text, kPlatform, debug, debug, now);
}

}  // namespace mensalo
