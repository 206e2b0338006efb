/*
 * Holds the settings of the tenant run for a customer organisation, built once on first use and
 * shared by const reference. Compared with the other two tenants it sets more images, gives a
 * contract text for registration, and switches on alwaysUseTenantContact. Its imprint names two
 * parties, the publisher and the technical service provider, and both blocks repeat data that is
 * also written elsewhere.
 */
#include "src/config/endpoints.h"
#include "src/config/tenant_config.h"

namespace mensalo {

// Fictional data of the edition made for a customer organisation.
const TenantConfig& vikTenantConfig() {
  // The object is complete before the first caller receives it, and later calls skip the lambda.
  // Fields not assigned inside, such as the dark logos, keep the defaults of TenantConfig.
  static const TenantConfig config = [] {
    TenantConfig c;
    c.key = "vik";
    c.title = "VIK Mittagessen";
    c.appName = "VIK Mittagessen";
    c.branding.loginBackground = "images/vik/login_background.png";
    // The mobile background is a file of its own; the other two tenants assign only
    // loginBackground.
    c.branding.loginBackgroundMobile = "images/vik/login_background_mobile.png";
    // This background is anchored at the centre right, where the other tenants use the top centre,
    // so replacing the image means checking the alignment as well.
    c.branding.loginBackgroundAlignment = BackgroundAlignment::centerRight;
    // The path points to the common header folder rather than images/vik, so editing that picture
    // may touch more than this tenant.
    c.branding.dashboardFoodInfoImage = "images/header/dashboard_no_food.jpg";
    c.branding.legalHeaderImage = "images/vik/legal_header.png";
    c.branding.registrationHeaderImage = "images/vik/registration_header.png";
    c.branding.logo = "images/vik/logo.svg";
    c.branding.headerLogo = "images/vik/header_logo.svg";

    c.company.name = "Verein für Kinderverpflegung e. V.";
    c.company.street = "Lindenallee 40";
    c.company.postalCode = "67890";
    c.company.city = "Beispieldorf";
    c.company.phone = "+49 678 1122330";
    c.company.fax = "+49 678 1122339";
    c.company.email = "mittagessen@vik.example";
    c.company.website = "https://www.vik.example";
    c.company.contactUrl = "https://www.vik.example/kontakt";
    c.company.publicContact = {"Verein für Kinderverpflegung e. V.\nGeschäftsstelle",
                               "Lindenallee 40\n67890 Beispieldorf",
                               "+49 678 1122330",
                               "+49 678 1122339",
                               "mittagessen@vik.example",
                               "https://www.vik.example",
                               "Geschäftsstelle Beispieldorf"};
    // The address closes each entry, after e-mail and fax. Phone, e-mail, fax and address repeat
    // the company values and must be changed along with them.
    c.company.serviceCenters = {
        {"Geschäftsstelle Beispieldorf", "Kitas und Schulen im Beispielkreis", "+49 678 1122330",
         "mittagessen@vik.example", "+49 678 1122339", "Lindenallee 40\n67890 Beispieldorf"}};
    // This is the only one of the three tenants that sets the flag to true.
    c.company.alwaysUseTenantContact = true;

    c.imprint.companyName = "Verein für Kinderverpflegung e. V.";
    c.imprint.address = "Lindenallee 40\n67890 Beispieldorf";
    c.imprint.phone = "+49 678 1122330";
    c.imprint.fax = "+49 678 1122339";
    c.imprint.email = "mittagessen@vik.example";
    c.imprint.website = "https://www.vik.example";
    c.imprint.manager = "Dr. Anna Probe (Vorstand)";
    c.imprint.registerCourt = "Amtsgericht Beispieldorf";
    c.imprint.registerNumber = "VR 2222";
    c.imprint.vatId = "DE000000003";
    c.imprint.credits = {"Bilder: Verein für Kinderverpflegung e. V."};
    // The first section restates this tenant's own imprint data, the second that of the technical
    // provider. When either party's details change, the matching section has to follow, since both
    // are plain literals matched by position.
    c.imprint.sections = {
        {"Herausgeber", "Lindenallee 40\n67890 Beispieldorf", "+49 678 1122330",
         "https://www.vik.example", "mittagessen@vik.example", "Dr. Anna Probe",
         "Amtsgericht Beispieldorf", "VR 2222", "DE000000003"},
        {"Technischer Dienstleister", "Kantinenweg 12\n12345 Musterstadt", "+49 123 4567890",
         "https://www.mensalo.example", "service@mensalo.example", "Erika Beispiel",
         "Amtsgericht Musterstadt", "HRB 00000", "DE000000001"}};

    // The compiler joins the two adjacent literals without adding anything, so the space at the
    // end of the first one is what separates the words.
    c.legal.registrationContractText =
        "Mit der Registrierung schließen Sie einen Verpflegungsvertrag mit dem Verein für "
        "Kinderverpflegung e. V. Es gelten die Vertragsbedingungen des Vereins.";
    // The contact link shows its own URL placeholder as the link text, so that placeholder occurs
    // twice and both have to stay the same.
    c.legal.privacyHtml = R"HTML(<h1>Datenschutzhinweise</h1>
<p>Verantwortlich ist der {{companyName}}, {{companyStreet}}, {{companyPostalCode}} {{companyCity}}. Die App {{appName}} verarbeitet nur die Daten, die f&uuml;r Bestellung und Abrechnung des Mittagessens n&ouml;tig sind.</p>
<h2>Ansprechpartner</h2>
<p>Telefon: {{companyPhone}}<br>E-Mail: <a href="mailto:{{companyEmail}}">{{companyEmail}}</a></p>
<h3>Weitere Informationen</h3>
<p>Auf <a href="{{companyWebsite}}">{{companyWebsite}}</a> und unter <a href="{{companyContactUrl}}">{{companyContactUrl}}</a>.</p>
)HTML";
    c.legal.accessibilityHtml = accessibilityStatementHtml();
    c.technical.procedurePrefix = endpoints::kRealm;
    return c;
  }();
  return config;
}

}  // namespace mensalo
