#include "src/services/settings_service.h"

#include <glib.h>

#include "mensalo/embedding/channel_names.h"
#include "src/channels/platform_channel.h"

namespace mensalo {
namespace {

namespace channels = embedding::channels;

std::string newInstallationUuid() {
  gchar* uuid = g_uuid_string_random();
  std::string text(uuid);
  g_free(uuid);
  return text;
}

Future<Json> readKey(const char* key) {
  return invokeMethod(channels::kSecureStorage, "read", Json::object({{"key", key}}));
}

Future<Json> writeKey(const char* key, const std::string& value) {
  return invokeMethod(channels::kSecureStorage, "write",
                      Json::object({{"key", key}, {"value", value}}));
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
    if (value.is_string()) stored = value.get<std::string>();
  } catch (const std::exception&) {
    readFailed = true;
  }

  if (stored.has_value() && !stored->empty()) {
    try {
      Json map = Json::parse(*stored);
      if (!map.is_object()) throw TypeError("stored settings are no map");
      auto settings = Settings::fromMap(map);
      lastSavedJson_ = settings->toMap().dump();
      backupPending_ = false;
      unreadableText_.reset();
      co_return settings;
    } catch (const std::exception&) {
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
  co_return std::make_shared<Settings>(newInstallationUuid());
}

Future<void> SettingsService::saveSettings(std::shared_ptr<Settings> settings) {
  std::string text = settings->toMap().dump();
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
  struct Done {
    std::size_t& count;
    ~Done() { --count; }
  } done{writesInFlight_};

  if (lastSavedJson_ == text) co_return;
  if (backupPending_) co_await keepUnreadableText();
  co_await writeKey(kSettingsKey, text);
  lastSavedJson_ = std::move(text);
  changes_.add(settings);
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
  backupPending_ = false;
  unreadableText_.reset();
}

}  // namespace mensalo
