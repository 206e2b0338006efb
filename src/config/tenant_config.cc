/*
 * Selects a tenant's compiled-in configuration and prepares what its legal texts need: the
 * placeholder values, the contact page address and the shared accessibility template. The template
 * holds names in double braces, and legalPlaceholders supplies a value for each of those names
 * from the chosen tenant's company data.
 */
#include "src/config/tenant_config.h"
#include "src/extensions/text.h"

namespace mensalo {

// Picks among the three functions first and calls only the chosen one, so asking for one tenant
// doesn't run the getters of the others.
const TenantConfig& TenantConfig::of(Tenant tenant) {
  using Getter = const TenantConfig& (*)();
  Getter orv = &orvTenantConfig, plattora = &plattoraTenantConfig, vik = &vikTenantConfig;
  return pickForTenant(tenant, orv, plattora, vik)();
}

// Returns fresh pairs of copied values. The names must match the template's spelling exactly, and
// renaming one here means changing each text that uses it.
std::vector<std::pair<std::string, std::string>> TenantConfig::legalPlaceholders() const {
  // The phone is the legal one if it is set, else the general one. A legal phone that is set but
  // empty still counts as set and gives empty text. The contact address is derived from the web
  // site, not taken from company.contactUrl.
  return {{"companyName", company.name},
          {"companyStreet", company.street},
          {"companyPostalCode", company.postalCode},
          {"companyCity", company.city},
          {"companyPhone", trimmed(company.legalPhone.value_or(company.phone))},
          {"companyFax", company.fax},
          {"companyEmail", company.email},
          {"companyWebsite", company.website},
          {"companyContactUrl", contactPageUrl(company.website)},
          {"appName", appName}};
}

// Blanks around the web site are removed first, so "site", "site/" and " site/ " all give
// "site/kontakt".
std::string contactPageUrl(const std::string& website) {
  const std::string site = trimmed(website);
  // Also keeps back() below from being called on an empty string, which is undefined.
  if (site.empty()) return {};
  return site.back() == '/' ? site + "kontakt" : site + "/kontakt";
}

// The text is built once and shared, with its placeholders still unfilled, so a caller fills them
// in a copy. Its umlauts and quotation marks are written as HTML entities, which keeps the source
// plain ASCII. A new placeholder in the text needs an entry in legalPlaceholders as well.
const std::string& accessibilityStatementHtml() {
  static const std::string html =
      R"HTML(<p>Die {{companyName}} ist bem&uuml;ht, die App barrierefrei zug&auml;nglich zu machen. Rechtsgrundlage ist das Gesetz zur Umsetzung der Anforderungen an die Barrierefreiheit von Produkten und Dienstleistungen, kurz des Barrierefreiheitsst&auml;rkungsgesetzes (BFSG).</p>
<h2>Geltungsbereich</h2>
<p>Diese Erkl&auml;rung gilt f&uuml;r die mobile Anwendung &bdquo;{{appName}}&ldquo; f&uuml;r iOS und Android.</p>
<h2>Feedback und Kontaktangaben</h2>
<p>Sind Ihnen M&auml;ngel bei der barrierefreien Gestaltung aufgefallen? Dann schreiben Sie uns gern. Wir pr&uuml;fen jede Meldung und melden uns bei Ihnen.</p>
<p>{{companyName}}<br>{{companyStreet}}<br>{{companyPostalCode}} {{companyCity}}</p>
<p>Telefon: {{companyPhone}}<br>E-Mail: {{companyEmail}}</p>
<p><a href="{{companyContactUrl}}">{{companyContactUrl}}</a></p>
<h2>Stand der Vereinbarkeit mit den Anforderungen</h2>
<p>Die App ist derzeit nicht vollst&auml;ndig mit den Anforderungen des BFSG vereinbar.</p>
<h3>Nicht barrierefreie Inhalte und Begr&uuml;ndungen</h3>
<ul>
<li><strong>PDF-Dokumente:</strong> Rechnungen und Speisepl&auml;ne als PDF sind nicht vollst&auml;ndig barrierefrei aufbereitet.</li>
<li><strong>Bestell- und Registrierungsprozess:</strong> Einzelne Schritte sind mit Hilfstechnologien nur eingeschr&auml;nkt bedienbar.</li>
<li><strong>Screenreader-Nutzung:</strong> Nicht alle Bedienelemente sind f&uuml;r VoiceOver / TalkBack vollst&auml;ndig beschriftet.</li>
<li><strong>Farbkontraste:</strong> Einige Farbkombinationen erreichen das geforderte Kontrastverh&auml;ltnis noch nicht.</li>
</ul>
<h3>Alternative Unterst&uuml;tzung</h3>
<p>Wenn Sie Inhalte nicht nutzen k&ouml;nnen, helfen wir Ihnen pers&ouml;nlich weiter. Nutzen Sie dazu unsere <a href="{{companyContactUrl}}">Kontaktseite</a>.</p>
<h3>Evaluationsmethode</h3>
<p>Die Bewertung beruht auf einer Selbstbewertung. Gepr&uuml;ft wurden:</p>
<ul>
<li>Screenreader-Test mit VoiceOver (iOS)</li>
<li>Screenreader-Test mit TalkBack (Android)</li>
<li>Manuelle Pr&uuml;fung wesentlicher Funktionen anhand der WCAG 2.1, Konformit&auml;tsstufe AA</li>
</ul>
<h2>Durchsetzungsverfahren</h2>
<p>Wenn Sie mit unserer Antwort nicht zufrieden sind, k&ouml;nnen Sie sich an die nach dem BFSG zust&auml;ndige Markt&uuml;berwachungsbeh&ouml;rde wenden.</p>
<h2>Erstellung dieser Erkl&auml;rung zur Barrierefreiheit</h2>
<p>Diese Erkl&auml;rung wurde am 31.12.2025 erstellt und zuletzt am 31.12.2025 &uuml;berpr&uuml;ft.</p>
)HTML";
  return html;
}

}  // namespace mensalo
