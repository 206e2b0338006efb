/*
 * Chooses the wording of the registration's legal texts from the catalogue and the options.
 * Optional texts pass through one blank check first, so a company name of spaces gives the general
 * wording, just like a missing one.
 */
#include "src/screens/registration/registration_legal_texts.h"

#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/registration_information.h"

namespace mensalo {

// Turns blank into absent and trims the rest: " ab " gives "ab", while "   " gives nullopt, so
// callers test only for a value.
std::optional<std::string> RegistrationLegalTexts::nonEmpty(
    const std::optional<std::string>& text) {
  if (!text || isBlank(*text)) return std::nullopt;
  return trimmed(*text);
}

std::string RegistrationLegalTexts::contract(const AppLocalizations* l10n,
                                             const RegistrationInformation* options) {
  if (l10n == nullptr) return {};
  // Null options count as no company name, so the general sentence is still returned.
  auto company = nonEmpty(options != nullptr ? options->companyName : std::nullopt);
  return company ? l10n->screen_registration_wizard_summary_accept_contract_company(*company)
                 : l10n->screen_registration_wizard_summary_accept_contract();
}

std::string RegistrationLegalTexts::mandate(const AppLocalizations* l10n,
                                            const RegistrationInformation* options) {
  if (l10n == nullptr) return {};
  auto company = nonEmpty(options != nullptr ? options->companyName : std::nullopt);
  return company ? l10n->screen_registration_wizard_form_title_bank_accept_mandate_company(*company)
                 : l10n->screen_registration_wizard_form_title_bank_accept_mandate();
}

std::optional<RegistrationPreNotificationText> RegistrationLegalTexts::preNotification(
    const AppLocalizations* l10n, const RegistrationInformation* options) {
  // Without bank data there is no debit to announce, so this comes before the creditor id is
  // looked at.
  if (options == nullptr || options->registrationNoBankDataNeeded) return std::nullopt;
  auto creditor = nonEmpty(options->sepaCreditorId);
  if (!creditor) return std::nullopt;
  RegistrationPreNotificationText text;
  text.creditorId = *creditor;
  // Unlike the two texts above, a missing catalogue doesn't empty the result: the creditor id is
  // still returned, just without its surrounding words.
  if (l10n != nullptr) {
    text.prefix = l10n->screen_registration_wizard_form_pre_notification_prefix();
    text.suffix = l10n->screen_registration_wizard_form_pre_notification_suffix();
  }
  return text;
}

}  // namespace mensalo
