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
  // minimumVersion and the texts of the update notice.
  Json versionCheck = Json::object();
  std::string serviceModalYaml;
  // The meal groups, dishes and per-customer seeds of food_plan.json.
  Json foodPlan = Json::object();
};

// Reads customers.json, account.json, version_check.json, food_plan.json and service-modal.yml of
// a folder.
// Throws std::runtime_error naming the file that is missing or broken.
SimulatorData loadSimulatorData(const std::string& dir);

}  // namespace mensalo::simulator
