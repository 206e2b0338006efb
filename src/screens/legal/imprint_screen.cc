/*
 * Shows the legal details of a tenant as a column of cards and hides an environment switch behind
 * repeated taps on the version text. The details come from company data or from the tenant
 * configuration, and a configuration with sections replaces the single company card by one card
 * per section. Attaching creates the list once; after that rebuild() empties and refills it on a
 * theme change, when the app version arrives and around an environment change. Asynchronous steps
 * can outlast the screen, so they test its alive token before touching a member.
 */
#include "src/screens/legal/imprint_screen.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <gdkmm/window.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "src/config/tenant_config.h"
#include "src/extensions/label_value.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/legal/imprint_mode_dialog.h"
#include "src/screens/service_modal/service_modal_dialog.h"
#include "src/services/authentication_service.h"
#include "src/services/router_service.h"
#include "src/services/service_modal_service.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"
#include "src/services/widget_watch.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/elevated_card.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kGap = 15;
constexpr int kRowGap = 12;
constexpr int kSectionRowsMaxWidth = 420;

// A telephone without a type list counts as not being a fax. The comparison is exact, so "Fax" or
// "FAX" does not match.
bool hasFaxType(const VCardTelephone& telephone) {
  const auto& types = telephone.type();
  return types && std::find(types->begin(), types->end(), "fax") != types->end();
}

// Only an absent value falls back to the configured one. A present but empty string wins, which
// for a contact field later hides its row.
std::string orConfigured(const std::optional<std::string>& value, const std::string& configured) {
  return value ? *value : configured;
}

// A text that reacts to taps and to Enter or Space when focused: the imprint's links and its
// version text.
class TappableText : public Gtk::EventBox {
 public:
  // The label becomes the child of the event box, and its text at this moment becomes the
  // accessible name. A later change of the label text would not reach that name, so a new text
  // needs a new widget. The link flag also selects the role reported to assistive technology.
  TappableText(Gtk::Label* label, std::function<void()> onTap, bool link)
      : onTap_(std::move(onTap)), link_(link) {
    // Without a visible window the box paints no background of its own and the card shows through
    // behind the text.
    set_visible_window(false);
    set_can_focus(true);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::KEY_PRESS_MASK);
    add(*label);
    setAccessibleName(*this, label->get_text());
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(gobj()))) {
      atk_object_set_role(accessible, link ? ATK_ROLE_LINK : ATK_ROLE_PUSH_BUTTON);
    }
  }

 protected:
  void on_realize() override {
    Gtk::EventBox::on_realize();
    if (link_) get_window()->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
  }
  // A primary press only arms the widget and the release fires the callback. Other buttons return
  // false so that the event can travel on to the parents. A double click fires twice, since it
  // brings two releases, each after a press.
  bool on_button_press_event(GdkEventButton* event) override {
    if (event->button != 1) return false;
    pressed_ = true;
    return true;
  }
  bool on_button_release_event(GdkEventButton* event) override {
    if (event->button != 1 || !pressed_) return false;
    // Cleared before the callback, so a release that arrives without a new press does nothing.
    pressed_ = false;
    if (onTap_) onTap_();
    return true;
  }
  // Keyboard activation happens on the press, unlike the mouse. Other keys go to the base class,
  // so that keys such as Tab can still move the focus.
  bool on_key_press_event(GdkEventKey* event) override {
    switch (event->keyval) {
      case GDK_KEY_Return:
      case GDK_KEY_KP_Enter:
      case GDK_KEY_space:
        if (onTap_) onTap_();
        return true;
      default:
        return Gtk::EventBox::on_key_press_event(event);
    }
  }
  // The base class draws the label first and the focus frame goes on top. An event box draws no
  // such frame itself, so without this a keyboard user could not see which text has the focus.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    Gtk::EventBox::on_draw(cr);
    if (has_focus()) {
      get_style_context()->render_focus(cr, 0, 0, get_allocated_width(), get_allocated_height());
    }
    return true;
  }

 private:
  std::function<void()> onTap_;
  bool link_;
  bool pressed_ = false;
};

struct Styles {
  TextStyle heading;
  TextStyle text;
  TextStyle link;
};

