/*
 * Builds the cards of a registration form, from the choice of institution to the acceptance of the
 * contract. The builders fill managed widgets from state_, and those for client, billing and bank
 * data also register a check per input with their form group, so that a step can be validated
 * without knowing its inputs. Choices go back into state_ or out through hooks_, and the contract
 * card reads the same state for its summary. Pointers to a few widgets are kept so that parts can
 * be refreshed in place; the refresh methods do nothing while these are null.
 */
#include "src/screens/registration/registration_cards.h"
#include "src/extensions/icon_glyphs.h"
#include "src/widgets/discard_widget.h"

#include <atk/atk.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <algorithm>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/date_format.h"
#include "src/extensions/iban_text_input_formatter.h"
#include "src/extensions/iban_validator.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/screens/registration/registration_legal_texts.h"
#include "src/services/util_service.h"
#include "src/widgets/card_button.h"
#include "src/widgets/date_form_field.h"
#include "src/widgets/form_text_field.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

using AL = AppLocalizations;

constexpr int kGap = 15;
constexpr std::size_t kIbanMaxLength = 34;

// Gives assistive technology a plain name for widgets whose visible content is an icon, or a label
// with markup such as the required mark.
void setAccessibleName(Gtk::Widget& widget, const std::string& text) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget.gobj())) {
    atk_object_set_name(accessible, text.c_str());
  }
}

Gtk::Box* column() {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kGap);
  box->property_margin() = kGap;
  return box;
}

CardButton* card(Gtk::Widget* content, const std::string& name) {
  auto* c = Gtk::make_managed<CardButton>(content);
  c->set_name(name);
  return c;
}

Gtk::Label* paragraph(const std::string& name) {
  auto* label = Gtk::make_managed<Gtk::Label>();
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // WRAP_WORD_CHAR breaks inside a word that is wider than the line, so a long word or number
  // cannot force the card wider.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_selectable(false);
  label->get_style_context()->add_class("text-bodyMedium");
  setWidgetCss(*label, "color:" + WidgetTheme::current().colorScheme.onSurface.toCss() + ";");
  return label;
}

// A check box whose label wraps: consents are long.
Gtk::CheckButton* consent(const std::string& name, const std::string& text, bool required,
                          bool active) {
  auto* check = Gtk::make_managed<Gtk::CheckButton>();
  check->set_name(name);
  auto* label = paragraph(name + "_label");
  // The text passes through requiredLabelMarkup because the label reads markup. The accessible
  // name below gets the plain text.
  label->set_markup(requiredLabelMarkup(text, required, requiredMarkColor()));
  check->add(*label);
  // The state is set before the caller connects to the toggled signal, so building the box does
  // not count as a choice by the user.
  check->set_active(active);
  setAccessibleName(*check, text);
  return check;
}

// Joins the parts that are not empty with single blanks: "", "A", "B" gives "A B", without a
// leading blank for the missing salutation. If all parts are empty the result is empty too.
std::string joined(std::initializer_list<const std::string*> parts) {
  std::string out;
  for (const std::string* part : parts) {
    if (part->empty()) continue;
    if (!out.empty()) out += ' ';
    out += *part;
  }
  return out;
}

// Needed for any text that goes into set_markup: an unescaped & or < in a name would make the
// markup invalid, and the label would not show it.
std::string escaped(const std::string& text) {
  return Glib::Markup::escape_text(text);
}

// The combo box draws its face with a button inside it (internal children included).
void styleInnerButtons(GtkWidget* widget, const std::string& css) {
  // The widget itself is tested first and then its children, so buttons are found at any depth.
  if (GTK_IS_BUTTON(widget)) setWidgetStylesheet(*Glib::wrap(widget), css);
  if (!GTK_IS_CONTAINER(widget)) return;
  // gtk_container_forall takes a plain C callback, which cannot capture, so the style sheet
  // travels through the data pointer. The call returns only after the last child, so the reference
  // stays valid. The const_cast only fits the parameter type; the text is read as const again.
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer data) {
        styleInnerButtons(child, *static_cast<const std::string*>(data));
      },
      const_cast<std::string*>(&css));
}

