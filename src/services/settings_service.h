#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/settings.h"

namespace mensalo {

// Keeps the settings record in the desktop's secure storage, as JSON text under "settings". The
// only writer of that storage.
class SettingsService {
 public:
  static constexpr const char* kSettingsKey = "settings";
  // Where a stored text that could not be read is kept before a new record replaces it.
  static constexpr const char* kUnreadableSettingsKey = "settings.unreadable";

  // The process-wide instance, created on first use.
  static SettingsService& instance();

  // Tests make their own; the program uses instance().
  SettingsService() = default;
  SettingsService(const SettingsService&) = delete;
  SettingsService& operator=(const SettingsService&) = delete;

  // The stored record, or a new one with a fresh installation identifier. Writes nothing.
  Future<std::shared_ptr<Settings>> getSettings();
  // Writes the record when its text differs from the one last read or written. Saves run one at a
  // time in call order; a failed write reaches the caller and changes nothing.
  Future<void> saveSettings(std::shared_ptr<Settings> settings);
  // Writes `fresh` in place of `replaced` and of every record read or saved before it, and drops
  // the copy an unreadable record left: a later save of one of those records is dropped, so that
  // nothing they held comes back. The change stream carries `fresh` even when its text is the one
  // stored, so every holder takes it. Fails when the storage could not be written.
  Future<void> replaceSettings(std::shared_ptr<Settings> fresh,
                               std::shared_ptr<Settings> replaced = nullptr);
  // Whether saves of the record are dropped, because it was replaced.
  bool isRetired(const std::shared_ptr<Settings>& settings) const;
  // The record of every effective save (the shared object itself), delivered asynchronously.
  Stream<std::shared_ptr<Settings>> onChange() { return changes_.stream(); }

  const std::optional<std::string>& lastSavedJson() const { return lastSavedJson_; }

 private:
  Future<void> writeInTurn(Future<void> previous, std::string text,
                           std::shared_ptr<Settings> settings);
  Future<void> keepUnreadableText();
  Future<void> replaceInTurn(Future<void> previous, std::string text,
                             std::shared_ptr<Settings> fresh,
                             std::vector<std::weak_ptr<Settings>> retiring);
  void remember(const std::shared_ptr<Settings>& settings);

  Broadcast<std::shared_ptr<Settings>> changes_;
  std::optional<std::string> lastSavedJson_;
  Future<void> lastWrite_ = Future<void>::ready();
  std::size_t writesInFlight_ = 0;
  // The last read did not give a record: the stored text (when known) is kept before the next
  // write replaces it.
  bool backupPending_ = false;
  std::optional<std::string> unreadableText_;
  // The records read or saved so far, and those a replacement retired.
  std::vector<std::weak_ptr<Settings>> known_;
  std::vector<std::weak_ptr<Settings>> retired_;
};

}  // namespace mensalo
