/*
 * Builds the settings of a second tenant once, on first use, and returns the same const object on
 * every call. It follows the same pattern as the other tenants, but adds logo variants for dark
 * display and an imprint section for the technical operator of the app. The operator's details are
 * literals repeated from that operator's own tenant settings, so nothing keeps the two in step
 * automatically.
 */
#include "src/config/endpoints.h"
#include "src/config/tenant_config.h"

namespace mensalo {

// Fictional company data of the sister company's brand.
const TenantConfig& plattoraTenantConfig() {
  // Initialising the static through a lambda allows many assignments and still leaves the finished
  // object const. Its lifetime is that of the program, which is why a reference to it can be
  // returned.
  static const TenantConfig config = [] {
    TenantConfig c;
    c.key = "plattora";
    c.title = "Plattora";
    c.appName = "Plattora Schulessen";
    c.branding.loginBackground = "images/plattora/login_background.png";
    c.branding.loginBackgroundAlignment = BackgroundAlignment::topCenter;
    c.branding.legalHeaderImage = "images/plattora/legal_header.png";
    c.branding.logo = "images/plattora/logo.svg";
    // The dark variants are separate files beside the normal ones. The header logo gets no such
    // counterpart here.
    c.branding.logoDark = "images/plattora/logo_white.svg";
    c.branding.loginLogo = "images/plattora/login_logo.png";
    c.branding.loginLogoDark = "images/plattora/login_logo_dark.png";
    c.branding.headerLogo = "images/plattora/header_logo.svg";

    c.company.name = "Plattora Schulcatering GmbH";
    c.company.street = "Tellerstraße 5";
    c.company.postalCode = "54321";
    c.company.city = "Beispielburg";
    c.company.phone = "+49 321 9876540";
    c.company.legalPhone = " +49 321 9876541 ";
    c.company.fax = "+49 321 9876549";
    c.company.email = "kontakt@plattora.example";
    c.company.website = "https://www.plattora.example";
    c.company.contactUrl = "https://www.plattora.example/kontakt";
    // The order is name, address, phone, fax, e-mail, website and office label; a new value in the
    // middle would shift all that follow.
    c.company.publicContact = {"Plattora Schulcatering GmbH",
                               "Tellerstraße 5\n54321 Beispielburg",
                               "+49 321 9876540",
                               "+49 321 9876549",
                               "kontakt@plattora.example",
                               "https://www.plattora.example",
                               "Kundenbüro Beispielburg"};
    // The outer braces are the list and the inner ones its single entry, so a second office goes
    // between them as another braced group.
    c.company.serviceCenters = {{"Kundenbüro Beispielburg", "Stadt Beispielburg", "+49 321 9876540",
                                 "buero@plattora.example", "",
                                 "Tellerstraße 5\n54321 Beispielburg"}};
    c.company.alwaysUseTenantContact = false;

    c.imprint.companyName = "Plattora Schulcatering GmbH";
    c.imprint.address = "Tellerstraße 5\n54321 Beispielburg";
    c.imprint.phone = "+49 321 9876540";
    c.imprint.fax = "+49 321 9876549";
    c.imprint.email = "kontakt@plattora.example";
    c.imprint.website = "https://www.plattora.example";
    c.imprint.manager = "Max Mustermann";
    c.imprint.registerCourt = "Amtsgericht Beispielburg";
    c.imprint.registerNumber = "HRB 11111";
    c.imprint.vatId = "DE000000002";
    c.imprint.credits = {"Bilder: Plattora Schulcatering GmbH"};
    // A section has its own order: heading, address, phone, website, e-mail, manager, court,
    // register number and VAT number. Website comes before e-mail, unlike in publicContact, and
    // there is no fax.
    c.imprint.sections = {{"Technischer Betrieb der App", "Kantinenweg 12\n12345 Musterstadt",
                           "+49 123 4567890", "https://www.mensalo.example",
                           "service@mensalo.example", "Erika Beispiel", "Amtsgericht Musterstadt",
                           "HRB 00000", "DE000000001"}};

    // This text uses a fax placeholder, which the other two tenants' texts do not, and leaves out
    // the website one. Umlauts and the sharp s are written as HTML entities.
    c.legal.privacyHtml = R"HTML(<h1>Datenschutz</h1>
<p>Die {{companyName}} ({{companyStreet}}, {{companyPostalCode}} {{companyCity}}) verarbeitet Ihre Daten in der App {{appName}} ausschlie&szlig;lich zur Organisation der Schulverpflegung.</p>
<h2>Zweck der Verarbeitung</h2>
<p>Bestellungen, Abbestellungen und Abrechnungen werden &uuml;ber Ihr Kundenkonto verwaltet.</p>
<h2>Kontakt</h2>
<p>Telefon: {{companyPhone}}<br>Fax: {{companyFax}}<br>E-Mail: <a href="mailto:{{companyEmail}}">{{companyEmail}}</a></p>
<p><a href="{{companyContactUrl}}">Zum Kontaktformular</a></p>
)HTML";
    c.legal.accessibilityHtml = accessibilityStatementHtml();
    // All three tenants take the prefix from the same constant, so changing it there changes it
    // for each of them.
    c.technical.procedurePrefix = endpoints::kRealm;
    return c;
  }();
  return config;
}

}  // namespace mensalo
