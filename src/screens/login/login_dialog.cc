/*
 * Keeps the dialog's whole state in members (current step, typed texts, busy flag, failure texts)
 * and builds a fresh frame from it whenever something changes. A button or the submit action
 * changes that state through setStep() or starts a coroutine, and rebuild() then swaps the frame,
 * so the build methods read state and hold none of their own. The login path ends by closing the
 * dialog with editedUser_ as its answer. The recovery path checks the typed value, sends one mail
 * request with busy_ set and moves on to the done step or shows an error. Coroutines can outlive
 * the dialog, so after a wait they test a shared alive flag before touching members.
 */
#include "src/screens/login/login_dialog.h"
#include "src/widgets/circular_progress_indicator.h"

#include <glib-object.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/map_reader.h"
#include "src/models/settings.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/login/login_context_handle.h"
#include "src/screens/login/login_dialog_parts.h"
#include "src/services/authentication_service.h"
#include "src/services/error_text.h"
#include "src/services/util_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/default_dialog.h"
#include "src/widgets/dialog_host.h"
#include "src/widgets/toolkit_texts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr char32_t kIconLogin = icons::kCheck;
constexpr char32_t kIconCancel = icons::kCancel;
constexpr char32_t kIconBack = icons::kArrowBack;
constexpr char32_t kIconRequestMail = icons::kMail;
constexpr char32_t kIconPasswordOption = icons::kPassword;
constexpr char32_t kIconCustomerNumberOption = icons::kBadge;
constexpr char32_t kIconPasswordHidden = icons::kVisibilityOff;
constexpr char32_t kIconPasswordShown = icons::kVisibility;
// Applies only when Enter in the password field submits; the submit button skips this wait.
constexpr std::int64_t kKeyboardSubmitDelayMs = 32;

}  // namespace

// The two catalogue-dependent and step-dependent parts come last: rebuild() reads the texts, the
// draft and step_, so these must be set before it builds the first frame.
LoginDialog::LoginDialog(std::shared_ptr<User> user, bool openCustomerDataRecovery,
                         LoginDialogServices services,
                         std::shared_ptr<const AppLocalizations> catalogue,
                         std::optional<LoginDialogDraft> draft)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      user_(std::move(user)),
      services_(std::move(services)),
      catalogue_(std::move(catalogue)) {
  set_name("login_dialog");
  // A known customer number is put into the recovery form at once, since the dialog can open
  // straight in the recovery without passing through openRecoveryFlow().
  if (user_ && user_->username) recoveryCustomerNumberText_ = trimmed(*user_->username);
  // The answer is a separate profile object that starts with the remember-me choice alone. The
  // stored profile in user_ is only read here, so closing the dialog without signing in leaves it
  // as it was.
  editedUser_ = std::make_shared<User>(
      UserArgs{.rememberMe = user_ ? user_->rememberMe.value_or(false) : false});
  // Back after a failed sign-in: what was typed is here again, with the failure.
  if (draft) {
    // With a stored profile there is no customer number field, and submitLoginForm() takes the
    // number from that profile, so the draft's number is needed only for a new one.
    if (!user_) usernameText_ = draft->customerNumber;
    passwordText_ = draft->password;
    editedUser_->rememberMe = draft->rememberMe;
    signInError_ = draft->error;
  }
  step_ = openCustomerDataRecovery ? LoginDialogStep::recoveryChoice : LoginDialogStep::login;
  // Colours are read from the theme while widgets are built, so a theme change needs new widgets.
  // Typed text survives this because the fields write into the dialog's members.
  themeConnection_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  rebuild();
  show();
}

// Coroutines hold their own reference to the flag, so they can still read it after the dialog is
// gone and stop there.
LoginDialog::~LoginDialog() {
  *alive_ = false;
  // The theme signal is not owned by the dialog and its handler captures this; left connected, the
  // next theme change would call into a destroyed dialog.
  themeConnection_.disconnect();
}