// The tenant affects the link style only; the heading depends on light or dark and the body text
// on the colour scheme.
Styles stylesFor(const Theme& theme, Tenant tenant) {
  const ColorScheme& scheme = theme.colorScheme;
  const bool dark = theme.isDark();
  Styles s;
  s.heading = information::styled(theme, theme.textTheme.bodyLarge,
                                  dark ? scheme.onSurface : scheme.primary, 700);
  s.text = information::styled(theme, theme.textTheme.bodyMedium, scheme.onSurface);
  s.link = information::linkStyle(theme, tenant);
  return s;
}

// A heading line and its text below it.
Gtk::Widget* paragraph(const Styles& styles, const std::string& heading, const std::string& text,
                       const std::string& name) {
  // The name goes to the box and, with a suffix, to the selectable text: "imprint_vat" yields
  // "imprint_vat_text". A renamed paragraph therefore renames two widgets.
  auto* box = information::column(0);
  box->set_name(name);
  box->pack_start(*information::label(heading, styles.heading), false, false);
  box->pack_start(*information::selectableLabel(text, styles.text, name + "_text"), false, false);
  return box;
}

// The address is copied into the tap handler, which outlives this call. Without one the text still
// looks like a link and takes the focus, but a tap does nothing.
Gtk::Widget* linkText(const Styles& styles, const std::string& text,
                      std::optional<std::string> url) {
  Gtk::Label* label = information::label(text, styles.link);
  label->set_xalign(1);
  // The underline is appended to the generated declarations as plain text, so those have to end
  // with a semicolon for both to apply.
  setWidgetCss(*label, textStyleCss(styles.link) + "text-decoration-line: underline;");
  information::keepWithoutHyphens(*label);
  return Gtk::make_managed<TappableText>(
      label,
      [url]() {
        if (url) unawaited(UrlService::open(*url));
      },
      true);
}

// Label on the left third, the value right-aligned on the right two thirds.
Gtk::Widget* contactRow(const Styles& styles, const std::string& label, Gtk::Widget* value,
                        const std::string& name) {
  return information::labelledRow(information::label(label, styles.text), value, 3, 1, kRowGap,
                                  name);
}

Gtk::Widget* plainValue(const Styles& styles, const std::string& text) {
  Gtk::Label* label = information::selectableLabel(text, styles.text);
  // The alignment moves the text block to the right edge, while the justification lines up the
  // lines inside a wrapped block. A long value needs both.
  label->set_xalign(1);
  label->set_justify(Gtk::JUSTIFY_RIGHT);
  return label;
}

}  // namespace

// The tenant configuration is kept as a plain pointer and not owned, so it must outlive the
// screen. When it is null, the configuration is looked up through the ServiceProvider.
ImprintScreen::ImprintScreen(Fields fields)
    : Screen("screen_imprint"),
      address(std::move(fields.address)),
      representative(std::move(fields.representative)),
      registerNumber(std::move(fields.registerNumber)),
      registerCourt(std::move(fields.registerCourt)),
      vatId(std::move(fields.vatId)),
      website(std::move(fields.website)),
      email(std::move(fields.email)),
      phone(std::move(fields.phone)),
      fax(std::move(fields.fax)),
      tenantConfig(fields.tenantConfig) {}

// The theme handler captures this, and the signal can fire after the screen has gone, so the
// connection has to end here.
ImprintScreen::~ImprintScreen() {
  themeWatch_.disconnect();
}

// Company data is used only for a configuration without sections, because the section cards take
// their values straight from the configuration. In the other case the fields stay unset. The
// address of the passed configuration is stored, so a temporary must not be given.
std::unique_ptr<ImprintScreen> ImprintScreen::fromCompanyData(
    const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig) {
  Fields fields;
  if (companyData && tenantConfig.imprint.sections.empty()) {
    fields = fieldsFromCompanyData(*companyData);
  }
  fields.tenantConfig = &tenantConfig;
  return std::make_unique<ImprintScreen>(std::move(fields));
}

