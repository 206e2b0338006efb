#pragma once

#include <string>

namespace mensalo {

// The tenant's technical identifiers; only the procedure prefix is used by the program.
struct TechnicalIdentifiers {
  std::string procedurePrefix;
  // The anonymous token of the public data bridge; a setting, not a secret.
  std::string publicDataToken = "kemfro";
  // The token of the registration documents' download links (opened in the browser).
  std::string registrationFileToken = "rgdo";

  // Every procedure and topic name: prefix, ".", name.
  std::string topic(const std::string& name) const { return procedurePrefix + "." + name; }
};

}  // namespace mensalo
