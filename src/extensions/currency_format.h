#pragma once

#include <string>

namespace mensalo {

// An amount in euro as German texts write it: two decimals, a decimal comma and the euro sign
// after the number ("1.234,50 €", with a no-break space before the sign).
std::string formatEuroGerman(double amount);

}  // namespace mensalo