ImprintScreen::Fields ImprintScreen::fieldsFromCompanyData(const CompanyData& companyData) {
  // Skips empty parts, so that no stray separator appears. With no company name, street "Ring",
  // number "5", no zip and place "Bonn", the inner calls give "Ring 5" and "Bonn", and the outer
  // one puts them on two lines without a blank line above.
  auto join = [](std::initializer_list<std::string> parts, const char* separator) {
    std::string out;
    for (const std::string& part : parts) {
      if (part.empty()) continue;
      if (!out.empty()) out += separator;
      out += part;
    }
    return out;
  };
  const VCard& card = companyData.vCard;
  Fields fields;
  // Without an address in the card the field stays unset, and resolve() uses the configured
  // company name and address.
  if (!card.addresses.empty()) {
    const VCardAddress& first = card.addresses.front();
    fields.address = join({companyData.companyName.value_or(""),
                           join({first.street.value_or(""), first.number.value_or("")}, " "),
                           join({first.zip.value_or(""), first.place.value_or("")}, " ")},
                          "\n");
  }
  if (!companyData.invoiceAddress.names.empty()) {
    const VCardName& name = companyData.invoiceAddress.names.front();
    std::string full = join({name.givenName.value_or(""), name.surname.value_or("")}, " ");
    // Set only when a name came out, so that an entry with two blank names leaves the configured
    // manager in place.
    if (!full.empty()) fields.representative = full;
  }
  fields.website = companyData.domain;
  if (!card.emails.empty() && card.emails.front().email) fields.email = card.emails.front().email;
  // The fax row shows the telephone typed as fax, the telephone row the first other one.
  for (const VCardTelephone& telephone : card.telephones) {
    // Entries without a number are passed over before the type is looked at, so they cannot occupy
    // a row. For the list fax 11, plain 22, fax 33, plain 44 the result is fax 11 and telephone
    // 22, as the first hit of each kind stays.
    if (!telephone.number) continue;
    if (hasFaxType(telephone)) {
      if (!fields.fax) fields.fax = telephone.number;
    } else if (!fields.phone) {
      fields.phone = telephone.number;
    }
  }
  // These three become empty strings when the company data lacks them, not unset fields. resolve()
  // therefore keeps them empty and does not take the configured value.
  fields.registerNumber = companyData.companyRegistrationNumber.value_or("");
  fields.registerCourt = companyData.placeOfJurisdiction.value_or("");
  fields.vatId = companyData.ustId.value_or("");
  return fields;
}

// Merges field by field, so one card can mix company data and configuration. The contact values
// are trimmed because buildCompanyCard() drops a row on an empty string; a value of blanks alone
// is thus treated as missing.
ResolvedImprint ImprintScreen::resolve(const TenantConfig& config) const {
  const ImprintInfo& imprint = config.imprint;
  ResolvedImprint r;
  // The company name is put in front of the configured address only. An address field is taken as
  // it is, since the one built from company data already starts with the name if there is one.
  r.address = address ? *address : imprint.companyName + "\n" + imprint.address;
  r.phone = trimmed(orConfigured(phone, imprint.phone));
  r.fax = trimmed(orConfigured(fax, imprint.fax));
  r.website = trimmed(orConfigured(website, imprint.website));
  r.email = trimmed(orConfigured(email, imprint.email));
  r.representative = orConfigured(representative, imprint.manager);
  r.registerCourt = orConfigured(registerCourt, imprint.registerCourt);
  r.registerNumber = orConfigured(registerNumber, imprint.registerNumber);
  r.vatId = orConfigured(vatId, imprint.vatId);
  return r;
}

// Splits at the first and at the last plus sign: "1.4.2+7" gives number "1.4.2" and build "7", and
// "1.0+a+b" gives "1.0" and "b". Without a plus the whole version appears in both places. The
// result has three lines: number, labelled build and environment.
std::string ImprintScreen::versionText(const std::string& version, const std::string& buildLabel,
                                       const std::string& environment,
                                       const AppLocalizations* l10n) {
  const auto first = version.find('+');
  const auto last = version.rfind('+');
  const std::string number = first == std::string::npos ? version : version.substr(0, first);
  const std::string build = last == std::string::npos ? version : version.substr(last + 1);
  return number + "\n" + labelValue(l10n, buildLabel, build) + "\n" + environment;
}

