#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/config/app_mode.h"
#include "src/models/company_data.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
}

namespace mensalo {

class AppLocalizations;
struct TenantConfig;
struct ImprintSection;
class AuthenticationService;

// What the imprint is built with; absent values show the tenant's configured ones.
struct ImprintScreenFields {
  std::optional<std::string> address;
  std::optional<std::string> representative;
  std::optional<std::string> registerNumber;
  std::optional<std::string> registerCourt;
  std::optional<std::string> vatId;
  std::optional<std::string> website;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> fax;
  // Without one the configuration of the page's context.
  const TenantConfig* tenantConfig = nullptr;
};

// The values the imprint shows after falling back to the tenant's imprint.
struct ResolvedImprint {
  std::string address;
  std::string phone;
  std::string fax;
  std::string website;
  std::string email;
  std::string representative;
  std::string registerCourt;
  std::string registerNumber;
  std::string vatId;
};

// The legal notice: the company's address and contact rows, its representative, register entry
// and VAT id (or one block per responsible company of the tenant), the picture credits and the
// software version. The tenth tap on the version opens the hidden environment switch.
class ImprintScreen : public Screen {
 public:
  static constexpr int kTapsToOpenSwitch = 10;
  static constexpr const char* kEnvironmentSelectorKey = "imprint_environment_selector";

  using Fields = ImprintScreenFields;
  explicit ImprintScreen(Fields fields = {});
  ~ImprintScreen() override;

  // The page of the signed-in customer; without company data, or where the tenant configures
  // its own imprint sections, the tenant's imprint.
  static std::unique_ptr<ImprintScreen> fromCompanyData(
      const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig);
  static Fields fieldsFromCompanyData(const CompanyData& companyData);

  const std::optional<std::string> address;
  const std::optional<std::string> representative;
  const std::optional<std::string> registerNumber;
  const std::optional<std::string> registerCourt;
  const std::optional<std::string> vatId;
  const std::optional<std::string> website;
  const std::optional<std::string> email;
  const std::optional<std::string> phone;
  const std::optional<std::string> fax;
  const TenantConfig* const tenantConfig;

  ResolvedImprint resolve(const TenantConfig& config) const;
  // The three lines of the version card: the version up to the first "+", the build label and
  // the text after the last "+" as the catalogue's language joins a label and its value, and the
  // environment's name.
  static std::string versionText(const std::string& version, const std::string& buildLabel,
                                 const std::string& environment, const AppLocalizations* l10n);
  // The host of a web address ("https://www.x.de/a" gives "www.x.de").
  static std::string hostOf(const std::string& url);

  // A tap on the version text: every tenth opens the environment dialog.
  void tapVersion();
  int versionTapCount() const { return versionTapCount_; }
  const std::string& appVersion() const { return appVersion_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();
  Gtk::Widget* buildCompanyCard(const ResolvedImprint& resolved);
  Gtk::Widget* buildImprintSection(const ImprintSection& section, std::size_t index);
  Gtk::Widget* buildCreditsCard(const TenantConfig& config);
  Gtk::Widget* buildVersionCard();
  Future<void> openModeDialog();
  AuthenticationService& authentication();

  AuthenticationService* authenticationService_ = nullptr;
  std::string appVersion_;
  int versionTapCount_ = 0;
  Gtk::Box* list_ = nullptr;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
