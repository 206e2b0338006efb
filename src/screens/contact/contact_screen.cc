/*
 * Builds a contact page from data handed in, with the tenant's public contact filling the fields
 * that were not set. rebuild() is the centre: it resolves the contact, derives the list of service
 * centres, picks a layout from the width and creates all cards anew. It runs once on attaching,
 * and again after a theme change or a change of the body's width. Each centre's card can call,
 * mail or open a sheet of copy entries; a chosen entry goes to the clipboard and is confirmed in a
 * snack bar laid over the page. Deferred callbacks check a weak token first, since the screen may
 * be gone by then.
 */
#include "src/screens/contact/contact_screen.h"

#include <gtkmm/clipboard.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "src/config/tenant_config.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/label_value.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/contact/copy_options_sheet.h"
#include "src/services/url_service.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/card_button.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/elevated_card.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kLineGap = 12;
constexpr int kRowGap = 12;
constexpr int kButtonGap = 8;
constexpr int kRowsMaxWidth = 250;
constexpr const char* kAllDetails = "Alle Details";

// Indexes into the vector that labels() returns. The values arrays in buildCopyText() and
// copyEntries() use the same order, so a change here has to be made in all of them.
enum Label { kPhone, kEmail, kFax, kAddress };

// A telephone without a list of types counts as an ordinary one. The match is exact, in lower
// case.
bool hasFaxType(const VCardTelephone& telephone) {
  const auto& types = telephone.type();
  return types && std::find(types->begin(), types->end(), "fax") != types->end();
}

// Only an unset value takes the fallback. A value that is set but blank gives an empty string,
// which is how a company's missing fax stays missing instead of turning into the tenant's.
std::string trimmedOr(const std::optional<std::string>& value, const std::string& fallback) {
  return trimmed(value ? *value : fallback);
}

// A snack bar: a short message in the inverse colours near the bottom of the page.
class SnackBarFrame : public Gtk::EventBox {
 public:
  SnackBarFrame() {
    set_app_paintable(true);
    // Without a window of its own the box leaves the corners outside the rounded shape unpainted,
    // so the page shows through there.
    set_visible_window(false);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    roundedRectPath(cr, 0, 0, get_allocated_width(), get_allocated_height(), 4);
    setSourceColor(cr, WidgetTheme::current().colorScheme.inverseSurface);
    cr->fill();
    // The base class draws the label, so it has to come after the fill or the background would
    // cover the text.
    return Gtk::EventBox::on_draw(cr);
  }
};

}  // namespace

ContactScreen::ContactScreen(Fields fields)
    : Screen("screen_contact"),
      address(std::move(fields.address)),
      tenantConfig(fields.tenantConfig),
      website(std::move(fields.website)),
      email(std::move(fields.email)),
      phone(std::move(fields.phone)),
      fax(std::move(fields.fax)),
      useTenantServiceCenters(fields.useTenantServiceCenters) {}

// Both callbacks hold a bare this, so they are cut off before the members go away.
ContactScreen::~ContactScreen() {
  widthWatch_.disconnect();
  themeWatch_.disconnect();
}

std::unique_ptr<ContactScreen> ContactScreen::fromCompanyData(
    const std::optional<CompanyData>& companyData, const TenantConfig& tenantConfig) {
  // With no company data, or a tenant that insists on its own contact, the text fields stay unset.
  // resolve() then fills each of them from the tenant, and the centres come from the tenant's
  // list.
  if (!companyData || tenantConfig.company.alwaysUseTenantContact) {
    Fields fields;
    // Only the address is kept, so the configuration has to outlive the screen.
    fields.tenantConfig = &tenantConfig;
    fields.useTenantServiceCenters = true;
    return std::make_unique<ContactScreen>(std::move(fields));
  }
  Fields fields = fieldsFromCompanyData(*companyData);
  fields.tenantConfig = &tenantConfig;
  return std::make_unique<ContactScreen>(std::move(fields));
}

