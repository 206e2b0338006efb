#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/config/tenant.h"
#include "src/screens/account/account_screen.h"

namespace mensalo {

class AppLocalizations;
class AuthenticationService;
struct BankAccount;
class Client;
class User;
struct VCard;

// The signed-in customer's data as the backend gave it at sign-in: client, billing and bank data,
// and the cards that change the password and the client group.
class CustomerDataScreen : public AccountScreen {
 public:
  static constexpr const char* kHeaderImage = "assets/images/header/userdata.jpg";
  using Texts = std::shared_ptr<const AppLocalizations>;

  CustomerDataScreen();

  // "IBAN" and, as the language joins a label and its value, the stored IBAN's own country code,
  // the fixed mask and the IBAN's last four characters (all of a shorter one); none without an
  // IBAN.
  static std::optional<std::string> maskedIban(const std::optional<std::string>& iban,
                                               const Texts& l10n);
  // The shop-limit line; none for the tenant that shows none.
  static std::optional<std::string> shopLimitLine(const Client& client, Tenant tenant,
                                                  const Texts& l10n,
                                                  const std::string& languageCode);
  // The lines of the three cards below their headings; a card without lines is not shown (the
  // client card always is).
  static std::vector<std::string> clientLines(const User& user, Tenant tenant, const Texts& l10n,
                                              const std::string& languageCode);
  static std::vector<std::string> billingLines(const VCard& invoiceAddress, const Texts& l10n);
  static std::vector<std::string> bankLines(const BankAccount& account, const Texts& l10n);

 protected:
  void start(ServiceProvider& provider) override;
  std::string title() const override;
  void build(Gtk::Box& body) override;

 private:
  AuthenticationService* authenticationService_ = nullptr;
  Subscription authenticatedSubscription_;
};

}  // namespace mensalo
