/*
 * Supplies the fixed settings of one tenant as a single shared object: image paths, company and
 * contact data, imprint, legal texts and the procedure prefix. The object is filled on the first
 * call and handed out by const reference, so callers share one instance. Address and contact
 * values are written out again in several groups of fields, so a change has to be made in each of
 * them.
 */
#include "src/config/endpoints.h"
#include "src/config/tenant_config.h"

namespace mensalo {

// Fictional company data of the maker's own brand.
const TenantConfig& orvTenantConfig() {
  // The lambda runs once, on the first call, and concurrent first callers wait until it has
  // finished. The object is const, so this is the one place where its fields can be assigned.
  static const TenantConfig config = [] {
    TenantConfig c;
    c.key = "orv";
    c.title = "Mensalo";
    c.appName = "Mensalo";
    c.branding.loginBackground = "images/orv/login_background.png";
    c.branding.loginBackgroundAlignment = BackgroundAlignment::topCenter;
    c.branding.legalHeaderImage = "images/orv/legal_header.png";
    c.branding.logo = "images/orv/logo.svg";
    c.branding.loginLogo = "images/orv/login_logo.png";
    c.branding.headerLogo = "images/orv/header_logo.svg";

    c.company.name = "Mensalo Verpflegung GmbH";
    c.company.street = "Kantinenweg 12";
    c.company.postalCode = "12345";
    c.company.city = "Musterstadt";
    c.company.phone = "+49 123 4567890";
    c.company.fax = "+49 123 4567899";
    c.company.email = "service@mensalo.example";
    c.company.website = "https://www.mensalo.example";
    c.company.contactUrl = "https://www.mensalo.example/kontakt";
    // Values are matched to fields by position: fax stands before e-mail here, while the service
    // centres below put e-mail before fax.
    c.company.publicContact = {"Mensalo Verpflegung GmbH\nKundenservice",
                               "Kantinenweg 12\n12345 Musterstadt",
                               "+49 123 4567890",
                               "+49 123 4567899",
                               "service@mensalo.example",
                               "https://www.mensalo.example",
                               "Servicecenter Musterstadt"};
    // The second entry still writes its fifth value, because leaving it out would move the address
    // from sixth place into fifth.
    c.company.serviceCenters = {
        {"Servicecenter Nord", "Musterstadt und Umland", "+49 123 4567810", "nord@mensalo.example",
         "+49 123 4567819", "Hafenstraße 3\n12345 Musterstadt"},
        {"Servicecenter Süd", "Beispielkreis", "+49 234 5678910", "sued@mensalo.example", "",
         "Am Marktplatz 7\n23456 Beispielheim"}};
    c.company.alwaysUseTenantContact = false;

    // These literals are not derived from c.company. The imprint sections of the other two tenants
    // also repeat this address, phone, website and register data.
    c.imprint.companyName = "Mensalo Verpflegung GmbH";
    c.imprint.address = "Kantinenweg 12\n12345 Musterstadt";
    c.imprint.phone = "+49 123 4567890";
    c.imprint.fax = "+49 123 4567899";
    c.imprint.email = "service@mensalo.example";
    c.imprint.website = "https://www.mensalo.example";
    c.imprint.manager = "Erika Beispiel";
    c.imprint.registerCourt = "Amtsgericht Musterstadt";
    c.imprint.registerNumber = "HRB 00000";
    c.imprint.vatId = "DE000000001";
    c.imprint.credits = {"Bilder: Mensalo Verpflegung GmbH", "Symbole: Material Symbols"};

    // The raw string keeps quotes and line breaks as typed and ends only at the closing mark with
    // the HTML delimiter. Names in double braces are stored as they stand; nothing is filled in
    // here.
    c.legal.privacyHtml = R"HTML(<h1>Datenschutzerkl&auml;rung</h1>
<p>Verantwortlich f&uuml;r die Verarbeitung Ihrer Daten in der App {{appName}} ist die {{companyName}}, {{companyStreet}}, {{companyPostalCode}} {{companyCity}}.</p>
<h2>Welche Daten wir verarbeiten</h2>
<p>Wir verarbeiten Ihre Kundennummer, Ihre Bestellungen und die Angaben, die Sie bei der Registrierung machen, um Ihre Verpflegung zu organisieren und abzurechnen.</p>
<ul>
<li>Stammdaten wie Name, Anschrift und Einrichtung</li>
<li>Bestell- und Rechnungsdaten</li>
<li>Bankdaten f&uuml;r das SEPA-Lastschriftmandat</li>
</ul>
<h2>Ihre Rechte</h2>
<p>Sie haben das Recht auf Auskunft, Berichtigung, L&ouml;schung und Einschr&auml;nkung der Verarbeitung. Schreiben Sie uns an <a href="mailto:{{companyEmail}}">{{companyEmail}}</a> oder rufen Sie uns an: {{companyPhone}}.</p>
<h3>Kontakt</h3>
<p>Weitere Informationen finden Sie unter <a href="{{companyWebsite}}">{{companyWebsite}}</a> und auf unserer <a href="{{companyContactUrl}}">Kontaktseite</a>.</p>
)HTML";
    // The statement is fetched once, while the object is being built, and the stored copy serves
    // all later calls.
    c.legal.accessibilityHtml = accessibilityStatementHtml();
    c.technical.procedurePrefix = endpoints::kRealm;
    return c;
  }();
  return config;
}

}  // namespace mensalo