// Runs what is typed or pasted into the entry through the IBAN formatter, then the length limit.
void attachIbanFormatter(Gtk::Entry& entry) {
  // set_text below emits insert_text again, which would run this handler on its own output. The
  // flag lets that inner insertion pass unchanged. It is shared because the handler outlives this
  // function.
  auto busy = std::make_shared<bool>(false);
  entry.signal_insert_text().connect(
      [&entry, busy](const Glib::ustring& inserted, int* position) {
        if (*busy) return;
        const Glib::ustring before = entry.get_text();
        // Held within the text, since substr throws for a start beyond the end.
        const int at = std::clamp(*position, 0, static_cast<int>(before.size()));
        TextEditingValue typed;
        // The handler runs before the entry has changed, so the text as it would be after the
        // insertion is put together here.
        typed.text = before.substr(0, at) + inserted + before.substr(at);
        // Positions count characters, as ustring::size does: two characters inserted at 1 leave
        // the caret at 3.
        typed.selectionBase = typed.selectionExtent = at + inserted.size();
        TextEditingValue old{before, static_cast<std::size_t>(at), static_cast<std::size_t>(at)};
        TextEditingValue shown =
            limitLength(IbanTextInputFormatter::formatEditUpdate(old, typed), kIbanMaxLength);
        // Stops the entry's own insertion. Otherwise the typed characters would be added a second
        // time to the text set below.
        entry.signal_insert_text().emission_stop();
        *busy = true;
        entry.set_text(shown.text);
        *busy = false;
        *position = static_cast<int>(shown.selectionExtent);
        // Replacing the whole text loses the caret, so it is put where the formatter left it. The
        // position also goes back through the pointer, as the signal expects its handlers to
        // report where the inserted text ends.
        entry.set_position(*position);
      },
      false);
}

}  // namespace

RegistrationCards::RegistrationCards(RegistrationWizardState& state, Tenant tenant,
                                     std::shared_ptr<const AppLocalizations> l10n,
                                     std::string legalNotice, Hooks hooks)
    : state_(state),
      tenant_(tenant),
      l10n_(std::move(l10n)),
      legalNotice_(std::move(legalNotice)),
      hooks_(std::move(hooks)) {}

RegistrationCards::~RegistrationCards() = default;

// Three sources in order: the text that comes with the registration options, the localised title,
// and a fixed German word when there are no localisations.
std::string RegistrationCards::chipIdLabel(const RegistrationInformation& options,
                                           const AppLocalizations* l10n) {
  if (options.requestChipIdText) return *options.requestChipIdText;
  return l10n ? l10n->screen_registration_wizard_form_title_chip_id() : "Nummer";
}

// Takes the message as a pointer to a member function, so that the check for missing localisations
// sits in one place. Without them the text is empty, and the cards are still built.
std::string RegistrationCards::text(std::string (AppLocalizations::*message)() const) const {
  return l10n_ ? ((*l10n_).*message)() : std::string();
}

Gtk::Widget* RegistrationCards::cardTitle(const std::string& title) const {
  auto* label = Gtk::make_managed<Gtk::Label>(title);
  label->set_name("registration_card_title");
  label->set_xalign(0);
  label->set_line_wrap(true);
  setWidgetCss(*label, "font-weight:700;font-size:14px;color:" +
                           WidgetTheme::current().colorScheme.onSurface.toCss() + ";");
  return label;
}

Gtk::Widget* RegistrationCards::requiredFieldInfo() {
  auto* label = paragraph("registration_required_field_info");
  // Pango reads a bare size number in 1024ths of a point, so 10500 is about 10.25 points. The
  // localised parts are escaped one by one, and the tags around them stay markup.
  label->set_markup("<span weight=\"bold\" size=\"10500\">" +
                    escaped(text(&AL::screen_registration_wizard_form_title_required_field_info)) +
                    "</span>" +
                    escaped(text(&AL::screen_registration_wizard_form_info_required_field_info_1)) +
                    "<span foreground=\"" + requiredMarkColor() + "\">*</span>" +
                    escaped(text(&AL::screen_registration_wizard_form_info_required_field_info_2)));
  label->property_margin() = kGap;
  return card(label, "registration_required_field_info_card");
}

// ---- Institution ----------------------------------------------------------------------------

std::string RegistrationCards::groupLabel() const {
  return l10n_ ? l10n_->screen_registration_wizard_form_button_client_group(tenantName(tenant_))
               : std::string();
}

bool RegistrationCards::groupRequired() const {
  // The group can be left out in just one case: the tenant is orv and a remark has been entered.
  // For other tenants a remark does not count, and the group stays required.
  return !(tenant_ == Tenant::orv &&
           RegistrationLegalTexts::nonEmpty(state_.texts.clientGroupInfo));
}

Gtk::Widget* RegistrationCards::schoolInfoCard() {
  Gtk::Box* content = column();
  // The tiles have a box of their own, apart from the remark field. They can then be rebuilt at
  // each change of the remark without destroying the field that is being typed in.
  schoolTiles_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->pack_start(*schoolTiles_, false, false);
  buildSchoolTiles();
  // Cleared first, so that a tenant without a remark field does not keep the pointer to an earlier
  // one.
  remark_ = nullptr;
  if (tenant_ == Tenant::orv) {
    FormTextField::Options options;
    options.label = l10n_ ? l10n_->screen_registration_wizard_form_title_client_group_info()
                          : std::string("Bemerkung (optional)");
    // Its label says it is optional: the group tile carries the required mark (until a remark
    // stands in for the group), not the remark.
    options.hint = text(&AL::screen_registration_wizard_form_hint_client_group_info);
    options.minLines = 1;
    options.maxLines = 3;
    remark_ = Gtk::make_managed<FormTextField>("registration_client_group_info",
                                               state_.texts.clientGroupInfo, options);
    // The remark decides whether the group tile carries the required mark, so each change rebuilds
    // the tiles.
    remark_->onChanged([this]() { onRemarkChanged(); });
    content->pack_start(*remark_, false, false);
  }
  return card(content, "registration_school_info_card");
}