// Address, phone, fax and e-mail are set even when nothing was found. An empty string counts as
// set in trimmedOr(), so the company's gaps are not filled with the tenant's data.
ContactScreen::Fields ContactScreen::fieldsFromCompanyData(const CompanyData& companyData) {
  const VCard& card = companyData.vCard;
  Fields fields;
  std::string street, place;
  // Only the first address is used; without one the text is just the company name.
  if (!card.addresses.empty()) {
    const VCardAddress& first = card.addresses.front();
    street = joinNonEmptyParts({first.street.value_or(""), first.number.value_or("")});
    place = joinNonEmptyParts({first.zip.value_or(""), first.place.value_or("")});
  }
  fields.address = joinNonEmptyParts({companyData.companyName.value_or(""), street, place}, "\n");
  // A fax number is never the one to call: without another telephone there is none.
  std::string phone, fax;
  for (const VCardTelephone& telephone : card.telephones) {
    // The first number that is not blank wins on each side. With an ordinary entry left blank,
    // then "123" and "456", the phone is "123".
    if (!hasFaxType(telephone) && phone.empty()) phone = trimmed(telephone.number.value_or(""));
    if (hasFaxType(telephone) && fax.empty()) fax = trimmed(telephone.number.value_or(""));
  }
  fields.phone = phone;
  fields.fax = fax;
  fields.email = card.emails.empty() ? "" : trimmed(card.emails.front().email.value_or(""));
  fields.website = companyData.domain;
  return fields;
}

// Parts are trimmed and blank ones dropped before joining, so no separator is left over: " A ", ""
// and "B" with a line break between them give two lines, not three.
std::string ContactScreen::joinNonEmptyParts(const std::vector<std::string>& parts,
                                             const std::string& separator) {
  std::string out;
  for (const std::string& part : parts) {
    const std::string text = trimmed(part);
    if (text.empty()) continue;
    if (!out.empty()) out += separator;
    out += text;
  }
  return out;
}

// Each field falls back on its own, so the result can mix values handed in with values of the
// tenant.
ResolvedContact ContactScreen::resolve(const TenantConfig& config) const {
  const PublicContactInfo& contact = config.company.publicContact;
  ResolvedContact r;
  r.address = trimmedOr(address, joinNonEmptyParts({contact.name, contact.address}, "\n"));
  r.website = trimmedOr(website, contact.website);
  r.email = trimmedOr(email, contact.email);
  r.phone = trimmedOr(phone, contact.phone);
  r.fax = trimmedOr(fax, contact.fax);
  return r;
}

// Looks at the raw fields and not at resolve(), whose fallbacks would make a screen without any
// input look filled. Blank strings count as no data.
bool ContactScreen::hasInputServiceCenterData() const {
  for (const auto* field : {&address, &website, &email, &phone, &fax}) {
    if (*field && !isBlank(**field)) return true;
  }
  return false;
}

std::vector<ContactServiceCenter> ContactScreen::resolveServiceCenters(
    const TenantConfig& config) const {
  std::vector<ContactServiceCenter> centers;
  // The tenant's centres are taken as configured. An empty list is a valid result and leads to the
  // single layout.
  if (useTenantServiceCenters) {
    for (const ServiceCenterInfo& info : config.company.serviceCenters) {
      centers.push_back({info.name, info.region, info.phone, info.email, info.fax, info.address});
    }
    return centers;
  }
  // Without this check a screen with no input would get a centre card that merely repeats the
  // tenant's public contact.
  if (!hasInputServiceCenterData()) return centers;
  const ResolvedContact r = resolve(config);
  // The data handed in becomes one centre, named after the first line of its address. The values
  // go in by position, and the empty string is the region.
  centers.push_back({extractNameFromAddress(r.address, config.company.publicContact.name), "",
                     r.phone, r.email, r.fax, r.address});
  return centers;
}

// Leading blank lines are skipped: an empty line followed by " Mensa " gives "Mensa". The fallback
// is used only when no line holds text.
std::string ContactScreen::extractNameFromAddress(const std::string& address,
                                                  const std::string& fallback) {
  std::istringstream lines(address);
  for (std::string line; std::getline(lines, line);) {
    const std::string text = trimmed(line);
    if (!text.empty()) return text;
  }
  return fallback;
}

// Fax and address are borrowed from the general contact when the centre has none. Phone and e-mail
// are not, so a centre without a phone gets an inactive call button rather than the general
// number.
ContactServiceCenter ContactScreen::shownCenter(const ContactServiceCenter& center,
                                                const ResolvedContact& resolved) {
  ContactServiceCenter shown;
  shown.name = trimmed(center.name);
  shown.region = trimmed(center.region);
  shown.phone = trimmed(center.phone);
  shown.email = trimmed(center.email);
  shown.fax = trimmed(center.fax.empty() ? resolved.fax : center.fax);
  shown.address = trimmed(center.address.empty() ? resolved.address : center.address);
  return shown;
}

