// Arbitrary feedback threads, pushed messages and topic trees into their readers, and the read
// messages into the chat's date chips. A TypeError is fine; a crash, hang or leak is not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/wamp/serializer.h"
#include "src/models/feedback.h"
#include "src/models/format_exception.h"
#include "src/models/type_error.h"
#include "src/services/feedback_service.h"

using mensalo::Json;

namespace {

template <typename Read>
void tolerant(Read read) {
  try {
    read();
  } catch (const mensalo::TypeError&) {
  } catch (const mensalo::FormatException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // "Today" of the date chips comes from the current clock.
  static auto* clock = new mensalo::VirtualClock();
  (void)clock;
  Json map =
      mensalo::wamp::parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (map.is_discarded() || !map.is_object()) return 0;
  tolerant([&] {
    auto thread = mensalo::Feedback::fromMap(map);
    thread.toMap().dump(-1, ' ', false, Json::error_handler_t::replace);
    // A pushed update of the same thread.
    thread.updateFromMap(map);
    if (thread.messages) {
      for (std::size_t i = 0; i < thread.messages->size(); ++i) {
        if (mensalo::FeedbackService::needsDateInfo(*thread.messages, i))
          mensalo::FeedbackService::dateInfoIn("de", *thread.messages, i);
      }
    }
  });
  tolerant([&] { mensalo::FeedbackMessage::fromMap(map).toMap(); });
  tolerant([&] {
    auto topic = mensalo::FeedbackTopic::fromMap(map);
    topic.updateFromMap(map);
  });
  return 0;
}
