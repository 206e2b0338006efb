/*
 * Turns calendar days into the date forms of the simulator's records and back, and allergen names
 * into marks and records. A Day names a Berlin date, not an instant: wireText and epochMs read its
 * day count as local midnight and let the time zone supply the offset.
 */
#include "calendar_dates.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace mensalo::simulator {

const date::time_zone* berlin() {
  // The zone is looked up on the first call and kept; locate_zone throws if the time zone database
  // lacks it.
  static const date::time_zone* zone = date::locate_zone("Europe/Berlin");
  return zone;
}

// 00:00 in Berlin as the backend writes it: "2026-03-02T00:00:00.000+0100".
std::string wireText(Day day) {
  auto start = berlin()->to_sys(date::local_days(day.time_since_epoch()), date::choose::earliest);
  // The offset is the one at midnight, so 2026-03-29 gets +0100 although the clocks go forward
  // later that day.
  auto offset = berlin()->get_info(start).offset;
  long minutes =
      static_cast<long>(std::chrono::duration_cast<std::chrono::minutes>(offset).count());
  date::year_month_day ymd(day);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT00:00:00.000%c%02ld%02ld",
                static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                std::labs(minutes) % 60);
  return buffer;
}

// Berlin midnight of 2026-03-02 is 23:00 UTC the day before, which gives 1772406000000.
std::int64_t epochMs(Day day) {
  auto start = berlin()->to_sys(date::local_days(day.time_since_epoch()), date::choose::earliest);
  return std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count();
}

std::string compact(Day day) {
  date::year_month_day ymd(day);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02u%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  return buffer;
}

// The Berlin date a date or date-time text starts with ("2026-03-02...").
std::optional<Day> dayOf(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  // Only the leading date is read; a time or offset after it has no influence.
  if (text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u", &y, &m, &d) != 3) {
    return std::nullopt;
  }
  date::year_month_day ymd{date::year(y), date::month(m), date::day(d)};
  // Rejects dates that scan well but don't exist, such as 2026-02-30.
  if (!ymd.ok()) return std::nullopt;
  return Day(ymd);
}

// ISO counts Monday as 1 and Sunday as 7, so Sunday 2026-03-08 goes back six days to 2026-03-02.
Day mondayOf(Day day) {
  return day - date::days(date::weekday(day).iso_encoding() - 1);
}

// The letters and numbers printed after a dish text for its allergens and additives.
std::string markOf(const std::string& name) {
  static const std::map<std::string, std::string> marks = {
      {"Gluten", "A"},
      {"Krebstiere", "B"},
      {"Ei", "C"},
      {"Fisch", "D"},
      {"Erdnüsse", "E"},
      {"Soja", "F"},
      {"Milch", "G"},
      {"Schalenfrüchte", "H"},
      {"Sellerie", "I"},
      {"Senf", "J"},
      {"Sesam", "K"},
      {"Farbstoff", "1"},
      {"Konservierungsstoff", "2"},
      {"Antioxidationsmittel", "3"},
  };
  auto it = marks.find(name);
  return it != marks.end() ? it->second : "?";
}

// The id is made from the name, so equal names get equal ids in every record.
Json namedList(const Json& names) {
  Json list = Json::array();
  for (const auto& name : names)
    list.push_back({{"id", "fp-" + name.get<std::string>()}, {"name", name}});
  return list;
}

std::string joined(const Json& names, const char* separator) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += separator;
    text += name.get<std::string>();
  }
  return text;
}

}  // namespace mensalo::simulator
