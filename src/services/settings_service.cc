/*
 * Reads, saves and replaces one JSON settings record by method calls on the secure storage
 * channel. Every save or replacement takes its text at call time and chains itself onto
 * lastWrite_, so the writes run in call order. lastSavedJson_ lets a save whose text is already
 * stored end without writing. A failed or unreadable read sets backupPending_, which makes the
 * next write of a save copy the stored text to a second key first. A replacement moves the known
 * records to retired_, and saveSettings drops those from then on.
 */
#include "src/services/settings_service.h"

#include "mensalo/embedding/channel_names.h"
#include "src/channels/platform_channel.h"
#include "src/extensions/secure_random.h"

namespace mensalo {
namespace {

namespace channels = embedding::channels;

Future<Json> readKey(const char* key) {
  return invokeMethod(channels::kSecureStorage, "read", Json::object({{"key", key}}));
}

Future<Json> writeKey(const char* key, const std::string& value) {
  return invokeMethod(channels::kSecureStorage, "write",
                      Json::object({{"key", key}, {"value", value}}));
}

Future<Json> deleteKey(const char* key) {
  return invokeMethod(channels::kSecureStorage, "delete", Json::object({{"key", key}}));
}

// Compares by identity, not content: two records with equal text stay distinct. An expired entry
// locks to null and so matches no live record.
bool holds(const std::vector<std::weak_ptr<Settings>>& list, const Settings* record) {
  for (const auto& entry : list) {
    if (auto held = entry.lock(); held.get() == record) return true;
  }
  return false;
}

}  // namespace

SettingsService& SettingsService::instance() {
  static SettingsService* service = new SettingsService();
  return *service;
}

Future<std::shared_ptr<Settings>> SettingsService::getSettings() {
  std::optional<std::string> stored;
  bool readFailed = false;
  try {
    Json value = co_await readKey(kSettingsKey);
    // An answer that is not a string, such as null, counts as nothing stored, not as a failed
    // read.
    if (value.is_string()) stored = value.get<std::string>();
  } catch (const std::exception&) {
    readFailed = true;
  }

  if (stored.has_value() && !stored->empty()) {
    try {
      Json map = Json::parse(*stored);
      if (!map.is_object()) throw TypeError("stored settings are no map");
      auto settings = Settings::fromMap(map);
      remember(settings);
      // The record's own dump is kept, not the stored text, so a difference in spacing alone does
      // not cause a write later.
      lastSavedJson_ = settings->toMap().dump();
      backupPending_ = false;
      unreadableText_.reset();
      co_return settings;
    } catch (const std::exception&) {
      // Bad JSON, a value that is no map and an error from fromMap all end here; the text is held
      // for keepUnreadableText.
      backupPending_ = true;
      unreadableText_ = stored;
    }
  } else if (readFailed) {
    // A storage error is no proof that nothing is stored.
    backupPending_ = true;
    unreadableText_.reset();
  } else {
    backupPending_ = false;
    unreadableText_.reset();
  }
  auto fresh = std::make_shared<Settings>(secureUuidV4());
  remember(fresh);
  co_return fresh;
}

void SettingsService::remember(const std::shared_ptr<Settings>& settings) {
  // The list holds weak pointers, so it keeps no record alive; dropping the dead ones stops it
  // from growing.
  std::erase_if(known_, [](const auto& entry) { return entry.expired(); });
  if (!holds(known_, settings.get())) known_.push_back(settings);
}

bool SettingsService::isRetired(const std::shared_ptr<Settings>& settings) const {
  // Without the null check, a null record would match an expired entry, as both compare as null.
  return settings && holds(retired_, settings.get());
}

Future<void> SettingsService::saveSettings(std::shared_ptr<Settings> settings) {
  // What the user deleted stays deleted: a replaced record is never written again.
  if (isRetired(settings)) return Future<void>::ready();
  remember(settings);
  std::string text = settings->toMap().dump();
  // The shortcut holds only while no write is in flight. With A stored and a save of B still
  // running, a save of A would match lastSavedJson_ here and be dropped, leaving B stored.
  if (writesInFlight_ == 0 && lastSavedJson_ == text) return Future<void>::ready();
  ++writesInFlight_;
  Future<void> mine = writeInTurn(lastWrite_, std::move(text), std::move(settings));
  lastWrite_ = mine;
  return mine;
}

Future<void> SettingsService::writeInTurn(Future<void> previous, std::string text,
                                          std::shared_ptr<Settings> settings) {
  try {
    co_await previous;
  } catch (const std::exception&) {
    // The earlier save's failure is its own caller's; this one still runs.
  }
  // Counts down on every way out, exceptions included. It stands after the wait, so a queued save
  // counts as in flight too.
  struct Done {
    std::size_t& count;
    ~Done() { --count; }
  } done{writesInFlight_};

  // Compared again because an earlier save in the queue may have stored the same text; then no
  // change is announced either.
  if (lastSavedJson_ == text) co_return;
  // If the backup throws, the write below is not reached and the old text stays in place.
  if (backupPending_) co_await keepUnreadableText();
  co_await writeKey(kSettingsKey, text);
  lastSavedJson_ = std::move(text);
  changes_.add(settings);
}

// Retires the old records before the write starts, so saves of them made meanwhile are dropped;
// saves queued earlier still run first and are then overwritten. With A and B known and C fresh,
// retired_ gains A and B, and known_ holds only C.
Future<void> SettingsService::replaceSettings(std::shared_ptr<Settings> fresh,
                                              std::shared_ptr<Settings> replaced) {
  std::erase_if(retired_, [](const auto& entry) { return entry.expired(); });
  if (replaced) remember(replaced);
  std::vector<std::weak_ptr<Settings>> retiring;
  for (const auto& entry : known_) {
    auto held = entry.lock();
    if (held && held != fresh && !holds(retired_, held.get())) retiring.push_back(held);
  }
  retired_.insert(retired_.end(), retiring.begin(), retiring.end());
  // A record retired earlier may come back as the fresh one; left in the list, its later saves
  // would be dropped.
  std::erase_if(retired_, [&](const auto& entry) { return entry.lock() == fresh; });
  known_.clear();
  remember(fresh);
  std::string text = fresh->toMap().dump();
  ++writesInFlight_;
  Future<void> mine =
      replaceInTurn(lastWrite_, std::move(text), std::move(fresh), std::move(retiring));
  lastWrite_ = mine;
  return mine;
}

Future<void> SettingsService::replaceInTurn(Future<void> previous, std::string text,
                                            std::shared_ptr<Settings> fresh,
                                            std::vector<std::weak_ptr<Settings>> retiring) {
  try {
    co_await previous;
  } catch (const std::exception&) {
    // The earlier save's failure is its own caller's; this one still runs.
  }
  struct Done {
    std::size_t& count;
    ~Done() { --count; }
  } done{writesInFlight_};

  // Equal text skips only the write; the clean-up and the change event below still happen.
  if (lastSavedJson_ != text) {
    try {
      co_await writeKey(kSettingsKey, text);
    } catch (...) {
      // Nothing was replaced: the records in use may be saved again.
      std::erase_if(retired_,
                    [&](const auto& entry) { return holds(retiring, entry.lock().get()); });
      // The list holds just what this call retired, so records retired by an earlier replacement
      // stay retired.
      for (const auto& entry : retiring) {
        if (auto held = entry.lock()) remember(held);
      }
      throw;
    }
    lastSavedJson_ = std::move(text);
  }
  // The stored text is replaced on purpose: an unreadable one is not kept either.
  backupPending_ = false;
  unreadableText_.reset();
  // A failed delete is held back until the change is announced, because the new record is already
  // stored by then and listeners need it.
  std::exception_ptr failure;
  try {
    co_await deleteKey(kUnreadableSettingsKey);
  } catch (...) {
    failure = std::current_exception();
  }
  changes_.add(fresh);
  if (failure) std::rethrow_exception(failure);
}

Future<void> SettingsService::keepUnreadableText() {
  std::optional<std::string> text = unreadableText_;
  if (!text.has_value()) {
    // The earlier read failed: look again, and fail this save rather than overwrite unseen data.
    Json value = co_await readKey(kSettingsKey);
    if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
      text = value.get<std::string>();
    }
  }
  if (text.has_value()) co_await writeKey(kUnreadableSettingsKey, *text);
  // Reached only once the copy is written or nothing was found to copy; a throw above leaves the
  // flag set, so the next save tries again.
  backupPending_ = false;
  unreadableText_.reset();
}

}  // namespace mensalo
