#pragma once

#include <memory>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/settings.h"

namespace mensalo {

class SettingsService;

// Takes over, once per installation, the profiles of the earlier generation of the application.
// This desktop has no native side that sends them: the migration completes with the first
// stored profile.
class PlatformService {
 public:
  static constexpr const char* kMigrationChannel = "migrate_mensalo_2_profiles";
  static constexpr const char* kReceiveProfiles = "receiveProfiles";

  static PlatformService& instance();
  // Tests make their own; the program uses instance().
  explicit PlatformService(SettingsService& settingsService);

  Future<void> init(std::shared_ptr<Settings> settings);
  Future<void> completeMigration(std::shared_ptr<Settings> settings);
  // The record after each handled "receiveProfiles" call, successful or not.
  Stream<std::shared_ptr<Settings>> onMigrationComplete() { return migrationComplete_.stream(); }

  // The handler of the migration channel: the argument is the JSON text of the old profiles and
  // settings entries. Fails with what went wrong.
  Future<void> receiveProfiles(std::shared_ptr<Settings> settings, const Json& argument);

  bool handlersInstalled() const { return handlersInstalled_; }

 private:
  SettingsService& settingsService_;
  Broadcast<std::shared_ptr<Settings>> migrationComplete_;
  bool handlersInstalled_ = false;
};

}  // namespace mensalo