// Takes a pointer to a catalogue method so that callers can pick a message by condition before it
// is looked up. Without a catalogue the result is an empty string, and the dialog is still built,
// with blank labels.
std::string LoginDialog::text(std::string (AppLocalizations::*message)() const) const {
  return catalogue_ ? ((*catalogue_).*message)() : std::string();
}

// Replaces the frame with one built from the current state. Change the members first and call this
// last; a change made afterwards stays unseen until the next rebuild.
void LoginDialog::rebuild() {
  // Both pointers lead into the old frame. They are cleared before building because only the login
  // form sets them again; in the other steps they would be left pointing at destroyed widgets.
  passwordEntry_ = nullptr;
  passwordToggleIcon_ = nullptr;
  std::unique_ptr<DefaultDialog> next = buildFrame();
  pack_start(*next, true, true);
  next->show();
  if (frame_) {
    // Hidden first, so that the keyboard focus it gives up lands in the new frame and never in
    // the one that is going.
    frame_->hide();
    remove(*frame_);
    // The old frame may be the one whose button started this rebuild: it goes once that is over.
    std::shared_ptr<DefaultDialog> old(frame_.release());
    // The posted task carries the last reference, so the old frame is destroyed when the scheduler
    // drops that task, after the running click handler has returned. The reference is shared
    // because the closure has to be copyable to fit a std::function-like holder.
    Scheduler::current().post([old]() {});
  }
  frame_ = std::move(next);
}

// Translates step_ into the title, body and buttons of one frame. The submit button appears only
// in the steps for which onSubmit() has work to do.
std::unique_ptr<DefaultDialog> LoginDialog::buildFrame() {
  using AL = AppLocalizations;
  DefaultDialogParams params;
  params.maxWidth = 520;
  params.onSubmit = [this](Gtk::Widget&, bool valid) { onSubmit(valid); };
  // Taken once at build time; a change of busy_ reaches the buttons through the next rebuild.
  const bool idle = !busy_;
  switch (step_) {
    case LoginDialogStep::login:
      params.title = text(user_ ? &AL::screen_login_dialog_title_enter_password
                                : &AL::screen_login_dialog_title_new_user);
      // The login form needs the dialog itself to register its field checks, so the builder's
      // widget is cast back. This relies on the builder being called with the DefaultDialog it
      // belongs to.
      params.childrenBuilder = [this](Gtk::Widget& d) {
        return buildLoginForm(static_cast<DefaultDialog&>(d));
      };
      params.showSubmit = true;
      params.submitLabel = text(&AL::screen_login_dialog_button_login);
      params.submitIcon = kIconLogin;
      // Closes without passing a profile, unlike submitLoginForm(), which hands over editedUser_.
      params.actions.push_back(makeLoginDialogButton(
          "login_dialog_cancel", kIconCancel, text(&AL::screen_login_dialog_button_cancel),
          LoginDialogButtonStyle::raised, true, [this]() { UtilService::closeDialog(*this); }));
      break;
    case LoginDialogStep::recoveryChoice:
      params.title = text(&AL::screen_access_recovery_title);
      params.childrenBuilder = [this](Gtk::Widget&) { return buildRecoveryChoice(); };
      params.actions.push_back(makeLoginDialogButton(
          "login_dialog_back", kIconBack, text(&AL::screen_access_recovery_back_to_login),
          LoginDialogButtonStyle::text, false, [this]() { setStep(LoginDialogStep::login); }));
      break;
    case LoginDialogStep::recoveryPassword:
    case LoginDialogStep::recoveryCustomerNumber: {
      const bool password = step_ == LoginDialogStep::recoveryPassword;
      params.title = text(password ? &AL::screen_access_recovery_choice_password_title
                                   : &AL::screen_access_recovery_choice_customer_number_title);
      params.childrenBuilder = [this, password](Gtk::Widget&) {
        return buildRecoveryRequest(password);
      };
      params.showSubmit = true;
      params.submitLabel = text(&AL::screen_access_recovery_button_request_mail);
      params.submitIcon = kIconRequestMail;
      Gtk::Button* back = makeLoginDialogButton(
          "login_dialog_back", kIconBack, text(&AL::screen_access_recovery_back_to_choice),
          LoginDialogButtonStyle::text, false,
          [this]() { setStep(LoginDialogStep::recoveryChoice); });
      // Leaving is blocked while a mail request runs, so that its outcome arrives at the step that
      // asked for it.
      back->set_sensitive(idle);
      params.actions.push_back(back);
      break;
    }
    case LoginDialogStep::recoveryDone:
      params.title = text(&AL::screen_access_recovery_title);
      params.children.push_back(makeLoginDialogText("login_dialog_done_text",
                                                    text(&AL::screen_access_recovery_done_subtitle),
                                                    "text-bodyMedium"));
      for (auto [name, label, style, upper, target] :
           {std::tuple{"login_dialog_done_other_option",
                       &AL::screen_access_recovery_done_other_option, LoginDialogButtonStyle::text,
                       false, LoginDialogStep::recoveryChoice},
            std::tuple{"login_dialog_done_back_to_login",
                       &AL::screen_access_recovery_done_back_to_login,
                       LoginDialogButtonStyle::filled, true, LoginDialogStep::login}}) {
        Gtk::Button* button = makeLoginDialogButton(name, std::nullopt, text(label), style, upper,
                                                    [this, target]() { setStep(target); });
        // The step is first built while busy_ is still set, because requestRecoveryMail() enters
        // it before clearing the flag. Its closing rebuild makes these buttons usable.
        button->set_sensitive(idle);
        params.actions.push_back(button);
      }
      break;
  }
  return std::make_unique<DefaultDialog>(std::move(params));
}

