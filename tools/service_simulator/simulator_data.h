#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "mensalo/wamp/json.h"

namespace mensalo::simulator {

struct Customer {
  std::string customerNumber;
  std::string password;  // the demo password as typed
  std::string salt;
  std::string role;
  std::string email;
  Json client = Json::object();
  Json companyData = Json::object();
};

struct SimulatorData {
  std::vector<Customer> customers;
  Json changeContract = Json::object();
  Json upgradeClientGroups = Json::array();
  // The customers asked for the client group of the next school year; the others are not.
  std::vector<std::string> upgradeClientGroupsFor;
  // minimumVersion and the texts of the update notice.
  Json versionCheck = Json::object();
  std::string serviceModalYaml;
  // The folder the data came from; each feature reads its own files there.
  std::string dir;
};

// The whole file; throws std::runtime_error naming it when it cannot be read.
std::string readFile(const std::string& path);
// The file as JSON; throws std::runtime_error naming it when it is missing or no JSON.
Json readJson(const std::string& path);

// Reads customers.json, account.json, version_check.json and service-modal.yml of a folder.
// Throws std::runtime_error naming the file that is missing or broken.
SimulatorData loadSimulatorData(const std::string& dir);

}  // namespace mensalo::simulator