// The scheme is cut first, because its own slashes would otherwise end the host right after the
// colon. The rest ends at the first slash, question mark or hash, so a port stays: host, ":8080"
// and a path give the host with ":8080".
std::string ImprintScreen::hostOf(const std::string& url) {
  std::string rest = trimmed(url);
  if (auto scheme = rest.find("://"); scheme != std::string::npos) rest = rest.substr(scheme + 3);
  const auto end = rest.find_first_of("/?#");
  return end == std::string::npos ? rest : rest.substr(0, end);
}

// Before onAttached() has run, or when the provider has no service, the shared instance is used.
AuthenticationService& ImprintScreen::authentication() {
  return authenticationService_ ? *authenticationService_ : AuthenticationService::instance();
}

void ImprintScreen::onAttached(ServiceProvider& provider) {
  // Stored before the first rebuild(), since the version card asks the service for the current
  // mode.
  authenticationService_ = provider.authenticationService;
  const TenantConfig& config = tenantConfig ? *tenantConfig : ServiceProvider::tenantConfig(*this);
  auto l10n = AppLocalizations::of(*this);
  // The list must exist before the theme handler, the version callback or the last line can call
  // rebuild(), which returns without effect while it is null. The surrounding screen is built once
  // and only the content of the list is replaced.
  list_ = information::column(kGap);
  list_->set_name("imprint_list");
  ContentScreenParams params;
  params.title = l10n ? l10n->navigation_drawer_label_imprint() : std::string("Impressum");
  params.headerImage = information::legalHeaderImage(config);
  params.scrollable = true;
  params.children = {list_};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content, true, true);
  content->show_all();
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  std::weak_ptr<bool> alive = aliveToken();
  UtilService::appVersion().then([this, alive](const Future<std::string>& version) {
    // The token comes first, because mounted() is a call on the screen itself and must not run
    // once that is gone. When the version cannot be read, the text already shown stays.
    if (alive.expired() || version.hasError() || !mounted()) return;
    appVersion_ = version.value();
    rebuild();
  });
  // Fills the list at once and does not wait for the version, which triggers another rebuild when
  // it arrives.
  rebuild();
}

// Theme, translations and environment are read while the cards are built, so a change of one is
// applied by replacing the cards. Pointers to widgets inside the list are invalid after this call
// and should not be kept.
void ImprintScreen::rebuild() {
  if (list_ == nullptr) return;
  // get_children() returns its own list of pointers, so removing children does not disturb the
  // loop.
  for (Gtk::Widget* child : list_->get_children()) {
    list_->remove(*child);
    delete child;
  }
  const TenantConfig& config = tenantConfig ? *tenantConfig : ServiceProvider::tenantConfig(*this);
  if (config.imprint.sections.empty()) {
    list_->pack_start(*buildCompanyCard(resolve(config)), false, false);
  } else {
    // The position goes along to give the widgets of each section their own names.
    for (std::size_t i = 0; i < config.imprint.sections.size(); ++i)
      list_->pack_start(*buildImprintSection(config.imprint.sections[i], i), false, false);
  }
  list_->pack_start(*buildCreditsCard(config), false, false);
  list_->pack_start(*buildVersionCard(), false, false);
  // Freshly made GTK 3 widgets are hidden until shown, so this is needed after every refill.
  list_->show_all();
}