// Builds the fields around members that outlive the frame, then wires focus, validation and
// submit. The customer number field exists only for a new profile, so username stays null for a
// stored one and later uses must test it.
std::vector<Gtk::Widget*> LoginDialog::buildLoginForm(DefaultDialog& dialog) {
  using AL = AppLocalizations;
  std::vector<Gtk::Widget*> items;
  LoginDialogField* username = nullptr;
  if (!user_) {
    username = Gtk::make_managed<LoginDialogField>(
        "login_dialog_username", text(&AL::screen_login_dialog_input_label_username), usernameText_,
        [this](const std::string& t) { return checkUsername(t); });
    // Registered checks are what dialog.form().validate() runs; a field left out here would be
    // submitted unchecked.
    dialog.form().addField([username]() { return username->validate(); });
    items.push_back(username);
  }
  auto* password = Gtk::make_managed<LoginDialogField>(
      "login_dialog_password", text(&AL::screen_login_dialog_input_label_password), passwordText_,
      [this](const std::string& t) { return checkPassword(t); });
  dialog.form().addField([password]() { return password->validate(); });
  // Has to be set before setObscurePassword() is called below, which otherwise would change the
  // remembered flag but not the entry.
  passwordEntry_ = &password->entry();
  passwordEntry_->set_input_purpose(Gtk::INPUT_PURPOSE_PASSWORD);
  // Pressed while the password is shown; it says that it shows the field's password.
  auto* toggle = Gtk::make_managed<Gtk::ToggleButton>();
  toggle->set_name("login_dialog_password_toggle");
  toggle->get_style_context()->add_class("icon");
  passwordToggleIcon_ = Gtk::make_managed<ui::IconGlyph>(kIconPasswordHidden, 22);
  toggle->add(*passwordToggleIcon_);
  toggle->set_active(!obscurePassword_);
  // Connected after set_active(), so restoring the button's state does not count as a click. The
  // button is active when the password is visible, hence the negation.
  toggle->signal_toggled().connect([this, toggle]() { setObscurePassword(!toggle->get_active()); });
  a11y::setName(*toggle, toolkitTexts(catalogue_ ? catalogue_->localeCode : std::string("de"))
                             .showing(text(&AL::screen_login_dialog_input_label_password)));
  password->setTrailing(toggle);
  // A new entry and icon know nothing of the earlier choice; this applies the kept flag to both,
  // so a rebuild does not change whether the password is readable.
  setObscurePassword(obscurePassword_);
  if (username != nullptr) {
    // Enter in the first field moves on to the password instead of submitting a half-filled form.
    username->entry().signal_activate().connect([password]() { password->entry().grab_focus(); });
  }
  // Enter takes the same route as the submit button but runs the form's checks itself, as no
  // validity result is handed to this handler. The captured dialog contains the entry, so the
  // reference holds for as long as the entry can emit.
  passwordEntry_->signal_activate().connect(
      [this, &dialog]() { unawaited(submitLoginForm(dialog.form().validate(), true)); });
  items.push_back(password);
  // The failure is kept in a member, so a rebuild in this step, such as one after a theme change,
  // shows it again. It goes when setStep() clears it.
  if (!signInError_.empty()) {
    // Back after a failed sign-in: the failure stands at the password, where the next try starts.
    password->showMessage(signInError_);
    // The entry is not on screen while the form is being built, so the focus is taken when it is
    // first mapped. The handler disconnects itself there, so that a later map does not pull the
    // focus back.
    auto once = std::make_shared<sigc::connection>();
    *once = passwordEntry_->signal_map().connect([entry = passwordEntry_, once]() {
      once->disconnect();
      entry->grab_focus();
    });
  }

  auto* rememberRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  rememberRow->property_margin_top() = 15;
  rememberRow->property_margin_bottom() = 6;
  auto* rememberLabel =
      makeLoginDialogText("login_dialog_remember_me_label",
                          text(&AL::screen_login_dialog_input_label_remember_me), "text-bodyLarge");
  rememberRow->pack_start(*rememberLabel, true, true);
  auto* rememberSwitch = Gtk::make_managed<Gtk::Switch>();
  rememberSwitch->set_name("login_dialog_remember_me");
  rememberSwitch->set_valign(Gtk::ALIGN_CENTER);
  rememberSwitch->set_active(editedUser_->rememberMe.value_or(false));
  a11y::labelControl(*rememberLabel, *rememberSwitch);
  // Written straight into the answer profile, so the choice survives rebuilds and needs no
  // collecting at submit.
  rememberSwitch->property_active().signal_changed().connect(
      [this, rememberSwitch]() { editedUser_->rememberMe = rememberSwitch->get_active(); });
  rememberRow->pack_start(*rememberSwitch, false, false);
  items.push_back(rememberRow);

  Gtk::Button* recovery = makeLoginDialogButton(
      "login_dialog_recovery_link", std::nullopt, text(&AL::screen_access_recovery_title),
      LoginDialogButtonStyle::text, false, [this]() { openRecoveryFlow(); });
  recovery->set_halign(Gtk::ALIGN_START);
  items.push_back(recovery);
  // Shows the nested children too. The fields' error lines are excluded from show_all() and keep
  // the visibility they were given.
  for (Gtk::Widget* item : items)
    item->show_all();
  return items;
}