// The name comes first, then one labelled line for each value that is not empty. A centre with
// only a phone and an address gives three lines. The labels must hold four texts in the order of
// the Label enum.
std::string ContactScreen::buildCopyText(const ContactServiceCenter& center,
                                         const std::vector<std::string>& labels,
                                         const AppLocalizations* l10n) {
  std::string text = center.name;
  const std::string* values[] = {&center.phone, &center.email, &center.fax, &center.address};
  for (int i = 0; i < 4; ++i) {
    if (!values[i]->empty()) text += "\n" + labelValue(l10n, labels[i], *values[i]);
  }
  return text;
}

std::vector<CopyEntry> ContactScreen::copyEntries(const ContactServiceCenter& center,
                                                  const std::vector<std::string>& labels,
                                                  const AppLocalizations* l10n) {
  // The complete text is put first whatever else exists, so the list is never empty.
  // buildServiceCenterCard() relies on this position when it skips entry 0.
  std::vector<CopyEntry> entries = {{kAllDetails, buildCopyText(center, labels, l10n)}};
  const std::string* values[] = {&center.phone, &center.email, &center.fax, &center.address};
  for (int i = 0; i < 4; ++i) {
    if (!values[i]->empty()) entries.emplace_back(labels[i], *values[i]);
  }
  return entries;
}

// A third of the width within limits: 600 gives 198 and is raised to 280, 1000 gives 330, 1200
// gives 396 and is cut to 360.
int ContactScreen::generalCardWidth(double availableWidth) {
  return static_cast<int>(std::clamp(0.33 * availableWidth, 280.0, 360.0));
}

// The order is that of the Label enum, in the localized list as well as in the German one used
// without localizations.
std::vector<std::string> ContactScreen::labels() const {
  auto l10n = AppLocalizations::of(*this);
  if (!l10n) return {"Telefon", "E-Mail", "Fax", "Adresse"};
  return {l10n->screen_imprint_contact_phone(), l10n->screen_imprint_contact_email(),
          l10n->screen_imprint_contact_fax(), l10n->screen_imprint_subtitle_address()};
}

// The width matters only when there are centres; the general card alone always takes the single
// layout.
ContactScreen::Layout ContactScreen::layoutFor(double width, bool hasServiceCenters) {
  if (!hasServiceCenters) return Layout::single;
  return width >= kTwoColumnsFrom ? Layout::row : Layout::column;
}

void ContactScreen::onAttached(ServiceProvider&) {
  auto l10n = AppLocalizations::of(*this);
  body_ = information::column(0);
  body_->set_name("contact_body");
  ContentScreenParams params;
  params.title = l10n ? l10n->screen_contact_title() : std::string("Kontakt");
  params.headerImage = "assets/images/header/contact.jpg";
  params.scrollable = true;
  params.children = {body_};
  content_ = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content_, true, true);

  auto* frame = Gtk::make_managed<SnackBarFrame>();
  frame->set_name("contact_snack_bar");
  frame->set_halign(Gtk::ALIGN_CENTER);
  frame->set_valign(Gtk::ALIGN_END);
  frame->property_margin_bottom() = 24;
  snackBar_ = Gtk::make_managed<Gtk::Label>();
  snackBar_->property_margin() = 14;
  frame->add(*snackBar_);
  // Keeps the frame hidden when content_->show_all() runs below; copyToClipboard() shows it when
  // there is something to say.
  frame->set_no_show_all(true);
  // The label is shown by itself, because showing the frame later does not show its child.
  snackBar_->show();
  content_->add_overlay(*frame);
  // Clicks beside and on the message still reach the page below it.
  content_->set_overlay_pass_through(*frame, true);
  snackBarFrame_ = frame;
  content_->show_all();

  std::weak_ptr<bool> alive = aliveToken();
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  // The layout follows the available width, rebuilt once the allocation has settled.
  widthWatch_ = body_->signal_size_allocate().connect([this, alive](Gtk::Allocation& a) {
    // The comparison with builtWidth_ ends the cycle in which a rebuild causes an allocation that
    // asks for the next rebuild. The pending flag folds several allocations in a row into one
    // posted rebuild.
    if (relayoutPending_ || std::abs(a.get_width() - builtWidth_) < 1) return;
    relayoutPending_ = true;
    // Replacing the children in the middle of their own allocation would pull them out from under
    // GTK, so the work is posted.
    Scheduler::current().post([this, alive]() {
      // The screen may be destroyed between posting and running, so the token is tested before any
      // member is touched.
      if (alive.expired()) return;
      relayoutPending_ = false;
      rebuild();
    });
  });
  // The body has usually no real width yet, so this first build is a narrow one and the first
  // allocation brings the next.
  rebuild();
}