// Contact rows with an empty value are left out, whereas the paragraphs for address,
// representative, register entry and VAT stay even when their value is empty. The row tests rely
// on the trimming done in resolve().
Gtk::Widget* ImprintScreen::buildCompanyCard(const ResolvedImprint& r) {
  const Theme theme = ServiceProvider::theme(*this);
  const Styles styles = stylesFor(theme, ServiceProvider::tenantOf(*this));
  auto l10n = AppLocalizations::of(*this);
  // Takes the translation as a member function pointer, so the null test stands in one place and
  // callers just name the text and its German fallback.
  auto text = [&](std::string (AppLocalizations::*key)() const, const char* fallback) {
    return l10n ? ((*l10n).*key)() : std::string(fallback);
  };
  auto* parts = information::column(kGap);
  parts->pack_start(
      *paragraph(styles, text(&AppLocalizations::screen_imprint_subtitle_address, "Adresse"),
                 r.address, "imprint_address"),
      false, false);
  auto* rows = information::column(kRowGap);
  rows->set_name("imprint_contact_rows");
  if (!r.phone.empty()) {
    rows->pack_start(
        *contactRow(styles, text(&AppLocalizations::screen_imprint_contact_phone, "Telefon"),
                    plainValue(styles, r.phone), "imprint_row_phone"),
        false, false);
  }
  if (!r.fax.empty()) {
    rows->pack_start(*contactRow(styles, text(&AppLocalizations::screen_imprint_contact_fax, "Fax"),
                                 plainValue(styles, r.fax), "imprint_row_fax"),
                     false, false);
  }
  if (!r.website.empty()) {
    // Shown text and opened address are derived separately from the same value, so changing how
    // the website looks does not alter where the link leads.
    rows->pack_start(
        *contactRow(styles, text(&AppLocalizations::screen_imprint_contact_domain, "Web"),
                    linkText(styles, information::websiteForDisplay(r.website),
                             UrlService::webSiteUrl(r.website)),
                    "imprint_row_web"),
        false, false);
  }
  if (!r.email.empty()) {
    rows->pack_start(
        *contactRow(styles, text(&AppLocalizations::screen_imprint_contact_email, "E-Mail"),
                    linkText(styles, r.email, UrlService::mailtoUrl(r.email)), "imprint_row_email"),
        false, false);
  }
  parts->pack_start(*rows, false, false);
  parts->pack_start(
      *paragraph(
          styles,
          text(&AppLocalizations::screen_imprint_subtitle_represented_by, "Vertreten durch"),
          text(&AppLocalizations::screen_imprint_subtitle_represented_by_ceo, "Geschäftsführer") +
              " " + r.representative,
          "imprint_representative"),
      false, false);
  parts->pack_start(
      *paragraph(
          styles,
          text(&AppLocalizations::screen_imprint_subtitle_register_entry, "Registereintrag"),
          l10n ? l10n->screen_imprint_content_register_entry(r.registerCourt, r.registerNumber)
               : r.registerCourt + "\n" + r.registerNumber,
          "imprint_register"),
      false, false);
  parts->pack_start(
      *paragraph(styles, text(&AppLocalizations::screen_imprint_subtitle_vat_id, "Umsatzsteuer-ID"),
                 text(&AppLocalizations::screen_imprint_content_vat_id, "") + "\n" + r.vatId,
                 "imprint_vat"),
      false, false);
  auto* card = ElevatedCard::make(theme, "imprint_company_card");
  card->setContent(*parts, kGap);
  return card;
}

// Shows one configured section. Unlike the company card it keeps the three contact rows even when
// a value is empty, and it has no fax row. The manager appears as configured, without the managing
// director title in front.
Gtk::Widget* ImprintScreen::buildImprintSection(const ImprintSection& section, std::size_t index) {
  const Theme theme = ServiceProvider::theme(*this);
  const Styles styles = stylesFor(theme, ServiceProvider::tenantOf(*this));
  auto l10n = AppLocalizations::of(*this);
  auto text = [&](std::string (AppLocalizations::*key)() const, const char* fallback) {
    return l10n ? ((*l10n).*key)() : std::string(fallback);
  };
  // Keeps names unique between sections: the second one has index 1, so its rows end in "_1", as
  // in "imprint_section_phone_1".
  const std::string suffix = "_" + std::to_string(index);
  auto* parts = information::column(kGap);
  parts->pack_start(*paragraph(styles, section.title, section.address, "imprint_section" + suffix),
                    false, false);
  auto* rows = information::column(kRowGap);
  rows->pack_start(
      *contactRow(styles, text(&AppLocalizations::screen_imprint_contact_phone, "Telefon"),
                  plainValue(styles, section.phone), "imprint_section_phone" + suffix),
      false, false);
  // Only the host is displayed, but the link is made from the full configured address, so a path
  // in it still takes effect.
  rows->pack_start(
      *contactRow(
          styles, text(&AppLocalizations::screen_imprint_contact_domain, "Web"),
          linkText(styles, hostOf(section.website), UrlService::webSiteUrl(section.website)),
          "imprint_section_web" + suffix),
      false, false);
  rows->pack_start(
      *contactRow(styles, text(&AppLocalizations::screen_imprint_contact_email, "E-Mail"),
                  linkText(styles, section.email, UrlService::mailtoUrl(section.email)),
                  "imprint_section_email" + suffix),
      false, false);
  // The width limit applies to the contact rows alone; the paragraphs around them can use the full
  // card.
  parts->pack_start(*information::atMostWide(rows, kSectionRowsMaxWidth), false, false);
  parts->pack_start(
      *paragraph(styles,
                 text(&AppLocalizations::screen_imprint_subtitle_represented_by, "Vertreten durch"),
                 section.manager, "imprint_section_representative" + suffix),
      false, false);
  parts->pack_start(
      *paragraph(styles,
                 text(&AppLocalizations::screen_imprint_subtitle_register_entry, "Registereintrag"),
                 l10n ? l10n->screen_imprint_content_register_entry(section.registerCourt,
                                                                    section.registerNumber)
                      : section.registerCourt + "\n" + section.registerNumber,
                 "imprint_section_register" + suffix),
      false, false);
  parts->pack_start(
      *paragraph(styles, text(&AppLocalizations::screen_imprint_subtitle_vat_id, "Umsatzsteuer-ID"),
                 text(&AppLocalizations::screen_imprint_content_vat_id, "") + "\n" + section.vatId,
                 "imprint_section_vat" + suffix),
      false, false);
  auto* card = ElevatedCard::make(theme, "imprint_section_card" + suffix);
  card->setContent(*parts, kGap);
  return card;
}