std::vector<Gtk::Widget*> LoginDialog::buildRecoveryChoice() {
  using AL = AppLocalizations;
  std::vector<Gtk::Widget*> items;
  items.push_back(makeLoginDialogText("login_dialog_recovery_subtitle",
                                      text(&AL::screen_access_recovery_choice_subtitle),
                                      "text-bodyMedium"));
  for (auto [key, icon, title, target] :
       {std::tuple{"login_dialog_option_password", kIconPasswordOption,
                   &AL::screen_access_recovery_choice_password_title,
                   LoginDialogStep::recoveryPassword},
        std::tuple{"login_dialog_option_customer_number", kIconCustomerNumberOption,
                   &AL::screen_access_recovery_choice_customer_number_title,
                   LoginDialogStep::recoveryCustomerNumber}}) {
    CardButtonListTileParams tile;
    tile.enabled = !busy_;
    tile.icon = icon;
    tile.listTileKey = key;
    // The enabled flag above dates from the build, so the tap looks at busy_ again.
    tile.onTap = [this, target]() {
      if (!busy_) setStep(target);
    };
    tile.titleText = text(title);
    CardButton* card = CardButton::listTile(std::move(tile));
    card->show_all();
    items.push_back(card);
  }
  appendRecoveryStatus(items);
  return items;
}