void ContactScreen::rebuild() {
  if (body_ == nullptr) return;
  // Removing a child does not free it here, hence the delete, which takes the old cards along. No
  // pointer into them may be kept across a rebuild.
  for (Gtk::Widget* child : body_->get_children()) {
    body_->remove(*child);
    delete child;
  }
  // A configuration handed in by the creator wins over the provider's; buildGeneralContactCard()
  // makes the same choice.
  const TenantConfig& config = tenantConfig ? *tenantConfig : ServiceProvider::tenantConfig(*this);
  const double width = std::max(1, body_->get_allocated_width());
  // Recorded for the size watch, which compares the next allocation with it.
  builtWidth_ = body_->get_allocated_width();
  const ResolvedContact resolved = resolve(config);
  const std::vector<ContactServiceCenter> centers = resolveServiceCenters(config);
  const Layout layout = layoutFor(width, !centers.empty());
  builtLayout_ = layout;

  if (layout == Layout::single) {
    body_->pack_start(*buildGeneralContactCard(resolved, width), false, false);
  } else {
    const bool row = layout == Layout::row;
    const int generalWidth = generalCardWidth(width);
    // With a width of 1000 the general card takes 330 and the centres are offered 670 less the
    // gap. When stacked, both get the full width.
    const double centersWidth = row ? width - kGap - generalWidth : width;
    auto* centerColumn = information::column(kGap);
    centerColumn->set_name("contact_service_centers");
    for (std::size_t i = 0; i < centers.size(); ++i) {
      centerColumn->pack_start(*buildServiceCenterCard(centers[i], resolved, centersWidth, i),
                               false, false);
    }
    Gtk::Widget* general = buildGeneralContactCard(resolved, row ? generalWidth : width);
    if (row) {
      auto* line = information::row(kGap);
      // Exactly its share of the width: the service centres take the rest.
      general->set_size_request(generalWidth, -1);
      Gtk::Widget* side = information::atMostWide(general, generalWidth);
      side->set_valign(Gtk::ALIGN_START);
      // The rows inside would make it expand as well.
      side->set_hexpand(false);
      line->pack_start(*centerColumn, true, true);
      line->pack_start(*side, false, false);
      body_->pack_start(*line, false, false);
    } else {
      // Stacked, the general contact comes first; side by side it stands to the right of the
      // centres.
      auto* stack = information::column(kGap);
      stack->pack_start(*general, false, false);
      stack->pack_start(*centerColumn, false, false);
      body_->pack_start(*stack, false, false);
    }
  }
  body_->show_all();
}

