/*
 * Joins a label and its value through a translation catalogue, or with a colon and a blank when
 * there is none.
 */
#include "src/extensions/label_value.h"

#include "src/generated/i18n/app_localizations.h"

namespace mensalo {

std::string labelValue(const AppLocalizations* l10n, const std::string& label,
                       const std::string& value) {
  return l10n ? l10n->widget_label_value(label, value) : label + ": " + value;
}

std::string labelValueIn(const std::string& languageCode, const std::string& label,
                         const std::string& value) {
  // Checked before the lookup, so an unsupported code never reaches it.
  if (!AppLocalizations::delegate.isSupported(languageCode))
    return labelValue(nullptr, label, value);
  return labelValue(lookupAppLocalizations(languageCode).get(), label, value);
}

std::string labelValueSeparator(const AppLocalizations* l10n) {
  // Empty parts leave only the joining text, ": " without a catalogue.
  return labelValue(l10n, "", "");
}

}  // namespace mensalo
