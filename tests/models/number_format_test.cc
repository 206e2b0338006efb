/*
 * Runs each number formatter on German and English input and compares the text with that
 * language's own form. A table pairs a function with value, language and expected text, and one
 * loop calls every entry twice.
 */
#include <gtest/gtest.h>

#include "src/extensions/number_format.h"

namespace mensalo {
namespace {

struct FormatCase {
  std::string (*format)(double, const std::string&);
  double value;
  const char* language;
  const char* text;
};

// formatEuro also takes a digit count, so these wrappers fix it at 0 or 2 to fit the function
// pointer in FormatCase.
std::string euro0(double v, const std::string& l) {
  return formatEuro(v, 0, l);
}
std::string euro2(double v, const std::string& l) {
  return formatEuro(v, 2, l);
}

TEST(NumberFormat, TheLanguagesOwnForms) {
  const std::vector<FormatCase> cases = {
      {formatDecimal, 12345.5, "de", "12.345,5"},
      {formatDecimal, 12345.5, "en", "12,345.5"},
      {formatDecimal, -0.0, "de", "0"},
      {euro0, 17348.4, "de", "17.348\u00A0€"},
      {euro0, 17348.4, "en", "€17,348"},
      {euro2, 2.7, "de", "2,70\u00A0€"},
      {euro2, -12.346, "de", "-12,35\u00A0€"},
      {formatPercent, 0.034, "de", "3,4\u00A0%"},
      {formatPercent, 0.25, "en", "25.0%"},
      {formatPercent, -0.0, "de", "0,0\u00A0%"},
      {formatCompactNumber, 1200000, "de", "1,2\u00A0Mio."},
      {formatCompactNumber, 1200000, "en", "1.2M"},
      {formatCompactEuro, 1500000, "de", "1,5\u00A0Mio.\u00A0€"},
      {formatCompactEuro, 1500000, "en", "€1.5M"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.value));
    EXPECT_EQ(c.format(c.value, c.language), c.text);
    // A second call takes the kept formatter and says the same.
    EXPECT_EQ(c.format(c.value, c.language), c.text);
  }
}

}  // namespace
}  // namespace mensalo
