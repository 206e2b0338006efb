/*
 * Supplies the control texts in five languages and fills in the one text that has a placeholder.
 * toolkitTexts() picks a table by the first two letters of the language code, and showing() is
 * then called on that table. The tables are constants that live until the program ends, so callers
 * may keep the reference.
 */
#include "src/widgets/toolkit_texts.h"

namespace mensalo {

// Replaces the first {} by what, wherever the language puts it: for "X" the German text gives "X
// anzeigen" and the English one "Show X". A second placeholder would stay as it is.
std::string ToolkitTexts::showing(const std::string& what) const {
  const std::size_t at = show.find("{}");
  // Without a placeholder the name goes behind the text, after a space.
  if (at == std::string::npos) return show + " " + what;
  // at + 2 skips both braces; in "{} anzeigen" at is 0, so the part before it is empty.
  return show.substr(0, at) + what + show.substr(at + 2);
}

const ToolkitTexts& toolkitTexts(const std::string& languageCode) {
  // The strings fill the struct by position, in the order its fields are declared. A new or moved
  // field needs the same change in each table: the fields are all strings, so the compiler accepts
  // a swapped pair, and a missing last one is just left empty.
  static const ToolkitTexts de{"Abbrechen",
                               "Schließen",
                               "OK",
                               "Zeitraum auswählen",
                               "Startdatum",
                               "Enddatum",
                               "Vorheriger Monat",
                               "Nächster Monat",
                               "Vorheriges Jahr",
                               "Nächstes Jahr",
                               "Zurück",
                               "Datum eingeben",
                               "tt.mm.jjjj",
                               "Ungültiges Format.",
                               "Außerhalb des Zeitraums.",
                               "{} anzeigen",
                               "Vorherige Seite",
                               "Nächste Seite"};
  static const ToolkitTexts en{
      "Cancel",   "Close",          "OK",         "Select range",    "Start date",
      "End date", "Previous month", "Next month", "Previous year",   "Next year",
      "Back",     "Enter Date",     "mm/dd/yyyy", "Invalid format.", "Out of range.",
      "Show {}",  "Previous page",  "Next page"};
  static const ToolkitTexts es{"Cancelar",
                               "Cerrar",
                               "Aceptar",
                               "Seleccionar intervalo",
                               "Fecha de inicio",
                               "Fecha de finalización",
                               "Mes anterior",
                               "Mes siguiente",
                               "Año anterior",
                               "Año siguiente",
                               "Atrás",
                               "Introducir fecha",
                               "dd/mm/aaaa",
                               "Formato no válido.",
                               "Fuera del periodo válido.",
                               "Mostrar {}",
                               "Página anterior",
                               "Página siguiente"};
  static const ToolkitTexts fr{
      "Annuler",     "Fermer",          "OK",           "Sélectionner la plage", "Date de début",
      "Date de fin", "Mois précédent",  "Mois suivant", "Année précédente",      "Année suivante",
      "Retour",      "Saisir une date", "jj/mm/aaaa",   "Format non valide.",    "Hors de portée.",
      "Afficher {}", "Page précédente", "Page suivante"};
  static const ToolkitTexts uk{"Скасувати",
                               "Закрити",
                               "OK",
                               "Виберіть діапазон",
                               "Дата початку",
                               "Дата завершення",
                               "Попередній місяць",
                               "Наступний місяць",
                               "Попередній рік",
                               "Наступний рік",
                               "Назад",
                               "Введіть дату",
                               "дд.мм.рррр",
                               "Недійсний формат.",
                               "Поза діапазоном.",
                               "Показати {}",
                               "Попередня сторінка",
                               "Наступна сторінка"};
  // "de_AT" and "de-CH" both become "de". An empty or one-letter code is no error for substr(0, 2)
  // and gets the English table, as does "DE", because the comparison is case-sensitive.
  const std::string lang = languageCode.substr(0, 2);
  if (lang == "de") return de;
  if (lang == "es") return es;
  if (lang == "fr") return fr;
  if (lang == "uk") return uk;
  return en;
}

}  // namespace mensalo
