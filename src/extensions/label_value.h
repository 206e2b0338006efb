#pragma once

#include <string>

namespace mensalo {

class AppLocalizations;

// A label and its value as the catalogue's language joins them ("Kundennummer: 10001", French
// "Numéro client : 10001"); without a catalogue, the German way.
std::string labelValue(const AppLocalizations* l10n, const std::string& label,
                       const std::string& value);
// The same in the catalogue of a language code; the German way for a language it does not have.
std::string labelValueIn(const std::string& languageCode, const std::string& label,
                         const std::string& value);
// What stands between a label and its value, for texts that style the two apart.
std::string labelValueSeparator(const AppLocalizations* l10n);

}  // namespace mensalo
