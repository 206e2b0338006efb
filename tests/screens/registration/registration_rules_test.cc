/*
 * Checks the registration rules that need no window: IBAN validation and input formatting,
 * password requirements, legal texts, the chip label and date wording. The longer checks walk a
 * table of cases and print the case's own text on failure, so one bad row does not hide the later
 * ones. The tests differ in where their wording comes from: CatalogueTest keeps the German
 * catalogue in place, the other password test installs none, and the chip and date tests hand over
 * the catalogue or language directly.
 */
#include <gtest/gtest.h>

#include "src/extensions/date_format.h"
#include "src/extensions/iban_text_input_formatter.h"
#include "src/extensions/iban_validator.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/registration_information.h"
#include "src/screens/registration/registration_cards.h"
#include "src/screens/registration/registration_legal_texts.h"
#include "src/services/util_service.h"

namespace mensalo {
namespace {

// The table goes beyond length. DE88370400440532013000 has the 22 characters and the digits
// Germany asks for, so only the checksum can turn it down: with 88 in place of 89 the remainder is
// 0 where 1 is required.
TEST(IbanValidity, ByCountryLengthStructureAndCheckDigits) {
  struct Case {
    const char* iban;
    bool valid;
    const char* why;
  };
  const Case cases[] = {
      {"DE89370400440532013000", true, "German"},
      {"DE89 3704 0044 0532 0130 00", true, "blanks are ignored"},
      {"de89370400440532013000", true, "either case"},
      {"AT611904300234573201", true, "Austrian"},
      {"GB29NWBK60161331926819", true, "British, letters in the bank code"},
      {"FR1420041010050500013M02606", true, "French, a letter in the account"},
      {"NL91ABNA0417164300", true, "Dutch"},
      {"CH9300762011623852957", true, "Swiss"},
      {"DE88370400440532013000", false, "wrong check digits"},
      {"DE8937040044053201300", false, "one short for Germany"},
      {"DE893704004405320130000", false, "one long for Germany"},
      {"AT61190430023457320", false, "short for Austria"},
      {"XX89370400440532013000", false, "no such country"},
      {"US64SVBKUS6S3300958879", false, "not in the registry"},
      {"GB29NWBK6016133192681A", false, "a letter where the account has digits"},
      {"DEAB370400440532013000", false, "check digits must be digits"},
      {"DE89-3704-0044-0532-0130-00", false, "only blanks are ignored"},
      {"", false, "empty"},
      {"DE", false, "country alone"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IbanValidator::isValid(c.iban), c.valid) << c.iban << ": " << c.why;
  }
}

TEST(IbanValidity, RegistryLengths) {
  EXPECT_EQ(IbanValidator::lengthFor("DE"), 22u);
  EXPECT_EQ(IbanValidator::lengthFor("AT"), 20u);
  EXPECT_EQ(IbanValidator::lengthFor("NO"), 15u);
  EXPECT_EQ(IbanValidator::lengthFor("LC"), 32u);
  EXPECT_EQ(IbanValidator::lengthFor("MT"), 31u);
  EXPECT_EQ(IbanValidator::lengthFor("FR"), 27u);
  // An unknown country gives nullopt rather than 0, so a caller has to test the optional before it
  // compares lengths.
  EXPECT_EQ(IbanValidator::lengthFor("ZZ"), std::nullopt);
  // The first four characters move to the end and letters become numbers, D to 13 and E to 14. The
  // number divided is then 370400440532013000131489, and a remainder of 1 marks matching check
  // digits.
  EXPECT_EQ(IbanValidator::mod97("DE89370400440532013000"), 1);
  // Hyphens and slashes go as well as blanks, while isValid above refuses the hyphenated number.
  // Validation therefore must not accept everything this function can clean up.
  EXPECT_EQ(IbanValidator::electronicFormat(" de89-3704 0044/0532 0130 00"),
            "DE89370400440532013000");
}

// Each end of the selection moves to the count of kept characters before it. In a-b-c the ends 1
// and 4 have one and two letters in front of them, so they become 1 and 2. Offsets count
// characters, not UTF-8 bytes: the cursor at 5 behind DEü89 lands on 4.
TEST(IbanFormatter, KeepsLettersAndDigitsInUpperCaseAndMovesTheSelection) {
  struct Case {
    const char* name;
    TextEditingValue typed;
    TextEditingValue shown;
  };
  const Case cases[] = {
      {"lower case, digits, blanks and hyphens",
       {"de89 3704-0044", 14, 14},
       {"DE8937040044", 12, 12}},
      {"cursor inside, after two removed blanks", {"de 89 37", 5, 5}, {"DE8937", 4, 4}},
      {"selection across removed characters", {"a-b-c", 1, 4}, {"ABC", 1, 2}},
      {"offsets past the end are clamped", {"ab c", 9, 9}, {"ABC", 3, 3}},
      {"umlauts are dropped", {"DEü89", 5, 5}, {"DE89", 4, 4}},
      {"empty passes unchanged", {"", 0, 0}, {"", 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IbanTextInputFormatter::formatEditUpdate({}, c.typed), c.shown) << c.name;
  }
}

// The formatter runs first and the limit second, so removed characters do not use up the 34
// places. The cursor at 40 lies past the cut and comes back to 34, the new end of the text.
TEST(IbanFormatter, LengthLimitKeepsTheFirst34) {
  std::string forty(40, 'q');
  TextEditingValue shown =
      limitLength(IbanTextInputFormatter::formatEditUpdate({}, {forty, 40, 40}), 34);
  EXPECT_EQ(shown.text, std::string(34, 'Q'));
  EXPECT_EQ(shown.selectionBase, 34u);
  EXPECT_EQ(shown.selectionExtent, 34u);
}

class CatalogueTest : public ::testing::Test {
 protected:
  // Lives as long as the test object, so AppLocalizations::current() and calls that are handed
  // null both find the German texts.
  ScopedAppLocalizations german{lookupAppLocalizations("de")};
};

// Missing parts come in a fixed order: length, lowercase, uppercase, digit, special character.
// ABC-1234 has eight characters, capitals, digits and a hyphen, so only the lowercase letter is
// reported. A password that meets all five gives an empty string.
TEST(PasswordRules, WithoutCatalogueTheLiteralsInOrder) {
  ScopedAppLocalizations none{nullptr};
  struct Case {
    const char* password;
    const char* missing;
  };
  const Case cases[] = {
      {"Abcdefg1", "special character"},
      {"", "at least 8 characters, lowercase letter, uppercase letter, digit, special character"},
      {"abcdefgh", "uppercase letter, digit, special character"},
      {"ABC-1234", "lowercase letter"},
      {"Ab-1", "at least 8 characters"},
      {"Mittag-2026!", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UtilService::missingPasswordEntities(nullptr, std::string(c.password)), c.missing)
        << c.password;
  }
}

TEST_F(CatalogueTest, PasswordRulesInGerman) {
  EXPECT_EQ(UtilService::missingPasswordEntities(nullptr, std::string("Abcdefg1")),
            "Sonderzeichen");
  // The text abc meets only the lowercase rule, so the other four follow in the same order as the
  // literals.
  EXPECT_EQ(UtilService::missingPasswordEntities(nullptr, std::string("abc")),
            "mindestens 8 Zeichen, Großbuchstabe, Ziffer, Sonderzeichen");
}

TEST_F(CatalogueTest, LegalTextsNameTheCompanyOnlyWhenThereIsOne) {
  auto l10n = AppLocalizations::current();
  RegistrationInformation options;
  EXPECT_EQ(RegistrationLegalTexts::contract(l10n.get(), &options),
            "Ich stimme der Vereinbarung zur Essensversorgung zu.");
  EXPECT_EQ(RegistrationLegalTexts::mandate(l10n.get(), nullptr),
            "Ich ermächtige das Unternehmen, Zahlungen per Lastschrift einzuziehen.");
  // A name made of blanks counts as no name; otherwise the sentence would have a gap where the
  // company belongs.
  options.companyName = "   ";
  EXPECT_EQ(RegistrationLegalTexts::contract(l10n.get(), &options),
            "Ich stimme der Vereinbarung zur Essensversorgung zu.");
  options.companyName = " Mensalo GmbH ";
  EXPECT_EQ(RegistrationLegalTexts::contract(l10n.get(), &options),
            "Ich stimme der mir vorliegenden Vereinbarung zur Essensversorgung mit der Mensalo "
            "GmbH zu.");
  std::string mandate = RegistrationLegalTexts::mandate(l10n.get(), &options);
  EXPECT_NE(mandate.find("Ich ermächtige die Mensalo GmbH"), std::string::npos);
  EXPECT_NE(mandate.find("von der Mensalo GmbH"), std::string::npos);
}

// The notice needs options, a creditor id and bank data in use. The last step keeps the id and
// changes only registrationNoBankDataNeeded, which shows that the flag outranks the id.
TEST_F(CatalogueTest, PreNotificationOnlyWithBankDataAndACreditor) {
  auto l10n = AppLocalizations::current();
  EXPECT_FALSE(RegistrationLegalTexts::preNotification(l10n.get(), nullptr));
  RegistrationInformation options;
  EXPECT_FALSE(RegistrationLegalTexts::preNotification(l10n.get(), &options));
  options.sepaCreditorId = "  DE98ZZZ09999999999 ";
  auto text = RegistrationLegalTexts::preNotification(l10n.get(), &options);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->creditorId, "DE98ZZZ09999999999");
  // With position 0, rfind can match only at the start, so this is a prefix check.
  EXPECT_EQ(text->prefix.rfind("Benachrichtigung (Pre-Notifikation)", 0), 0u);
  options.registrationNoBankDataNeeded = true;
  EXPECT_FALSE(RegistrationLegalTexts::preNotification(l10n.get(), &options));
}

TEST(ChipIdLabel, TheOptionsTextElseTheCatalogueElseTheLiteral) {
  RegistrationInformation options;
  options.requestChipId = true;
  EXPECT_EQ(RegistrationCards::chipIdLabel(options, nullptr), "Nummer");
  // The literal and the German catalogue agree on the word, so the English and Ukrainian lookups
  // are what show that the catalogue is read. Each looked-up catalogue is a temporary that lasts
  // until the end of the full expression, long enough for the raw pointer.
  EXPECT_EQ(RegistrationCards::chipIdLabel(options, lookupAppLocalizations("de").get()), "Nummer");
  EXPECT_EQ(RegistrationCards::chipIdLabel(options, lookupAppLocalizations("en").get()), "Number");
  EXPECT_EQ(RegistrationCards::chipIdLabel(options, lookupAppLocalizations("uk").get()), "Номер");
  options.requestChipIdText = "Ausweisnummer";
  EXPECT_EQ(RegistrationCards::chipIdLabel(options, lookupAppLocalizations("en").get()),
            "Ausweisnummer");
}

// The skeleton names only the fields; the language decides their order and punctuation.
TEST(DatePatternFormat, DayInTheLanguage) {
  const date::year_month_day day = date::year{2026} / date::March / date::day{2};
  EXPECT_EQ(formatDateSkeleton(day, "yMMMMd", "de"), "2. März 2026");
  EXPECT_EQ(formatDateSkeleton(day, "yMMMMd", "en"), "March 2, 2026");
}

}  // namespace
}  // namespace mensalo
