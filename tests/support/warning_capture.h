#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace mensalo::test {

// Collects the warnings logged without a domain while it lives, instead of printing them.
class WarningCapture {
 public:
  WarningCapture() {
    handler_ = g_log_set_handler(
        nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING),
        [](const char*, GLogLevelFlags, const char* message, gpointer data) {
          static_cast<std::vector<std::string>*>(data)->emplace_back(message);
        },
        &warnings_);
  }
  ~WarningCapture() { g_log_remove_handler(nullptr, handler_); }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;

  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  std::vector<std::string> warnings_;
  guint handler_ = 0;
};

}  // namespace mensalo::test