// Joins the credits with a comma and a space, so "A" and "B" become "A, B". With no credits the
// card still appears, with its heading over an empty text.
Gtk::Widget* ImprintScreen::buildCreditsCard(const TenantConfig& config) {
  const Theme theme = ServiceProvider::theme(*this);
  const Styles styles = stylesFor(theme, ServiceProvider::tenantOf(*this));
  auto l10n = AppLocalizations::of(*this);
  std::string credits;
  for (const std::string& credit : config.imprint.credits)
    credits += (credits.empty() ? "" : ", ") + credit;
  auto* card = ElevatedCard::make(theme, "imprint_credits_card");
  card->setContent(*paragraph(styles, l10n ? l10n->screen_imprint_subtitle_images() : "Titelbild",
                              credits, "imprint_credits"),
                   kGap);
  return card;
}

Gtk::Widget* ImprintScreen::buildVersionCard() {
  const Theme theme = ServiceProvider::theme(*this);
  const Styles styles = stylesFor(theme, ServiceProvider::tenantOf(*this));
  auto l10n = AppLocalizations::of(*this);
  auto* box = information::column(0);
  box->pack_start(*information::label(
                      l10n ? l10n->screen_imprint_subtitle_software_version() : "Software-Version",
                      styles.heading),
                  false, false);
  // The version and the environment are read at build time, which is why a switch has to be
  // followed by a rebuild() to show the new mode.
  Gtk::Label* version = information::label(
      versionText(appVersion_, l10n ? l10n->screen_imprint_build_label() : "Build",
                  AppModeExtension::getName(authentication().mode(), l10n.get()), l10n.get()),
      styles.text, "imprint_version_text");
  auto* tappable = Gtk::make_managed<TappableText>(
      version, [this]() { tapVersion(); }, false);
  tappable->set_name(kEnvironmentSelectorKey);
  // Without the start alignment the widget would fill the width of the card, and taps beside the
  // text would count too.
  tappable->set_halign(Gtk::ALIGN_START);
  box->pack_start(*tappable, false, false);
  auto* card = ElevatedCard::make(theme, "imprint_version_card");
  card->setContent(*box, kGap);
  return card;
}

// The count lives in the screen and not in the tapped widget, so a rebuild between two taps does
// not reset it. There is no time limit between taps. With a threshold of 3, the first two would
// only count and the third would open the dialog.
void ImprintScreen::tapVersion() {
  if (++versionTapCount_ < kTapsToOpenSwitch) return;
  // Reset before opening, so that the next opening again takes the full number of taps.
  versionTapCount_ = 0;
  unawaited(openModeDialog());
}