void RegistrationCards::onRemarkChanged() {
  buildSchoolTiles();
}

// For callers that have changed the school or the group in the state: the tiles are filled once
// when built and do not follow it by themselves.
void RegistrationCards::refreshSchoolInfo() {
  buildSchoolTiles();
}

void RegistrationCards::buildSchoolTiles() {
  if (schoolTiles_ == nullptr) return;
  discardChildren(*schoolTiles_);
  // The old tile has just been discarded with the other children, so its pointer must not survive
  // until the new one is set.
  groupTile_ = nullptr;
  const std::string listTitleClass = "list-tile-title";
  auto title = [&](const std::string& text, bool required) {
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_xalign(0);
    label->set_line_wrap(true);
    label->get_style_context()->add_class(listTitleClass);
    label->set_markup(requiredLabelMarkup(text, required, requiredMarkColor()));
    return label;
  };

  CardButtonListTileParams school;
  school.listTileKey = "registration_school_tile";
  school.icon = icons::kSchool;
  school.title = title(text(&AL::screen_registration_wizard_form_button_place), false);
  // Without a school the subtitle is empty, and the title alone asks for the choice.
  school.subtitleText = state_.selectedSchool ? state_.selectedSchool->name : std::string();
  school.onTap = hooks_.findSchool;
  CardButton* schoolTile = CardButton::listTile(std::move(school));
  schoolTile->set_name("registration_school_tile_card");
  // The name joins title and choice, so that the tile is read out as one item together with its
  // current value.
  setAccessibleName(*schoolTile, text(&AL::screen_registration_wizard_form_button_place) + " " +
                                     (state_.selectedSchool ? state_.selectedSchool->name : ""));
  schoolTiles_->pack_start(*schoolTile, false, false);

  CardButtonListTileParams group;
  group.listTileKey = "registration_group_tile";
  group.icon = icons::kGroup;
  std::string subtitle;
  // A chosen group drops the required mark and shows its name. If it is locked, the tile gets
  // neither a tap handler nor a chevron, so it shows the group without offering a change. With no
  // group chosen the lock is not looked at, and the tile can be tapped.
  if (state_.selectedClientGroup) {
    group.title = title(groupLabel(), false);
    subtitle = state_.selectedClientGroup->name.value_or("");
    if (!state_.clientGroupLocked) group.onTap = hooks_.findClientGroup;
    group.showTrailingChevron = !state_.clientGroupLocked;
  } else {
    group.title = title(groupLabel(), groupRequired());
    subtitle = text(&AL::screen_registration_wizard_form_button_sub_title_client_group);
    group.onTap = hooks_.findClientGroup;
  }
  group.subtitleText = subtitle;
  CardButton* groupTile = CardButton::listTile(std::move(group));
  groupTile->set_name("registration_group_tile_card");
  setAccessibleName(*groupTile, groupLabel() + " " + subtitle);
  schoolTiles_->pack_start(*groupTile, false, false);
  groupTile_ = groupTile;
  // New GTK widgets start hidden. The tiles are often rebuilt after the card is already on screen,
  // when nobody else would show them.
  schoolTiles_->show_all();
}

// ---- Client ---------------------------------------------------------------------------------

FormTextField* RegistrationCards::field(Gtk::Box& column, FormGroup& form, const std::string& name,
                                        std::string& value, const std::string& label, bool required,
                                        std::string (AppLocalizations::*emptyMessage)() const) {
  FormTextField::Options options;
  options.label = label;
  options.required = required;
  // The required mark and the check are separate: required goes into the options, while
  // emptyMessage brings the validator. Callers give both or neither. The message is copied into
  // the validator, which therefore does not depend on the localisations later.
  if (emptyMessage != nullptr) {
    std::string message = text(emptyMessage);
    options.validator = [message](const std::string& typed) -> std::optional<std::string> {
      // Blanks count: any character passes.
      if (typed.empty()) return message;
      return std::nullopt;
    };
  }
  auto* f = Gtk::make_managed<FormTextField>(name, value, options);
  // The form keeps a bare pointer to the field. This is why each card that registers fields clears
  // its form group before it is built again.
  form.add([f]() { return f->validate(); });
  column.pack_start(*f, false, false);
  return f;
}

