#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "src/models/company_data.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
class Label;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
struct TenantConfig;
class ContentScreen;

// What the contact page shows of one service centre; any text may be empty.
struct ContactServiceCenter {
  std::string name;
  std::string region;
  std::string phone;
  std::string email;
  std::string fax;
  std::string address;
};

// The values the contact page shows after falling back to the tenant's public contact.
struct ResolvedContact {
  std::string address;
  std::string website;
  std::string email;
  std::string phone;
  std::string fax;
};

// One line of the copy sheet: what it is called and the text it copies.
using CopyEntry = std::pair<std::string, std::string>;

// What the contact page is built with; absent texts fall back to the tenant's public contact.
struct ContactScreenFields {
  std::optional<std::string> address;
  // Without one the configuration of the page's context.
  const TenantConfig* tenantConfig = nullptr;
  std::optional<std::string> website;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> fax;
  bool useTenantServiceCenters = false;
};

// The contact page: a general contact card (address, telephone, fax, web site, e-mail) and one
// card per service centre with buttons to call, write an e-mail or copy the details. The data
// comes from the signed-in customer's company or from the tenant's configuration.
class ContactScreen : public Screen {
 public:
  static constexpr int kGap = 15;
  static constexpr int kTwoColumnsFrom = 900;
  static constexpr int kWideButtonsFrom = 800;
  static constexpr int kButtonWidth = 250;
  static constexpr std::int64_t kSnackBarMs = 4000;

  using Fields = ContactScreenFields;

  explicit ContactScreen(Fields fields = {});
  ~ContactScreen() override;

  // The page of the signed-in customer; without company data, or where the tenant always shows
  // its own contact, the tenant's service centres.
  static std::unique_ptr<ContactScreen> fromCompanyData(
      const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig);
  // The fields read from a company's contact card.
  static Fields fieldsFromCompanyData(const CompanyData& companyData);

  const std::optional<std::string> address;
  const TenantConfig* const tenantConfig;
  const std::optional<std::string> website;
  const std::optional<std::string> email;
  const std::optional<std::string> phone;
  const std::optional<std::string> fax;
  const bool useTenantServiceCenters;

  // Each part trimmed, empty ones dropped, the rest joined by the separator.
  static std::string joinNonEmptyParts(const std::vector<std::string>& parts,
                                       const std::string& separator = " ");
  // The shown values: the fields, else the tenant's public contact; trimmed.
  ResolvedContact resolve(const TenantConfig& config) const;
  bool hasInputServiceCenterData() const;
  std::vector<ContactServiceCenter> resolveServiceCenters(const TenantConfig& config) const;
  // The first non-empty line of the address, else the fallback.
  static std::string extractNameFromAddress(const std::string& address,
                                            const std::string& fallback);
  // The centre's copy entries: "Alle Details" with the full text, then telephone, e-mail, fax
  // and address where they are not empty, each under its label; the full text joins each label
  // and its value as the catalogue's language does.
  static std::vector<CopyEntry> copyEntries(const ContactServiceCenter& center,
                                            const std::vector<std::string>& labels,
                                            const AppLocalizations* l10n);
  static std::string buildCopyText(const ContactServiceCenter& center,
                                   const std::vector<std::string>& labels,
                                   const AppLocalizations* l10n);
  // The centre's values after falling back to the page's fax and address.
  static ContactServiceCenter shownCenter(const ContactServiceCenter& center,
                                          const ResolvedContact& resolved);
  // The general card's width beside the service centres.
  static int generalCardWidth(double availableWidth);
  // How the cards stand at an available width: the general card alone (no service centres),
  // beside the service centres (from 900 on) or above them.
  enum class Layout { single, column, row };
  static Layout layoutFor(double width, bool hasServiceCenters);
  Layout builtLayout() const { return builtLayout_; }

  // Puts the text on the clipboard and confirms it with the key for a moment.
  void copyToClipboard(const std::string& key, const std::string& value);
  // The confirmation shown now, empty when none.
  std::string snackBarText() const;

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();
  Gtk::Widget* buildGeneralContactCard(const ResolvedContact& resolved, double offeredWidth);
  Gtk::Widget* buildServiceCenterCard(const ContactServiceCenter& center,
                                      const ResolvedContact& resolved, double offeredWidth,
                                      std::size_t index);
  void showCopyOptionsSheet(std::vector<CopyEntry> entries);
  std::vector<std::string> labels() const;

  ContentScreen* content_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Gtk::Label* snackBar_ = nullptr;
  Gtk::Widget* snackBarFrame_ = nullptr;
  Timer snackBarTimer_;
  double builtWidth_ = -1;
  Layout builtLayout_ = Layout::single;
  bool relayoutPending_ = false;
  sigc::connection widthWatch_;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
