/*
 * Chooses plural forms and select cases and formats numbers for messages, leaving the language
 * rules to ICU. A count goes from pluralForm through pluralCategory to the ICU rules, and the
 * category name comes back as an enum value checked against the forms the message has. Compact
 * numbers use cached ICU formatters and fall back to a plain rendering when ICU reports an error.
 * Rules and formatters are created on first use of a language, under one shared mutex.
 */
#include "l10n/runtime/message_runtime.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace mensalo::i18n {
namespace {

std::mutex cacheMutex;

// A language whose rules fail to load is cached as null, so the load is not tried again and
// callers must check the result. The pointer stays usable after the lock is released because
// entries are never erased.
const icu::PluralRules* rulesFor(std::string_view language) {
  static std::map<std::string, std::unique_ptr<icu::PluralRules>, std::less<>> cache;
  std::lock_guard lock(cacheMutex);
  auto it = cache.find(language);
  if (it != cache.end()) return it->second.get();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::PluralRules> rules(
      icu::PluralRules::forLocale(icu::Locale(std::string(language).c_str()), status));
  if (U_FAILURE(status)) rules.reset();
  return cache.emplace(std::string(language), std::move(rules)).first->second.get();
}

// The reference outlives the lock: std::map does not move its elements on insertion, and nothing
// erases them.
const icu::number::LocalizedNumberFormatter& compactFormatterFor(std::string_view language) {
  static std::map<std::string, icu::number::LocalizedNumberFormatter, std::less<>> cache;
  std::lock_guard lock(cacheMutex);
  auto it = cache.find(language);
  if (it == cache.end()) {
    auto formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale(std::string(language).c_str()))
            .notation(icu::number::Notation::compactShort());
    it = cache.emplace(std::string(language), std::move(formatter)).first;
  }
  return it->second;
}

PluralForm formOfCategory(const std::string& category) {
  if (category == "zero") return PluralForm::zero;
  if (category == "one") return PluralForm::one;
  if (category == "two") return PluralForm::two;
  if (category == "few") return PluralForm::few;
  if (category == "many") return PluralForm::many;
  return PluralForm::other;
}

bool has(unsigned forms, PluralForm form) {
  return (forms & formBit(form)) != 0;
}

}  // namespace

std::string pluralCategory(std::string_view languageCode, double count) {
  const icu::PluralRules* rules = rulesFor(languageCode);
  if (rules == nullptr || !std::isfinite(count)) return "other";
  std::string category;
  rules->select(count).toUTF8String(category);
  return category;
}

PluralForm pluralForm(std::string_view languageCode, double count, unsigned availableForms) {
  // Exact matches go before the language's rules: English puts 0 in "other", yet a message with a
  // `zero` form gets that form.
  if (count == 0 && has(availableForms, PluralForm::zero)) return PluralForm::zero;
  if (count == 1 && has(availableForms, PluralForm::one)) return PluralForm::one;
  PluralForm form = formOfCategory(pluralCategory(languageCode, count));
  return has(availableForms, form) ? form : PluralForm::other;
}

int selectCase(std::string_view value, std::initializer_list<std::string_view> cases) {
  auto indexOf = [&](std::string_view name) {
    int i = 0;
    for (auto c : cases) {
      if (c == name) return i;
      ++i;
    }
    return -1;
  };
  int index = indexOf(value);
  if (index >= 0) return index;
  // The whole value was tried first, so a case name that itself contains a dot wins. With cases
  // "a" and "b", "Kind.b" fails as a whole, then matches "b" and gives 1.
  auto dot = value.rfind('.');
  if (dot == std::string_view::npos) return -1;
  return indexOf(value.substr(dot + 1));
}

std::string compactNumber(std::string_view languageCode, double value) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString formatted =
      compactFormatterFor(languageCode).formatDouble(value, status).toString(status);
  // One status runs through both ICU calls, so a failure in either ends here.
  if (U_FAILURE(status)) return plainNumber(value);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

std::string compactNumber(std::string_view languageCode, std::int64_t value) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString formatted =
      compactFormatterFor(languageCode).formatInt(value, status).toString(status);
  if (U_FAILURE(status)) return std::to_string(value);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

std::string plainNumber(double value) {
  // The bound keeps the cast within the int64 range, outside which it would be undefined. 3.0
  // becomes "3", while 2.5 goes on to to_chars.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return {};
  return std::string(buffer, end);
}

std::string languageCodeOf(std::string_view locale) {
  std::string language;
  for (char c : locale) {
    if (c == '_' || c == '-' || c == '.' || c == '@') break;
    language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return language;
}

}  // namespace mensalo::i18n