std::string RegistrationCards::formatDate(const std::optional<date::year_month_day>& day) const {
  // A date that is not set gives an empty text, so the summary can be written before the form is
  // complete. The language is asked for at each call and falls back to German without the hook.
  if (!day) return {};
  return formatDateSkeleton(*day, "yMMMMd", hooks_.languageCode ? hooks_.languageCode() : "de");
}

Gtk::Widget* RegistrationCards::clientInfoCard() {
  // The checks of an earlier build point to fields of the old card, so they go before new ones are
  // added.
  state_.clientForm.clear();
  Gtk::Box* content = column();
  content->pack_start(*cardTitle(text(&AL::screen_registration_wizard_form_title_client)), false,
                      false);

  FormTextField::Options password;
  password.label = text(&AL::screen_registration_wizard_form_title_password);
  password.required = true;
  // The setting lives in the state, so a rebuilt card shows or hides the password as the user left
  // it.
  password.obscured = state_.obscurePassword;
  password.validateOnChange = true;
  std::string weak = text(&AL::screen_registration_wizard_form_error_message_password);
  // The service names what the password still lacks, and an empty answer means it is accepted. The
  // message carries that list in brackets after the general text, and since the field validates on
  // change, the list can shrink while the user types.
  password.validator = [weak](const std::string& typed) -> std::optional<std::string> {
    std::string missing = UtilService::missingPasswordEntities(nullptr, typed);
    if (missing.empty()) return std::nullopt;
    return weak + " (" + missing + ")";
  };
  auto* passwordField =
      Gtk::make_managed<FormTextField>("registration_password", state_.texts.password, password);
  auto* toggle = Gtk::make_managed<Gtk::Button>();
  toggle->set_name("registration_password_toggle");
  toggle->get_style_context()->add_class("text");
  auto* eye = Gtk::make_managed<ui::IconGlyph>(
      state_.obscurePassword ? icons::kVisibility : icons::kVisibilityOff, 22);
  eye->setColor(toRgba(WidgetTheme::current().colorScheme.onSurfaceVariant));
  toggle->add(*eye);
  setAccessibleName(*toggle, password.label);
  // The state is flipped first, and field and icon then follow it, so the three cannot disagree.
  // The icon shows what a click will do: the open eye while the password is hidden.
  toggle->signal_clicked().connect([this, passwordField, eye]() {
    state_.obscurePassword = !state_.obscurePassword;
    passwordField->setObscured(state_.obscurePassword);
    eye->setCodepoint(state_.obscurePassword ? icons::kVisibility : icons::kVisibilityOff);
  });
  passwordField->setTrailing(toggle);
  state_.clientForm.add([passwordField]() { return passwordField->validate(); });
  content->pack_start(*passwordField, false, false);

  const RegistrationInformation* options =
      state_.registrationInformation ? &*state_.registrationInformation : nullptr;
  // The number is asked for only if the options request it. Otherwise neither the field nor its
  // check exists, and its absence cannot block the step.
  if (options != nullptr && options->requestChipId) {
    field(*content, state_.clientForm, "registration_chip_id", state_.texts.chipId,
          chipIdLabel(*options, l10n_.get()), true,
          &AL::screen_registration_wizard_form_error_message_chip_id);
  }
  field(*content, state_.clientForm, "registration_client_salutation",
        state_.texts.clientSalutation,
        text(&AL::screen_registration_wizard_form_title_client_salutation), false, nullptr);
  field(*content, state_.clientForm, "registration_client_name", state_.texts.clientName,
        text(&AL::screen_registration_wizard_form_title_client_name), true,
        &AL::screen_registration_wizard_form_error_message_client_name);
  field(*content, state_.clientForm, "registration_client_surname", state_.texts.clientSurname,
        text(&AL::screen_registration_wizard_form_title_client_surname), true,
        &AL::screen_registration_wizard_form_error_message_client_surname);

  // Builds a required date field. Without bounds, as for the date of birth, the first and last
  // dates are passed on unset. The message comes by value because the validator keeps a copy
  // beyond this call.
  auto dateField = [&](const std::string& name, const std::string& label,
                       std::optional<date::year_month_day>& target, std::string message,
                       std::optional<date::year_month_day> first,
                       std::optional<date::year_month_day> last) {
    DateFormField::Options o;
    o.initialDate = target;
    o.label = label;
    o.required = true;
    o.firstDate = first;
    o.lastDate = last;
    o.languageCode = hooks_.languageCode;
    o.validator =
        [message](const std::optional<date::year_month_day>& day) -> std::optional<std::string> {
      if (!day) return message;
      return std::nullopt;
    };
    // target is a reference to a member of the state, not to a local, so the handler can still
    // write to it after this lambda has returned. The state has to outlive the field.
    o.onDateSelected = [&target](const date::year_month_day& day) { target = day; };
    auto* f = Gtk::make_managed<DateFormField>(name, o);
    state_.clientForm.add([f]() { return f->validate(); });
    content->pack_start(*f, false, false);
  };
  dateField("registration_date_of_birth",
            text(&AL::screen_registration_wizard_form_title_date_of_birth), state_.dateOfBirth,
            text(&AL::screen_registration_wizard_form_error_message_date_of_birth), std::nullopt,
            std::nullopt);
  const date::year_month_day today = DateFormField::today();
  // The start can lie between today and 1 January two years on: on any day of 2030 the last date
  // is 1 January 2032. The span therefore shrinks from two years in January to about one year in
  // late December.
  dateField("registration_start_food_distribution",
            text(&AL::screen_registration_wizard_form_title_start_food_distribution),
            state_.startFoodDistribution,
            text(&AL::screen_registration_wizard_form_error_message_start_food_distribution), today,
            date::year_month_day{today.year() + date::years{2}, date::January, date::day{1}});
  return card(content, "registration_client_card");
}