// The flag selects between two forms of the same shape: true asks for the customer number to reset
// the password, false asks for the e-mail address to recall the customer number.
std::vector<Gtk::Widget*> LoginDialog::buildRecoveryRequest(bool password) {
  using AL = AppLocalizations;
  std::vector<Gtk::Widget*> items;
  items.push_back(
      makeLoginDialogText("login_dialog_recovery_subtitle",
                          text(password ? &AL::screen_access_recovery_password_subtitle
                                        : &AL::screen_access_recovery_customer_number_subtitle),
                          "text-bodyMedium"));
  // This field has no check of its own and is not registered with the form. The value is tested in
  // requestPasswordForgotten() or requestCustomerNumberForgotten(), and the message appears in the
  // status lines below.
  auto* field = Gtk::make_managed<LoginDialogField>(
      password ? "login_dialog_recovery_customer_number" : "login_dialog_recovery_email",
      text(password ? &AL::screen_access_recovery_customer_number_label
                    : &AL::screen_access_recovery_customer_number_email_label),
      password ? recoveryCustomerNumberText_ : recoveryEmailText_);
  field->entry().set_input_purpose(password ? Gtk::INPUT_PURPOSE_DIGITS : Gtk::INPUT_PURPOSE_EMAIL);
  field->set_sensitive(!busy_);
  items.push_back(field);
  // Each request step links to the other one.
  const LoginDialogStep other =
      password ? LoginDialogStep::recoveryCustomerNumber : LoginDialogStep::recoveryPassword;
  Gtk::Button* link = makeLoginDialogButton(
      password ? "login_dialog_link_customer_number_forgotten"
               : "login_dialog_link_password_forgotten",
      std::nullopt,
      text(password ? &AL::screen_access_recovery_link_customer_number_forgotten
                    : &AL::screen_access_recovery_link_password_forgotten),
      LoginDialogButtonStyle::text, false, [this, other]() { setStep(other); });
  link->set_halign(Gtk::ALIGN_START);
  link->set_sensitive(!busy_);
  items.push_back(link);
  if (!password) {
    items.push_back(makeLoginDialogText("login_dialog_neutral_notice",
                                        text(&AL::screen_access_recovery_neutral_notice),
                                        "text-bodySmall"));
  }
  appendRecoveryStatus(items);
  return items;
}

// Adds nothing when there is neither an error nor a running request. Starting a request resets the
// error, so an old message does not stand beside its spinner.
void LoginDialog::appendRecoveryStatus(std::vector<Gtk::Widget*>& items) {
  if (recoveryError_ && !recoveryError_->empty()) {
    items.push_back(makeLoginDialogText("login_dialog_recovery_error", *recoveryError_,
                                        "text-bodyMedium", true));
  }
  if (busy_) {
    auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
        20, 2.5, WidgetTheme::current().colorScheme.primary);
    spinner->set_name("login_dialog_recovery_progress");
    spinner->set_halign(Gtk::ALIGN_START);
    spinner->show();
    items.push_back(spinner);
  }
}

// No value means that the check has passed. Without a catalogue there is no message to give, so an
// empty field passes as well.
std::optional<std::string> LoginDialog::checkUsername(const std::string& value) const {
  if (!value.empty() || !catalogue_) return std::nullopt;
  return catalogue_->screen_login_dialog_input_label_username_error();
}

