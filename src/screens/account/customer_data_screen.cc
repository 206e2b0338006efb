/*
 * Shows the signed-in customer's master, billing and bank data as cards of text lines, with cards
 * for changing the password and the client group between them. start() takes the authentication
 * service and rebuilds the screen whenever that reports a user; build() reads the current user and
 * lets clientLines(), billingLines() and bankLines() turn the models into text. Those helpers
 * leave out most missing values, so the number of lines varies. The IBAN is shown through
 * maskedIban().
 */
#include "src/screens/account/customer_data_screen.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cctype>

#include "src/extensions/date_format.h"
#include "src/extensions/display_language.h"
#include "src/extensions/label_value.h"
#include "src/extensions/number_format.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/account/account_widgets.h"
#include "src/screens/account/card_button_change_client_group.h"
#include "src/screens/account/card_button_change_password.h"
#include "src/services/authentication_service.h"
#include "src/widgets/card_button.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using accounts::text;
using AL = AppLocalizations;

// Stands in for all but the last four characters and has a fixed length, whatever the length of
// the IBAN.
constexpr const char* kIbanMask = "** **** **** **** **";

// The non-blank parts, trimmed, joined by single blanks.
std::string joined(std::initializer_list<std::optional<std::string>> parts) {
  std::string out;
  for (const auto& part : parts) {
    const std::string piece = trimmed(part.value_or(""));
    // Blank parts are skipped before the separator is added, so a missing part leaves no double
    // blank: "Frau", none and " Muster " give "Frau Muster".
    if (piece.empty()) continue;
    if (!out.empty()) out += " ";
    out += piece;
  }
  return out;
}

std::string lower(std::string text) {
  // Works byte by byte. The parameter is an unsigned char because std::tolower is undefined for
  // negative values, which a plain char may have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Looks at the first type alone and searches within it, ignoring case. The order decides when
// several words match: "voice,cell" as one type is a mobile number. With no match the caller shows
// the number without a label.
std::optional<std::string> phoneLabel(const VCardTelephone& phone,
                                      const CustomerDataScreen::Texts& l10n) {
  if (!phone.type() || phone.type()->empty()) return std::nullopt;
  const std::string type = lower(phone.type()->front());
  if (type.find("cell") != std::string::npos) {
    return text(l10n, &AL::screen_customer_data_sub_title_contact_type_mobile, "Handy");
  }
  if (type.find("voice") != std::string::npos) {
    return text(l10n, &AL::screen_imprint_contact_phone, "Telefon");
  }
  if (type.find("fax") != std::string::npos) {
    return text(l10n, &AL::screen_imprint_contact_fax, "Fax");
  }
  return std::nullopt;
}

// A plain card: the bold heading, then one text per line.
Gtk::Widget* dataCard(const std::string& name, const std::string& heading,
                      const std::vector<std::string>& lines) {
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->property_margin() = 16;
  auto* title = accounts::paragraph(heading, name + "_heading", "text-titleMedium");
  // -1 lifts the limit on the label's width in characters, so the text can use the width of the
  // card.
  title->set_max_width_chars(-1);
  setWidgetCss(*title, "font-weight:700;");
  column->pack_start(*title, false, false);
  // Collects the card's content for its accessible name: heading "Bankdaten" with lines "A" and
  // "B" is read as "Bankdaten. A. B".
  std::string spoken = heading;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* line = accounts::paragraph(lines[i], name + "_line_" + std::to_string(i));
    line->set_max_width_chars(-1);
    column->pack_start(*line, false, false);
    spoken += ". " + lines[i];
  }
  auto* card = Gtk::make_managed<CardButton>(column);
  card->set_name(name);
  accounts::setAccessibleName(*card, spoken);
  return card;
}

}  // namespace

CustomerDataScreen::CustomerDataScreen() : AccountScreen("screen_customer_date", kHeaderImage) {}