// ---- Billing --------------------------------------------------------------------------------

Gtk::Widget* RegistrationCards::invoiceCard() {
  // As for the client card, the checks of an earlier build would point to fields that are gone.
  state_.invoiceForm.clear();
  Gtk::Box* content = column();
  // German has its own title here; other languages, and a card without localisations, take the
  // second branch.
  const bool german = l10n_ && l10n_->localeCode == "de";
  content->pack_start(*cardTitle(german ? text(&AL::screen_registration_wizard_step_title_3)
                                        : text(&AL::screen_customer_data_sub_title_invoice_data)),
                      false, false);
  FormGroup& form = state_.invoiceForm;
  RegistrationTexts& t = state_.texts;
  field(*content, form, "registration_invoice_salutation", t.invoiceSalutation,
        text(&AL::screen_registration_wizard_form_title_client_salutation), false, nullptr);
  field(*content, form, "registration_invoice_name", t.invoiceName,
        text(&AL::screen_registration_wizard_form_title_client_name), true,
        &AL::screen_registration_wizard_form_error_message_accounting_name);
  field(*content, form, "registration_invoice_surname", t.invoiceSurname,
        text(&AL::screen_registration_wizard_form_title_client_surname), true,
        &AL::screen_registration_wizard_form_error_message_accounting_surname);
  // The phone purpose only suggests a suitable on-screen keyboard; it does not restrict what can
  // be typed. The same goes for the mail field below.
  field(*content, form, "registration_invoice_mobile", t.invoiceMobile,
        text(&AL::screen_registration_wizard_form_title_accounting_mobile), false, nullptr)
      ->entry()
      ->set_input_purpose(Gtk::INPUT_PURPOSE_PHONE);
  field(*content, form, "registration_invoice_phone", t.invoicePhone,
        text(&AL::screen_registration_wizard_form_title_accounting_phone), false, nullptr)
      ->entry()
      ->set_input_purpose(Gtk::INPUT_PURPOSE_PHONE);

  FormTextField::Options mail;
  mail.label = text(&AL::screen_registration_wizard_form_title_accounting_mail);
  mail.required = true;
  std::string mailMessage =
      text(&AL::screen_registration_wizard_form_error_message_accounting_mail);
  // The check asks only for an @ somewhere in the text. An empty address fails it as well, so no
  // separate test for that is needed.
  mail.validator = [mailMessage](const std::string& typed) -> std::optional<std::string> {
    if (typed.find('@') == std::string::npos) return mailMessage;
    return std::nullopt;
  };
  auto* mailField =
      Gtk::make_managed<FormTextField>("registration_invoice_mail", t.invoiceEmail, mail);
  mailField->entry()->set_input_purpose(Gtk::INPUT_PURPOSE_EMAIL);
  form.add([mailField]() { return mailField->validate(); });
  content->pack_start(*mailField, false, false);

  field(*content, form, "registration_invoice_street", t.invoiceStreet,
        text(&AL::screen_registration_wizard_form_title_accounting_street), true,
        &AL::screen_registration_wizard_form_error_message_accounting_street);
  field(*content, form, "registration_invoice_number", t.invoiceNumber,
        text(&AL::screen_registration_wizard_form_title_accounting_number), true,
        &AL::screen_registration_wizard_form_error_message_accounting_number);
  field(*content, form, "registration_invoice_zip", t.invoiceZip,
        text(&AL::screen_registration_wizard_form_title_accounting_zip), true,
        &AL::screen_registration_wizard_form_error_message_accounting_zip);
  field(*content, form, "registration_invoice_place", t.invoicePlace,
        text(&AL::screen_registration_wizard_form_title_accounting_place), true,
        &AL::screen_registration_wizard_form_error_message_accounting_place);

  const RegistrationInformation* options =
      state_.registrationInformation ? &*state_.registrationInformation : nullptr;
  // Without offered limits there is neither a box nor a check, so the step does not wait for a
  // choice that cannot be made.
  if (options != nullptr && !options->cashControlLimits.empty()) {
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    box->set_name("registration_shop_limit_field");
    const std::string label =
        text(&AL::screen_registration_wizard_form_title_accounting_shop_limit);
    auto* caption = Gtk::make_managed<Gtk::Label>();
    caption->set_name("registration_shop_limit_label");
    caption->set_xalign(0);
    caption->get_style_context()->add_class("text-bodySmall");
    caption->set_markup(requiredLabelMarkup(label, true, requiredMarkColor()));
    box->pack_start(*caption, false, false);
    auto* combo = Gtk::make_managed<Gtk::ComboBoxText>();
    combo->set_name("registration_shop_limit");
    // An outlined field like the text fields, not a filled button.
    const ColorScheme& scheme = WidgetTheme::current().colorScheme;
    const std::string fieldCss =
        "button {background-color:transparent;background-image:none;color:" +
        scheme.onSurface.toCss() + ";border:1px solid " + scheme.outline.toCss() +
        ";border-radius:4px;padding:12px 16px;box-shadow:none;font-weight:400;}"
        " button:hover {background-color:" +
        scheme.onSurface.withAlpha(10).toCss() + ";}";
    styleInnerButtons(GTK_WIDGET(combo->gobj()), fieldCss);
    setAccessibleName(*combo, label);
    int chosen = -1;
    // Rows are added in the order of the limits, so row i stands for limit i. If an amount occurs
    // twice, the first row wins: with 5, 10, 10 and a stored 10, row 1 is chosen. With no match
    // chosen stays -1, which leaves the combo box without a selection.
    for (std::size_t i = 0; i < options->cashControlLimits.size(); ++i) {
      combo->append(options->cashControlLimits[i].label);
      if (state_.registration.cashControlLimit == options->cashControlLimits[i].amount &&
          chosen < 0) {
        chosen = static_cast<int>(i);
      }
    }
    // Only the limit that is sent is shown as chosen: none until one is picked, unless the
    // record already holds one of the offered amounts.
    combo->set_active(chosen);
    // A copy of the amounts in row order, so that the handler below needs no pointer into the
    // options after the card is built.
    std::vector<double> amounts;
    for (const auto& limit : options->cashControlLimits)
      amounts.push_back(limit.amount);
    box->pack_start(*combo, false, false);
    auto* error = Gtk::make_managed<Gtk::Label>(
        text(&AL::screen_registration_wizard_form_error_message_accounting_shop_limit));
    error->set_name("registration_shop_limit_error");
    error->set_xalign(0);
    error->get_style_context()->add_class("text-bodySmall");
    setWidgetCss(*error, "color:" + WidgetTheme::current().colorScheme.error.toCss() + ";");
    box->pack_start(*error, false, false);
    box->show_all();
    // From here on a show_all on the card or the page passes the message by. It becomes visible
    // only when the check below finds no choice.
    error->set_no_show_all(true);
    error->hide();
    // Connected after set_active, so preselecting a row does not write to the record. The signal
    // also comes when the selection is cleared; row -1 is then ignored and the stored limit stays.
    combo->signal_changed().connect([this, combo, amounts, error]() {
      int row = combo->get_active_row_number();
      if (row >= 0 && static_cast<std::size_t>(row) < amounts.size()) {
        state_.registration.cashControlLimit = amounts[row];
        // A limit is chosen: the message that asked for one goes.
        error->hide();
        combo->get_style_context()->remove_class("error");
      }
    });
    // The check also updates the display: it shows or hides the message and sets or removes the
    // error class before it returns the result. Validating again after a choice therefore cleans
    // up after a failed attempt.
    form.add([combo, error]() {
      bool chosenNow = combo->get_active_row_number() >= 0;
      error->set_visible(!chosenNow);
      // Marked as the text fields are, so that a failed step can take the focus to it.
      if (chosenNow) {
        combo->get_style_context()->remove_class("error");
      } else {
        combo->get_style_context()->add_class("error");
      }
      return chosenNow;
    });
    content->pack_start(*box, false, false);
  }
  return card(content, "registration_invoice_card");
}