namespace {

// Runs to its end even when the imprint has gone; only the rebuild needs the screen.
Future<void> switchEnvironment(AppMode mode, AuthenticationService& authentication,
                               std::shared_ptr<Settings> settings,
                               std::shared_ptr<WidgetWatch> root,
                               std::function<void()> rebuildIfShown) {
  Gtk::Widget* on = watched(root);
  auto l10n = on != nullptr ? AppLocalizations::of(*on) : AppLocalizations::current();
  // Already completed, so the wait further down passes at once when there is no widget to open a
  // dialog on.
  Future<std::any> progress = Future<std::any>::ready(std::any());
  Gtk::Widget* dialog = nullptr;
  if (on != nullptr) {
    auto widget = makeEnvironmentSwitchingDialog(l10n ? l10n->screen_imprint_dialog_mode_switching()
                                                      : std::string());
    // The plain pointer is taken before ownership moves to openDialog(), and a watch then follows
    // the widget, since it can vanish while the change is awaited.
    dialog = widget.get();
    progress = UtilService::openDialog(*on, std::move(widget), false);
  }
  auto dialogWatch = dialog != nullptr ? WidgetWatch::make(*dialog) : nullptr;
  std::exception_ptr failure;
  try {
    co_await authentication.changeEnvironment(mode, settings);
  } catch (...) {
    // Kept for later, because C++ forbids co_await inside a handler and the dialog has to be
    // closed after success and failure alike.
    failure = std::current_exception();
  }
  if (Gtk::Widget* shown = watched(dialogWatch)) UtilService::closeDialog(*shown);
  // Waits until the progress dialog has finished before the imprint is rebuilt and an error may be
  // shown.
  co_await progress;
  // Runs after a failure as well, so the version card shows whatever mode the service now reports.
  rebuildIfShown();
  if (failure) {
    // The root is looked up again, as it may have gone during the waits; the error then has no
    // place to appear and is dropped.
    if (Gtk::Widget* at = watched(root)) {
      UtilService::showWampErrorOrFallback(
          *at, failure, l10n ? l10n->screen_imprint_dialog_mode_switch_error() : std::string());
    }
  }
}

}  // namespace

// Runs in three stages: ask for a choice, then either start the switch or fetch and show the debug
// notice. The screen can disappear at each wait, so the token is taken before the first one and
// tested after each. The service is held by reference and has to outlive the coroutine.
Future<void> ImprintScreen::openModeDialog() {
  std::weak_ptr<bool> alive = aliveToken();
  auto l10n = AppLocalizations::of(*this);
  AuthenticationService& auth = authentication();
  std::optional<ImprintModeChoice> choice =
      co_await UtilService::showDialogDefault<ImprintModeChoice>(
          *this, std::make_unique<ImprintModeDialog>(auth.mode(), l10n), false);
  if (alive.expired()) co_return;
  if (mounted()) rebuild();
  // A cancelled dialog gives no choice and ends here, after the rebuild.
  if (!choice) co_return;
  if (choice->mode) {
    ServiceProvider* provider = ServiceProvider::maybeOf(*this);
    // Progress and errors attach to the root navigator where there is one, so that they can still
    // be shown if the imprint closes during the switch. Otherwise this screen is the anchor.
    Gtk::Widget* root = provider && provider->routerService
                            ? provider->routerService->rootNavigatorContext()
                            : nullptr;
    auto settings = provider ? provider->settings : nullptr;
    // Not awaited, since the switch is meant to finish without the screen. The callback carries
    // the token along and skips the rebuild when the screen is gone or not mounted.
    unawaited(switchEnvironment(*choice->mode, auth, settings, watchOf(root ? root : this),
                                [this, alive]() {
                                  if (!alive.expired() && mounted()) rebuild();
                                }));
    co_return;
  }
  const TenantConfig& config = tenantConfig ? *tenantConfig : ServiceProvider::tenantConfig(*this);
  std::optional<ServiceModalData> notice =
      co_await ServiceModalService::instance().fetchDebugModal(config);
  // Both outcomes below need the screen as the parent of a dialog or message, so an unmounted
  // screen ends the flow here even if it still exists.
  if (alive.expired() || !mounted()) co_return;
  if (!notice) {
    unawaited(UtilService::showInfo(*this, "No debug service modal found for this platform."));
  } else {
    unawaited(ServiceModalDialog::show(*this, *notice));
  }
}

}  // namespace mensalo