// Example: "de00 0000 0000 0000 0012 34" loses its blanks, gives country "DE" and tail "1234", and
// the value becomes "DE ** **** **** **** **1234". None or nothing but blanks gives no line.
std::optional<std::string> CustomerDataScreen::maskedIban(const std::optional<std::string>& iban,
                                                          const Texts& l10n) {
  if (!iban) return std::nullopt;
  std::string compact;
  for (unsigned char c : *iban) {
    // An IBAN in print form has blanks between its groups; they are no characters of it.
    if (!std::isspace(c)) compact += static_cast<char>(c);
  }
  if (compact.empty()) return std::nullopt;
  std::string country;
  // The country is put in front only when the text starts with two letters and is longer than the
  // tail; otherwise the value begins with the mask.
  if (compact.size() > 4 && std::isalpha(static_cast<unsigned char>(compact[0])) &&
      std::isalpha(static_cast<unsigned char>(compact[1]))) {
    country = {static_cast<char>(std::toupper(static_cast<unsigned char>(compact[0]))),
               static_cast<char>(std::toupper(static_cast<unsigned char>(compact[1])))};
  }
  const std::string tail = compact.size() <= 4 ? compact : compact.substr(compact.size() - 4);
  return labelValue(l10n.get(), "IBAN",
                    (country.empty() ? std::string() : country + " ") + kIbanMask + tail);
}

// Tells three cases apart in words: the limit cannot be told at present, there is none, or its
// amount in euros with two decimals. One tenant gets no line at all.
std::optional<std::string> CustomerDataScreen::shopLimitLine(const Client& client, Tenant tenant,
                                                             const Texts& l10n,
                                                             const std::string& languageCode) {
  if (tenant == Tenant::plattora) return std::nullopt;
  // Has to come before the test for a missing limit, or a limit that is merely unavailable could
  // be reported as no limit.
  if (client.isCashControlLimitUnavailable()) {
    return text(l10n, &AL::screen_customer_data_shop_limit_unavailable,
                "Shop-Limit derzeit nicht verfügbar");
  }
  if (!client.cashControlLimit) {
    return text(l10n, &AL::screen_customer_data_no_shop_limit, "Kein Shop-Limit");
  }
  return labelValue(l10n.get(),
                    text(l10n, &AL::screen_customer_data_sub_title_shop_limit, "Shop-Limit"),
                    formatEuro(*client.cashControlLimit, 2, languageCode));
}

// The customer number comes first and is there even when empty; the other lines depend on the
// data. The order of the pushes is the order on the card.
std::vector<std::string> CustomerDataScreen::clientLines(const User& user, Tenant tenant,
                                                         const Texts& l10n,
                                                         const std::string& languageCode) {
  std::vector<std::string> lines;
  lines.push_back(labelValue(
      l10n.get(), text(l10n, &AL::screen_customer_data_sub_title_client_number, "Kundennummer"),
      user.username.value_or("")));
  // Without a client the number is all there is to show.
  if (!user.client) return lines;
  const Client& client = *user.client;
  if (client.clientGroup && client.clientGroup->name && !client.clientGroup->name->empty()) {
    const std::string& group = *client.clientGroup->name;
    lines.push_back(
        tenant == Tenant::orv
            ? labelValue(l10n.get(),
                         text(l10n, &AL::screen_customer_data_sub_title_client_group, "Klasse"),
                         group)
            : group);
  }
  if (client.vCard) {
    if (!client.vCard->names.empty()) {
      const VCardName& name = client.vCard->names.front();
      const std::string full = joined({name.salutation, name.givenName, name.surname});
      if (!full.empty()) lines.push_back(full);
    }
    // Each telephone gets a line of its own, while of the names just the first is used.
    for (const VCardTelephone& phone : client.vCard->telephones) {
      const auto label = phoneLabel(phone, l10n);
      const std::string number = phone.number.value_or("");
      lines.push_back(label ? labelValue(l10n.get(), *label, number) : number);
    }
  }
  if (client.registration && client.registration->startFoodDistribution) {
    const TZDateTime& start = *client.registration->startFoodDistribution;
    // The date is formatted in the zone it came with, since the day depends on it: midnight on 1
    // August in a zone two hours ahead of UTC is still 31 July in UTC.
    lines.push_back(labelValue(
        l10n.get(),
        text(l10n, &AL::screen_customer_data_sub_title_start_distribution, "Versorgungsbeginn"),
        formatDateSkeleton(start.millisecondsSinceEpoch(), start.zone, "yMMMMd", languageCode)));
  }
  if (auto limit = shopLimitLine(client, tenant, l10n, languageCode)) lines.push_back(*limit);
  return lines;
}