// ---- Bank -----------------------------------------------------------------------------------

Gtk::Widget* RegistrationCards::bankCard() {
  // The checks registered by an earlier bank card point to its fields and must not be run any
  // more.
  state_.bankForm.clear();
  Gtk::Box* content = column();
  content->pack_start(*cardTitle(text(&AL::screen_customer_data_sub_title_bank_data)), false,
                      false);
  const RegistrationInformation* options =
      state_.registrationInformation ? &*state_.registrationInformation : nullptr;
  // The mandate may not have been answered yet; that counts as not accepted when the box is first
  // shown.
  auto* mandate =
      consent("registration_accept_mandate", RegistrationLegalTexts::mandate(l10n_.get(), options),
              true, state_.registration.acceptMandate.value_or(false));
  // The state is written before the fields are updated, because updateBankFields reads it there
  // and not from the check box.
  mandate->signal_toggled().connect([this, mandate]() {
    state_.registration.acceptMandate = mandate->get_active();
    updateBankFields();
  });
  content->pack_start(*mandate, false, false);
  mandate_ = mandate;

  // All inputs that depend on the mandate share this box, so one call shows or hides them
  // together. Hiding removes neither their checks from bankForm nor their texts from the state.
  bankFields_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kGap);
  bankFields_->set_name("registration_bank_fields");
  FormGroup& form = state_.bankForm;
  RegistrationTexts& t = state_.texts;
  field(*bankFields_, form, "registration_bank_owner_name", t.bankOwnerName,
        text(&AL::screen_registration_wizard_form_title_bank_name), true,
        &AL::screen_registration_wizard_form_error_message_bank_name);
  field(*bankFields_, form, "registration_bank_owner_surname", t.bankOwnerSurname,
        text(&AL::screen_registration_wizard_form_title_bank_surname), true,
        &AL::screen_registration_wizard_form_error_message_bank_surname);
  field(*bankFields_, form, "registration_bank_name", t.bankName,
        text(&AL::screen_registration_wizard_form_title_bank_institute_name), true,
        &AL::screen_registration_wizard_form_error_message_bank_institute_name);
  field(*bankFields_, form, "registration_bank_bic", t.bankBic,
        text(&AL::screen_registration_wizard_form_title_bank_bic), false, nullptr);

  FormTextField::Options iban;
  iban.label = text(&AL::screen_registration_wizard_form_title_bank_iban);
  iban.required = true;
  std::string ibanMessage = text(&AL::screen_registration_wizard_form_error_message_bank_iban);
  // An empty text goes through the same validator as a mistyped one, so there is one message for
  // both.
  iban.validator = [ibanMessage](const std::string& typed) -> std::optional<std::string> {
    if (!IbanValidator::isValid(typed)) return ibanMessage;
    return std::nullopt;
  };
  auto* ibanField = Gtk::make_managed<FormTextField>("registration_bank_iban", t.bankIban, iban);
  Gtk::Entry* entry = ibanField->entry();
  // These are hints for input methods. They do not change the text themselves; the formatter
  // attached next works on what arrives.
  entry->set_input_hints(Gtk::INPUT_HINT_UPPERCASE_CHARS | Gtk::INPUT_HINT_NO_SPELLCHECK |
                         Gtk::INPUT_HINT_NO_EMOJI);
  attachIbanFormatter(*entry);
  form.add([ibanField]() { return ibanField->validate(); });
  bankFields_->pack_start(*ibanField, false, false);

  auto* info = paragraph("registration_bank_info");
  info->set_text(text(&AL::screen_registration_wizard_form_accounting_info));
  bankFields_->pack_start(*info, false, false);
  content->pack_start(*bankFields_, false, false);
  // The order matters here. The fields must be shown once while show_all still reaches them. After
  // set_no_show_all, a later show_all of the page skips this box and everything in it, and only
  // updateBankFields decides whether it is visible.
  content->show_all();
  bankFields_->set_no_show_all(true);
  updateBankFields();
  return card(content, "registration_bank_card");
}

