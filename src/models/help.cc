/*
 * Fills a help entry from JSON; a missing key clears its field, and target is only type-checked.
 */
#include "src/models/help.h"

namespace mensalo {

void Help::updateFromMap(const Json& map) {
  AbstractModel::updateFromMap(map);
  MapReader r(map);
  title = r.text("title");
  question = r.text("question");
  answer = r.text("answer");
  r.text("target");
}

}  // namespace mensalo