// Takes the first email, name and address, each if there is one; further entries are not shown.
std::vector<std::string> CustomerDataScreen::billingLines(const VCard& invoiceAddress,
                                                          const Texts& l10n) {
  std::vector<std::string> lines;
  if (!invoiceAddress.emails.empty() && invoiceAddress.emails.front().email &&
      !invoiceAddress.emails.front().email->empty()) {
    lines.push_back(labelValue(
        l10n.get(), text(l10n, &AL::screen_customer_data_sub_title_invoice_to, "Rechnung an"),
        *invoiceAddress.emails.front().email));
  }
  if (!invoiceAddress.names.empty()) {
    const VCardName& name = invoiceAddress.names.front();
    const std::string full = joined({name.salutation, name.givenName, name.surname});
    if (!full.empty()) lines.push_back(full);
  }
  if (!invoiceAddress.addresses.empty()) {
    const VCardAddress& address = invoiceAddress.addresses.front();
    // Street and place form one entry with a line break in it, so they stay together as one text
    // on the card: "Musterweg 5" above "12345 Musterstadt".
    lines.push_back(joined({address.street, address.number}) + "\n" +
                    joined({address.zip, address.place}));
  }
  return lines;
}

// The owner is shown without a salutation, unlike the names on the other two cards. Bank name and
// BIC are trimmed just for the test whether they are blank and are shown as they came.
std::vector<std::string> CustomerDataScreen::bankLines(const BankAccount& account,
                                                       const Texts& l10n) {
  std::vector<std::string> lines;
  if (account.owner && !account.owner->names.empty()) {
    const VCardName& name = account.owner->names.front();
    const std::string full = joined({name.givenName, name.surname});
    if (!full.empty()) lines.push_back(full);
  }
  if (account.bankName && !trimmed(*account.bankName).empty()) lines.push_back(*account.bankName);
  if (auto iban = maskedIban(account.iban, l10n)) lines.push_back(*iban);
  if (account.bic && !trimmed(*account.bic).empty())
    lines.push_back(labelValue(l10n.get(), "BIC", *account.bic));
  return lines;
}

std::string CustomerDataScreen::title() const {
  return text(AppLocalizations::of(*this), &AL::navigation_drawer_label_customer_data,
              "Kundendaten");
}

void CustomerDataScreen::start(ServiceProvider& provider) {
  // build() reads the user through this pointer and adds nothing as long as it is null.
  authenticationService_ = &provider.service<AuthenticationService>();
  // The listener holds a weak token besides this, so that an event arriving after the screen has
  // gone does not reach it.
  std::weak_ptr<bool> alive = aliveToken();
  // Fresh client data after a sign-in or a change of the order mails.
  authenticatedSubscription_ =
      authenticationService_->onAuthenticatedUser().listen([this, alive](const auto&) {
        if (!alive.expired()) rebuild();
      });
}

// Fills the body from the user as it is now. The local user pointer keeps the data alive while
// client refers into it. Without a signed-in user or a client the body stays empty until a later
// rebuild.
void CustomerDataScreen::build(Gtk::Box& body) {
  auto user = authenticationService_ ? authenticationService_->currentUser : nullptr;
  if (!user || !user->client) return;
  auto l10n = AppLocalizations::of(*this);
  const Tenant tenant = ServiceProvider::tenantOf(*this);
  const std::string language = displayLanguageOf(*this);
  const Client& client = *user->client;

  body.pack_start(
      *dataCard("customer_data_client",
                text(l10n, &AL::screen_customer_data_sub_title_client_data, "Stammdaten"),
                clientLines(*user, tenant, l10n, language)),
      false, false);
  body.pack_start(*Gtk::make_managed<CardButtonChangePassword>(), false, false);
  // The card appears when there are groups to change to, and it gets its own copy of the list.
  if (!authenticationService_->upgradeClientGroups.empty()) {
    body.pack_start(*Gtk::make_managed<CardButtonChangeClientGroup>(
                        authenticationService_->upgradeClientGroups),
                    false, false);
  }
  if (client.invoiceAddress) {
    const VCard& address = *client.invoiceAddress;
    // An invoice address can be present with none of the parts that billingLines() shows; it then
    // gets no card, rather than one with just a heading.
    if (!address.emails.empty() || !address.names.empty() || !address.addresses.empty()) {
      body.pack_start(
          *dataCard("customer_data_billing",
                    text(l10n, &AL::screen_customer_data_sub_title_invoice_data, "Rechnungsdaten"),
                    billingLines(address, l10n)),
          false, false);
    }
  }
  if (client.bankAccount) {
    body.pack_start(
        *dataCard("customer_data_bank",
                  text(l10n, &AL::screen_customer_data_sub_title_bank_data, "Bankdaten"),
                  bankLines(*client.bankAccount, l10n)),
        false, false);
  }
}

}  // namespace mensalo