void RegistrationCards::updateBankFields() {
  // The mandate can be unset, false or true, and only true shows the fields. The null check allows
  // a call before the bank card has been built.
  if (bankFields_ != nullptr) bankFields_->set_visible(state_.registration.acceptMandate == true);
}

// ---- Documents and contract ------------------------------------------------------------------

Gtk::Widget* RegistrationCards::filesCard() {
  const RegistrationInformation* options =
      state_.registrationInformation ? &*state_.registrationInformation : nullptr;
  // Returns null when there is nothing to download, so the caller has to test the result before
  // adding it to a page.
  if (options == nullptr || options->files.empty()) return nullptr;
  Gtk::Box* content = column();
  content->pack_start(*cardTitle(text(&AL::screen_registration_wizard_form_files)), false, false);
  for (const std::string& file : options->files) {
    CardButtonListTileParams tile;
    tile.listTileKey = "registration_file_tile";
    tile.icon = icons::kDescription;
    tile.titleText = file;
    auto* download = Gtk::make_managed<ui::IconGlyph>(icons::kDownload, 24);
    download->setColor(toRgba(WidgetTheme::current().colorScheme.primary));
    tile.trailing = download;
    // The file name is captured by value, since the loop variable refers into the options, which
    // may change while the card is shown.
    tile.onTap = [this, file]() {
      if (hooks_.downloadFile) hooks_.downloadFile(file);
    };
    CardButton* c = CardButton::listTile(std::move(tile));
    c->set_name("registration_file_" + file);
    setAccessibleName(*c, file);
    content->pack_start(*c, false, false);
  }
  return card(content, "registration_files_card");
}