Gtk::Widget* ContactScreen::buildGeneralContactCard(const ResolvedContact& resolved,
                                                    double offeredWidth) {
  const Theme theme = ServiceProvider::theme(*this);
  const TenantConfig& config = tenantConfig ? *tenantConfig : ServiceProvider::tenantConfig(*this);
  const ColorScheme& scheme = theme.colorScheme;
  const TextStyle text = information::styled(theme, theme.textTheme.bodyMedium, scheme.onSurface);
  const TextStyle bold = information::styled(theme, text, std::nullopt, 700);
  const std::vector<std::string> names = labels();

  auto* lines = information::column(kLineGap);
  lines->pack_start(*information::label("Allgemeiner Kontakt",
                                        information::styled(theme, theme.textTheme.titleMedium,
                                                            scheme.onSurface, 700),
                                        "contact_general_heading"),
                    false, false);
  if (!resolved.address.empty()) {
    lines->pack_start(*information::selectableLabel(resolved.address, text, "contact_address"),
                      false, false);
  }
  const std::string& label = config.company.publicContact.label;
  if (!label.empty())
    lines->pack_start(*information::label(label, bold, "contact_label"), false, false);

  struct Row {
    std::string label, value;
    // The web site and the e-mail address are links, as in the imprint.
    std::optional<std::string> url;
  };
  // Phone, fax, web, e-mail is the order on the card and differs from the Label enum. The keys
  // below go by this position, so both lists have to change together.
  const std::vector<Row> rows = {
      {names[kPhone], resolved.phone, std::nullopt},
      {names[kFax], resolved.fax, std::nullopt},
      {AppLocalizations::of(*this) ? AppLocalizations::of(*this)->screen_imprint_contact_domain()
                                   : std::string("Web"),
       information::websiteForDisplay(resolved.website), UrlService::webSiteUrl(resolved.website)},
      {names[kEmail], resolved.email, UrlService::mailtoUrl(resolved.email)}};
  const TextStyle link = information::linkStyle(theme, ServiceProvider::tenantOf(*this));
  auto* block = information::column(kLineGap);
  block->set_name("contact_rows");
  const char* keys[] = {"contact_row_phone", "contact_row_fax", "contact_row_web",
                        "contact_row_email"};
  // Remembers whether block got any content; an empty one would still add a gap to the card.
  bool anyRow = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].value.empty()) continue;
    anyRow = true;
    // A value without a URL becomes a plain label whose text can be selected.
    Gtk::Label* value = rows[i].url ? information::linkLabel(rows[i].value, link, rows[i].url)
                                    : information::selectableLabel(rows[i].value, text);
    value->set_xalign(1);
    value->set_justify(Gtk::JUSTIFY_RIGHT);
    Gtk::Widget* line = information::labelledRow(information::label(rows[i].label, text), value, 2,
                                                 1, kRowGap, keys[i]);
    block->pack_start(*line, false, false);
  }
  if (anyRow) {
    lines->pack_start(
        offeredWidth >= kWideButtonsFrom ? *information::atMostWide(block, kRowsMaxWidth) : *block,
        false, false);
  } else {
    // The block was never put into a container, so nothing else would free it.
    delete block;
  }
  auto* card = ElevatedCard::make(theme, "contact_general_card");
  card->setContent(*lines, kGap);
  return card;
}

Gtk::Widget* ContactScreen::buildServiceCenterCard(const ContactServiceCenter& raw,
                                                   const ResolvedContact& resolved,
                                                   double offeredWidth, std::size_t index) {
  const Theme theme = ServiceProvider::theme(*this);
  const ColorScheme& scheme = theme.colorScheme;
  auto l10n = AppLocalizations::of(*this);
  const std::vector<std::string> names = labels();
  // Title, buttons and copy entries all use this completed centre, so the copied text matches what
  // the card offers, including a borrowed fax or address.
  const ContactServiceCenter center = shownCenter(raw, resolved);
  const std::vector<CopyEntry> entries = copyEntries(center, names, l10n.get());
  // Keeps widget names apart between cards: the first centre's call button is "contact_call_0",
  // the second's "contact_call_1".
  const std::string suffix = std::to_string(index);

  auto* lines = information::column(0);
  lines->pack_start(*information::label(center.name,
                                        information::styled(theme, theme.textTheme.titleMedium,
                                                            scheme.onSurface, 700),
                                        "contact_center_name_" + suffix),
                    false, false);
  if (!center.region.empty()) {
    lines->pack_start(
        *information::label(center.region, information::styled(theme, theme.textTheme.bodyMedium,
                                                               scheme.onSurfaceVariant)),
        false, false);
  }

  // The card's inner width decides whether the buttons fill it or stand side by side.
  const double inner = offeredWidth - 2.0 * (kGap + ElevatedCard::kShadowSide);
  // The inner width leaves out the padding and the shadow on both sides, so a card slightly wider
  // than the limit can still get stacked buttons.
  const bool wideButtons = inner >= kWideButtonsFrom;
  auto button = [&](const std::string& key, char32_t icon, const std::string& title,
                    const std::string& subtitle, std::function<void()> onTap) {
    CardButtonListTileParams p;
    p.listTileKey = key;
    p.icon = icon;
    p.titleText = title;
    p.subtitleText = subtitle;
    p.variant = CardButtonVariant::primary;
    p.showTrailingChevron = false;
    // Has to be read before the move in the next line, which leaves onTap in an unspecified state.
    // An empty function means a disabled button.
    p.enabled = static_cast<bool>(onTap);
    p.onTap = std::move(onTap);
    CardButton* card = CardButton::listTile(std::move(p));
    card->set_name(key + "_" + suffix);
    if (wideButtons) card->set_size_request(kButtonWidth, -1);
    return card;
  };
  // Both stay empty when there is no usable URL, and button() turns that into a disabled button
  // instead of leaving it out.
  std::function<void()> call, mail;
  if (auto url = UrlService::telUrl(center.phone); url && !center.phone.empty()) {
    // The URL is captured by value, because the tap comes long after this method has returned.
    call = [url = *url]() { unawaited(UrlService::open(url)); };
  }
  if (auto url = UrlService::mailtoUrl(center.email)) {
    mail = [url = *url]() { unawaited(UrlService::open(url)); };
  }
  std::vector<std::string> copyLabels;
  // Starts at 1 to leave out the entry with all details. With a phone and a fax the subtitle reads
  // "Telefon / Fax" in the German labels.
  for (std::size_t i = 1; i < entries.size(); ++i)
    copyLabels.push_back(entries[i].first);
  std::string copySubtitle;
  for (const std::string& name : copyLabels)
    copySubtitle += (copySubtitle.empty() ? "" : " / ") + name;

  // The copy action takes its own copy of the entries, so the sheet shows what this card was built
  // with.
  std::vector<Gtk::Widget*> buttons = {
      button("contact_call", icons::kCall,
             l10n ? l10n->screen_contact_button_call() : std::string("Anrufen"), center.phone,
             call),
      button("contact_email", icons::kMail, names[kEmail], center.email, mail),
      button("contact_copy", icons::kContentCopy, "Details kopieren", copySubtitle,
             [this, entries]() { showCopyOptionsSheet(entries); })};

  Gtk::Widget* group = nullptr;
  if (wideButtons) {
    auto* flow = Gtk::make_managed<Gtk::FlowBox>();
    flow->set_selection_mode(Gtk::SELECTION_NONE);
    flow->set_column_spacing(kButtonGap);
    flow->set_row_spacing(kButtonGap);
    flow->set_homogeneous(false);
    // More than the three buttons there are, so only the width decides where the row wraps.
    flow->set_max_children_per_line(8);
    for (Gtk::Widget* b : buttons) {
      // The flow box wraps each button in a cell, which is why the button's parent is looked up
      // right after adding.
      flow->add(*b);
      // The buttons are the stops of the Tab order, not the cells that hold them.
      if (auto* cell = dynamic_cast<Gtk::FlowBoxChild*>(b->get_parent()))
        cell->set_can_focus(false);
    }
    group = flow;
  } else {
    auto* stack = information::column(kButtonGap);
    for (Gtk::Widget* b : buttons)
      stack->pack_start(*b, false, false);
    group = stack;
  }
  group->property_margin_top() = kLineGap;
  lines->pack_start(*group, false, false);
  auto* card = ElevatedCard::make(theme, "contact_center_card_" + suffix);
  card->setContent(*lines, kGap);
  return card;
}