// Builds the hint with the customer's name if the profile has one, otherwise with the typed
// customer number.
std::optional<std::string> LoginDialog::checkPassword(const std::string& value) const {
  if (!value.empty() || !catalogue_) return std::nullopt;
  std::string name;
  if (user_ && user_->client && user_->client->vCard && !user_->client->vCard->names.empty()) {
    const VCardName& first = user_->client->vCard->names.front();
    name = first.givenName.value_or("") + " " + first.surname.value_or("");
  }
  // The joining space alone counts as one character, so up to two characters means at most one
  // letter of a name. "" and "A " fall back to the number, while "A B" with three is kept.
  // Characters are counted, not bytes: "É " is two characters but three bytes.
  if (g_utf8_strlen(name.c_str(), -1) <= 2) name = usernameText_;
  return catalogue_->screen_login_dialog_input_error_hint(
      " " + catalogue_->screen_login_dialog_input_error_hint_client_name(name));
}

// Outside the login form both pointers are null; the choice is still stored and takes effect when
// that form is built again.
void LoginDialog::setObscurePassword(bool obscure) {
  obscurePassword_ = obscure;
  if (passwordEntry_ != nullptr) passwordEntry_->set_visibility(!obscure);
  if (passwordToggleIcon_ != nullptr) {
    passwordToggleIcon_->setCodepoint(obscure ? kIconPasswordHidden : kIconPasswordShown);
  }
}

// The validity result matters only to the login form. The recovery fields are not part of the
// form's checks, so their request methods test the value themselves.
void LoginDialog::onSubmit(bool valid) {
  switch (step_) {
    case LoginDialogStep::login:
      unawaited(submitLoginForm(valid));
      break;
    case LoginDialogStep::recoveryPassword:
      unawaited(requestPasswordForgotten());
      break;
    case LoginDialogStep::recoveryCustomerNumber:
      unawaited(requestCustomerNumberForgotten());
      break;
    case LoginDialogStep::recoveryChoice:
    case LoginDialogStep::recoveryDone:
      break;
  }
}

// Hands the filled profile to whoever opened the dialog; the sign-in itself does not happen here.
// The alive flag is copied before the first wait, because alive_ is a member and cannot be read
// once the dialog is destroyed.
Future<void> LoginDialog::submitLoginForm(bool valid, bool isKeyboardSubmit) {
  if (!valid) co_return;
  std::shared_ptr<bool> alive = alive_;
  if (isKeyboardSubmit) {
    co_await delay(kKeyboardSubmitDelayMs);
    if (!*alive) co_return;
  }
  // The top-level widget is a window only while the dialog sits in one, so the cast can give null
  // and the step is then skipped.
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  // Lets the scheduler run once between giving up the focus and closing, so the dialog may be gone
  // by the time this resumes.
  co_await delay(0);
  if (!*alive) co_return;
  // The texts are read after the waits, so the profile gets what the members hold at the moment of
  // closing. A stored profile keeps its own number.
  editedUser_->username = user_ ? user_->username : std::optional<std::string>(usernameText_);
  editedUser_->password = passwordText_;
  // The std::any holds a std::shared_ptr<User>; the receiver has to ask for exactly that type to
  // get it out.
  UtilService::closeDialog(*this, std::any(editedUser_));
}

void LoginDialog::openRecoveryFlow() {
  std::string number = trimmed(user_ && user_->username ? *user_->username : usernameText_);
  // A number already entered in the recovery form wins. With that form blank, " 4711 " from the
  // login form arrives there as "4711". This must happen before setStep(), whose rebuild fills the
  // field.
  if (!number.empty() && trimmed(recoveryCustomerNumberText_).empty()) {
    recoveryCustomerNumberText_ = number;
  }
  setStep(LoginDialogStep::recoveryChoice);
}