// Writes the whole summary anew from the state. Without localisations it is empty, as nearly all
// lines come from there.
std::string RegistrationCards::summaryMarkup() const {
  if (!l10n_) return {};
  const RegistrationTexts& t = state_.texts;
  const ClientGroup* group = state_.clientGroup();
  // The name of the group comes first; a missing group, or one without a name, is replaced by the
  // remark.
  std::string groupName = group && group->name ? *group->name : state_.texts.clientGroupInfo;
  std::string markup;
  // Both helpers escape what they are given, so typed text cannot act as markup. Only the
  // underline tags are added unescaped.
  auto line = [&](const std::string& text) { markup += escaped(text); };
  auto underlined = [&](const std::string& text) { markup += "<u>" + escaped(text) + "</u>"; };
  line(l10n_->screen_registration_wizard_summary_place_client_group(
      state_.selectedSchool ? state_.selectedSchool->name : std::string(), groupName));
  // Lines put together here get their line break explicitly, while localised messages are appended
  // as they come. If all parts are empty, the break alone remains and leaves a blank line.
  line(joined({&t.clientSalutation, &t.clientName, &t.clientSurname}) + "\n");
  line(l10n_->screen_registration_wizard_summary_date_of_birth(formatDate(state_.dateOfBirth)));
  line(l10n_->screen_registration_wizard_summary_start_food_distribution(
      formatDate(state_.startFoodDistribution)));
  underlined(l10n_->screen_registration_wizard_summary_sub_title_accounting_to());
  line(joined({&t.invoiceSalutation, &t.invoiceName, &t.invoiceSurname}) + "\n");
  line(joined({&t.invoiceStreet, &t.invoiceNumber}) + "\n");
  line(joined({&t.invoiceZip, &t.invoicePlace}) + "\n");
  // Phone and mobile are optional in the billing card, so their lines are left out when empty. The
  // mail address is required there and is written without a test.
  if (!t.invoicePhone.empty())
    line(l10n_->screen_registration_wizard_summary_phone(t.invoicePhone));
  if (!t.invoiceMobile.empty()) {
    line(l10n_->screen_registration_wizard_summary_mobile(t.invoiceMobile));
  }
  line(l10n_->screen_registration_wizard_summary_mail(t.invoiceEmail));
  // The bank fields keep their text after the mandate is withdrawn, so the state is asked whether
  // the data is needed instead of testing the texts.
  if (state_.needsBankData()) {
    underlined(l10n_->screen_registration_wizard_summary_sepa_mandate());
    line(joined({&t.bankOwnerName, &t.bankOwnerSurname}) + "\n");
    line(t.bankName + "\n");
    line(t.bankIban + "\n");
  }
  return markup;
}

void RegistrationCards::refreshContractSummary() {
  // The label holds a finished text and does not follow the state. This has to be called after
  // changes in earlier steps, or the summary shows the old data.
  if (summary_ != nullptr) summary_->set_markup(summaryMarkup());
}

std::string RegistrationCards::contractSummaryText() const {
  // The label's text without the markup, as the user reads it; empty before the contract card has
  // been built.
  return summary_ != nullptr ? std::string(summary_->get_text()) : std::string();
}

Gtk::Widget* RegistrationCards::contractCard() {
  Gtk::Box* content = column();
  content->pack_start(*cardTitle(text(&AL::screen_registration_wizard_summary_title)), false,
                      false);
  // The pointer is set before the refresh, which would otherwise find null or the label of an
  // earlier card.
  summary_ = paragraph("registration_contract_summary");
  refreshContractSummary();
  content->pack_start(*summary_, false, false);
  if (!legalNotice_.empty()) {
    auto* notice = paragraph("registration_legal_notice");
    // set_text takes the notice literally, so it needs no escaping, unlike the markup below.
    notice->set_text(legalNotice_);
    content->pack_start(*notice, false, false);
  }
  const RegistrationInformation* options =
      state_.registrationInformation ? &*state_.registrationInformation : nullptr;
  // The notice appears only if the legal texts supply one. Its three parts are escaped separately,
  // so that the bold tags around the creditor's identifier remain markup.
  if (auto pre = RegistrationLegalTexts::preNotification(l10n_.get(), options)) {
    auto* notice = paragraph("registration_pre_notification");
    notice->set_markup(escaped(pre->prefix) + "<b>" + escaped(pre->creditorId) + "</b>" +
                       escaped(pre->suffix));
    content->pack_start(*notice, false, false);
  }
  auto* accept = consent("registration_accept_contract",
                         RegistrationLegalTexts::contract(l10n_.get(), options), false,
                         state_.registration.acceptContract.value_or(false));
  accept->signal_toggled().connect([this, accept]() {
    // The answer is stored before the hook runs, so that the hook already finds the new value in
    // the state.
    state_.registration.acceptContract = accept->get_active();
    if (hooks_.contractChanged) hooks_.contractChanged();
  });
  content->pack_start(*accept, false, false);
  return card(content, "registration_contract_card");
}

}  // namespace mensalo