void ContactScreen::showCopyOptionsSheet(std::vector<CopyEntry> entries) {
  // The sheet is handed over to the dialog and could report a choice after this screen has gone.
  std::weak_ptr<bool> alive = aliveToken();
  auto sheet = std::make_unique<CopyOptionsSheet>(
      std::move(entries), [this, alive](const std::string& key, const std::string& value) {
        if (!alive.expired()) copyToClipboard(key, value);
      });
  unawaited(UtilService::showDialogDefault<bool>(*this, std::move(sheet)));
}

void ContactScreen::copyToClipboard(const std::string& key, const std::string& value) {
  // Closes the sheet first, so the message is not shown behind it.
  UtilService::popTop(*this);
  Gtk::Clipboard::get()->set_text(value);
  // The text is already on the clipboard here; a screen that is no longer mounted only goes
  // without the message.
  if (!mounted() || snackBar_ == nullptr) return;
  snackBar_->set_text(key + " kopiert");
  const Theme theme = ServiceProvider::theme(*this);
  // Styled at each showing, so the text follows the current theme, as the frame's background does
  // when drawn.
  setWidgetCss(*snackBar_, textStyleCss(information::styled(theme, theme.textTheme.bodyMedium,
                                                            theme.colorScheme.inverseOnSurface)));
  snackBarFrame_->show();
  std::weak_ptr<bool> alive = aliveToken();
  snackBarTimer_.start(kSnackBarMs, [this, alive]() {
    if (!alive.expired() && snackBarFrame_ != nullptr) snackBarFrame_->hide();
  });
}

// The label keeps its last text after hiding, so visibility decides whether there is a message.
std::string ContactScreen::snackBarText() const {
  if (snackBarFrame_ == nullptr || !snackBarFrame_->get_visible()) return {};
  return snackBar_->get_text();
}

}  // namespace mensalo