// The single way to change steps: messages belong to the step that produced them, so both are
// dropped before the new frame is built.
void LoginDialog::setStep(LoginDialogStep step) {
  if (!*alive_) return;
  step_ = step;
  recoveryError_.reset();
  signInError_.clear();
  // The login step has no busy state of its own, so a leftover flag would only disable controls
  // the user reaches from there.
  if (step == LoginDialogStep::login) busy_ = false;
  rebuild();
}

Future<void> LoginDialog::requestPasswordForgotten() {
  // Drops a repeated submit while a request is running, so one mail request is out at a time.
  if (busy_) co_return;
  std::string number = trimmed(recoveryCustomerNumberText_);
  if (number.empty()) {
    recoveryError_ = text(&AppLocalizations::screen_access_recovery_error_customer_number_required);
    rebuild();
    co_return;
  }
  co_await requestRecoveryMail(true, number);
}

Future<void> LoginDialog::requestCustomerNumberForgotten() {
  if (busy_) co_return;
  std::string email = trimmed(recoveryEmailText_);
  if (!std::regex_match(email, emailPattern_)) {
    recoveryError_ = text(&AppLocalizations::screen_access_recovery_error_email_invalid);
    rebuild();
    co_return;
  }
  co_await requestRecoveryMail(false, email);
}

// Takes the value by copy, so that the coroutine owns it across its waits. The caller must have
// tested busy_ already; it is set here without a further look.
Future<void> LoginDialog::requestRecoveryMail(bool password, std::string value) {
  busy_ = true;
  recoveryError_.reset();
  // Shows the spinner and disables the inputs before the request goes out.
  rebuild();
  std::shared_ptr<bool> alive = alive_;
  AuthenticationService* auth = services_.authenticationService;
  const std::string language = recoveryLanguageCode(services_.settings.get());
  bool accepted = false;
  std::exception_ptr failure;
  // The exception is only stored here, since C++ does not allow co_await inside a catch block and
  // showing the error has to wait. A null service is thrown into the same path, so it is reported
  // like a failed request.
  try {
    if (auth == nullptr) throw AuthenticationStateError("no authentication service");
    // Awaited from a named future: GCC 12 destroys a temporary of a conditional twice.
    Future<bool> sent =
        password ? auth->sendPasswordForgottenMail(value, services_.tenant, language)
                 : auth->sendCustomerNumberForgottenMail(value, services_.tenant, language);
    accepted = co_await sent;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive) co_return;
  std::optional<std::string> fallback;
  if (catalogue_) fallback = catalogue_->screen_login_dialog_error_undefined_title();
  // Three outcomes: an exception is shown with a text derived from it, acceptance leads to the
  // done step, and a refusal without an exception gets the general message.
  if (failure) {
    co_await showRecoveryError(failure, fallback);
  } else if (accepted) {
    setStep(LoginDialogStep::recoveryDone);
  } else {
    co_await UtilService::showError(*this, fallback);
  }
  // The error may have stayed open for a long time, and the dialog can have been destroyed
  // meanwhile.
  if (!*alive) co_return;
  // Cleared only after the error display has finished, so the form stays disabled until then. The
  // rebuild removes the spinner; after a failure the typed value is still in the field.
  busy_ = false;
  rebuild();
}

// Reports through an alert rather than recoveryError_, which holds the messages of the local input
// checks.
Future<void> LoginDialog::showRecoveryError(std::exception_ptr failure,
                                            std::optional<std::string> fallback) {
  std::optional<std::string> message = ErrorText::orFallback(failure, std::move(fallback));
  if (!*alive_) co_return;
  co_await UtilService::showError(*this, message);
}

// Gives an empty code when there are no settings; callers pass that on as it is.
std::string LoginDialog::recoveryLanguageCode(const Settings* settings) {
  if (settings == nullptr) return {};
  return trimmed(canonicalLanguageCode(settings->getLocale().languageCode));
}

}  // namespace mensalo
