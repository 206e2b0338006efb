/*
 * Checks the message runtime's text helpers as plain function calls, with no widgets or catalogue
 * involved. The plural cases are a parameterized suite, so every row runs as a test of its own,
 * while the select, compact number and locale tests loop over local tables. Those loops use
 * non-fatal expectations and stream the input into the failure text, so one bad row neither hides
 * the later ones nor stays anonymous. No state passes between tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "l10n/runtime/message_runtime.h"

namespace mensalo::i18n {
namespace {

constexpr unsigned kAll = formBit(PluralForm::zero) | formBit(PluralForm::one) |
                          formBit(PluralForm::two) | formBit(PluralForm::few) |
                          formBit(PluralForm::many) | formBit(PluralForm::other);
constexpr unsigned kOneOther = formBit(PluralForm::one) | formBit(PluralForm::other);
constexpr unsigned kZeroOneOther = kOneOther | formBit(PluralForm::zero);
// Has no zero form, so Ukrainian 0 falls through to its category many here, while the same count
// with kZeroOneOther gives zero.
constexpr unsigned kUkrainian = formBit(PluralForm::one) | formBit(PluralForm::few) |
                                formBit(PluralForm::many) | formBit(PluralForm::other);

struct PluralCase {
  const char* language;
  // Integer literals in the table are converted to double before the call, so 21 and 21.0 reach
  // pluralForm as the same value.
  double count;
  // The forms a message offers, as a bit mask, not the categories its language has. The same
  // language and count can therefore differ: French 0 is zero with kZeroOneOther but one with
  // kOneOther.
  unsigned forms;
  PluralForm expected;
};

class PluralFormTest : public ::testing::TestWithParam<PluralCase> {};

TEST_P(PluralFormTest, ChoosesTheForm) {
  const auto& c = GetParam();
  EXPECT_EQ(pluralForm(c.language, c.count, c.forms), c.expected) << c.language << " " << c.count;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PluralFormTest,
    ::testing::Values(
        // Ukrainian categories: 1 and 21 one, 2-4 and 22-24 few, 0, 5-20, 25-30 many,
        // fractions other; 11 and 12-14 are not one/few.
        PluralCase{"uk", 1, kUkrainian, PluralForm::one},
        PluralCase{"uk", 3, kUkrainian, PluralForm::few},
        PluralCase{"uk", 5, kUkrainian, PluralForm::many},
        PluralCase{"uk", 11, kUkrainian, PluralForm::many},
        PluralCase{"uk", 12, kUkrainian, PluralForm::many},
        PluralCase{"uk", 21, kUkrainian, PluralForm::one},
        PluralCase{"uk", 22, kUkrainian, PluralForm::few},
        PluralCase{"uk", 0, kUkrainian, PluralForm::many},
        PluralCase{"uk", 1.5, kUkrainian, PluralForm::other},
        // A real without a fraction counts as the whole number.
        PluralCase{"uk", 21.0, kUkrainian, PluralForm::one},
        PluralCase{"en", 1.0, kOneOther, PluralForm::one},
        // Exact 0 and 1 take zero/one forms before any category, also where CLDR has no zero.
        PluralCase{"uk", 0, kZeroOneOther, PluralForm::zero},
        PluralCase{"fr", 0, kZeroOneOther, PluralForm::zero},
        PluralCase{"de", 0, kZeroOneOther, PluralForm::zero},
        PluralCase{"en", 1, kZeroOneOther, PluralForm::one},
        // Without a zero form French 0 is its category one; a missing category form gives other.
        PluralCase{"fr", 0, kOneOther, PluralForm::one},
        PluralCase{"fr", 1.5, kOneOther, PluralForm::one},
        PluralCase{"de", 0, kOneOther, PluralForm::other},
        PluralCase{"uk", 3, kZeroOneOther, PluralForm::other},
        PluralCase{"de", 1, formBit(PluralForm::other), PluralForm::other},
        // Whole millions are many in French and Spanish.
        PluralCase{"fr", 1000000, kAll, PluralForm::many},
        PluralCase{"es", 1000000, kAll, PluralForm::many},
        PluralCase{"es", 2, kAll, PluralForm::other},
        // Not a number has no category.
        PluralCase{"en", std::nan(""), kAll, PluralForm::other}));

TEST(SelectCaseTest, NamesTheCaseOrTheTextAfterTheLastDot) {
  struct Case {
    const char* value;
    int expected;
  } cases[] = {
      {"orv", 0},         {"plattora", 1}, {"vik", -1},  {"Tenant.orv", 0}, {"a.b.plattora", 1},
      {"Tenant.vik", -1}, {"", -1},        {"orv.", -1}, {"ORV", -1},
  };
  for (const auto& c : cases) {
    // The result is the index of the matching name in the list, or -1. "a.b.plattora" is compared
    // by its last part and gives 1; "orv." leaves nothing after the dot and gives -1. Case
    // matters, so "ORV" does not match.
    EXPECT_EQ(selectCase(c.value, {"orv", "plattora"}), c.expected) << c.value;
  }
}

TEST(CompactNumberTest, ShortCompactFormOfTheLanguage) {
  struct Case {
    const char* language;
    double value;
    const char* expected;
  } cases[] = {
      {"de", 3, "3"},       {"en", 12, "12"},      {"de", 2.5, "2,5"}, {"en", 2.5, "2.5"},
      {"en", 1500, "1.5K"}, {"en", 2000000, "2M"}, {"uk", 1.5, "1,5"}, {"fr", 1, "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compactNumber(c.language, c.value), c.expected) << c.language << " " << c.value;
  }
  // These pass an integer type where the table passes doubles. 1500 must still give "1.5K", so
  // scaling may not use integer division, which would leave 1.
  EXPECT_EQ(compactNumber("de", std::int64_t{7}), "7");
  EXPECT_EQ(compactNumber("en", std::int64_t{1500}), "1.5K");
}

TEST(PlainNumberTest, WholeValuesHaveNoFraction) {
  // No language is passed, so the decimal mark is a point for every caller. 1.25 is exact in
  // binary, which keeps rounding out of the expected text.
  EXPECT_EQ(plainNumber(2.0), "2");
  EXPECT_EQ(plainNumber(-3.0), "-3");
  EXPECT_EQ(plainNumber(1.25), "1.25");
}

TEST(LanguageCodeTest, LanguagePartOfALocale) {
  // The language ends at the first separator, one of "_", "-", "." or "@", and is lowercased:
  // "EN_us" gives "en". "_AT" has nothing before its separator, so it gives an empty string, not
  // the region.
  struct Case {
    const char* locale;
    const char* expected;
  } cases[] = {{"de", "de"},          {"de_AT", "de"},   {"de-CH", "de"}, {"EN_us", "en"},
               {"uk_UA.UTF-8", "uk"}, {"fr@euro", "fr"}, {"", ""},        {"_AT", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(languageCodeOf(c.locale), c.expected) << c.locale;
}

}  // namespace
}  // namespace mensalo::i18n
