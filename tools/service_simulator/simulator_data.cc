/*
 * Loads the demo data of one folder into a SimulatorData. loadSimulatorData() reads each file
 * through readJson() or readFile(), whose exceptions name the path, so a missing file stops the
 * loading. Most absent fields take defaults instead.
 */
#include "simulator_data.h"

#include <fstream>
#include <sstream>

namespace mensalo::simulator {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Json readJson(const std::string& path) {
  // With exceptions off, a syntax error comes back as a discarded value, so the error thrown below
  // can name the file.
  Json value = Json::parse(readFile(path), nullptr, false);
  if (value.is_discarded()) throw std::runtime_error("not JSON: " + path);
  return value;
}

SimulatorData loadSimulatorData(const std::string& dir) {
  SimulatorData data;
  Json customers = readJson(dir + "/customers.json");
  if (!customers.is_array()) throw std::runtime_error("customers.json must hold a list");
  for (const auto& c : customers) {
    Customer customer;
    customer.customerNumber = c.value("customerNumber", "");
    customer.password = c.value("password", "");
    customer.salt = c.value("salt", "");
    customer.role = c.value("role", "user");
    customer.email = c.value("email", "");
    // c is const, and operator[] on a const map must not be asked for a missing key.
    if (c.contains("client")) customer.client = c["client"];
    if (c.contains("companyData")) customer.companyData = c["companyData"];
    // The number is the login name and the salt goes into the key; an empty password is let
    // through.
    if (customer.customerNumber.empty() || customer.salt.empty()) {
      throw std::runtime_error("customers.json: every customer needs a customerNumber and a salt");
    }
    data.customers.push_back(std::move(customer));
  }
  Json account = readJson(dir + "/account.json");
  data.changeContract = account.value("changeContract", Json::object());
  data.upgradeClientGroups = account.value("upgradeClientGroups", Json::array());
  for (const auto& customer : account.value("upgradeClientGroupsFor", Json::array()))
    if (customer.is_string()) data.upgradeClientGroupsFor.push_back(customer.get<std::string>());
  data.versionCheck = readJson(dir + "/version_check.json");
  data.serviceModalYaml = readFile(dir + "/service-modal.yml");
  data.dir = dir;
  return data;
}

}  // namespace mensalo::simulator
