/*
 * Carries out the operations that wait for something: a search page to close, a code to be
 * resolved, the school's options to load or the registration to be sent. Choosing a school and
 * scanning a code both end in setSchool(), which shows the progress indicator, loads the options
 * and builds the steps anew. What is typed stays in the texts and dates of state_ until submit()
 * has fillRegistration() copy it into the record. The operations take an alive token before they
 * wait and test it before they use the screen again.
 */
#include <date/tz.h>

#include "mensalo/router/router.h"
#include "src/extensions/iban_validator.h"
#include "src/extensions/text.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/models/qr_code_scan_result.h"
#include "src/screens/registration/registration_cards.h"
#include "src/screens/registration/registration_screen.h"
#include "src/services/registration_service.h"

// What fills and sends the registration record: the institution, group and code chosen, and the
// submit.
namespace mensalo {
namespace {

// 00:00 in Berlin of the day: the form's dates are days, sent as the start of the day.
TZDateTime startOfBerlinDay(const date::year_month_day& day) {
  // A day becomes local midnight and then a point in time: 1 July is 22:00 UTC on 30 June, 1
  // January is 23:00 UTC on 31 December. choose::earliest decides when a clock change repeats or
  // skips midnight, where the plain conversion would throw.
  auto zoned = date::make_zoned(berlinZone(), date::local_days(day), date::choose::earliest);
  return TZDateTime{std::chrono::time_point_cast<TZDateTime::Duration>(zoned.get_sys_time()),
                    berlinZone()};
}

}  // namespace

// ---- School, group and code ----------------------------------------------------------------

Future<void> RegistrationScreen::findSchool() {
  Router* router = Router::of(*this);
  if (router == nullptr) co_return;
  std::weak_ptr<bool> alive = aliveToken();
  // Temporaries stay out of awaited expressions: GCC 12 may destroy them twice.
  const std::string location = registrationBaseRoute() + "/registration/school";
  Future<std::any> closed = router->pushForResult(location);
  std::any chosen = co_await closed;
  if (alive.expired() || !mounted()) co_return;
  std::optional<School> school = state_.selectedSchool;
  // The pointer form of any_cast gives null when the page closed without a school. The previous
  // school then stays and its options are loaded again; if there was none, setSchool() returns at
  // once.
  if (const School* picked = std::any_cast<School>(&chosen)) {
    const std::optional<std::string> current =
        state_.selectedSchool ? state_.selectedSchool->id : std::nullopt;
    // Group, lock and remark belong to the old school and go with it. Picking the same school
    // again keeps them.
    if (picked->id && picked->id != current) {
      state_.selectedClientGroup.reset();
      state_.clientGroupLocked = false;
      state_.registration.clientGroup.reset();
      state_.registration.clientGroupInfo.reset();
      state_.texts.clientGroupInfo.clear();
    }
    school = *picked;
  }
  // Set before the call, because rebuild() inside setSchool() reads it; without it the selection
  // view would appear instead of the progress indicator.
  state_.selectedSchool = school;
  Future<void> loaded = setSchool(school);
  co_await loaded;
}

Future<void> RegistrationScreen::findClientGroup() {
  Router* router = Router::of(*this);
  // A group that came from a scanned code is locked, so the search page does not open.
  if (router == nullptr || state_.clientGroupLocked) co_return;
  std::weak_ptr<bool> alive = aliveToken();
  const std::string location = registrationBaseRoute() + "/registration/client_group";
  std::any school = state_.selectedSchool ? std::any(*state_.selectedSchool) : std::any();
  Future<std::any> closed = router->pushForResult(location, school);
  std::any chosen = co_await closed;
  if (alive.expired() || !mounted()) co_return;
  if (const ClientGroup* group = std::any_cast<ClientGroup>(&chosen)) {
    // The group is kept twice, in the record to be sent and as the selection that the wizard
    // checks, so both are set together.
    state_.registration.clientGroup = *group;
    state_.selectedClientGroup = *group;
    if (cards_) cards_->refreshSchoolInfo();
  }
}

Future<void> RegistrationScreen::setSchool(std::optional<School> school,
                                           std::optional<ClientGroup> group) {
  if (!school) co_return;
  state_.registration.schoolId = school->id;
  if (!mounted()) co_return;
  std::optional<std::string> groupId;
  // A group handed in, as from a code, goes before the one selected earlier.
  if (group) {
    groupId = group->id;
  } else if (state_.selectedClientGroup) {
    groupId = state_.selectedClientGroup->id;
  }
  // The options load: the wizard waits behind the progress indicator.
  state_.steps.clear();
  state_.stepKinds.clear();
  rebuild();
  // Dropped only after rebuild() has taken the pages with their widgets off the screen.
  cards_.reset();
  std::weak_ptr<bool> alive = aliveToken();
  Future<RegistrationInformation> loaded =
      service().getRegistrationInformation(*this, *school, groupId);
  RegistrationInformation options = co_await loaded;
  if (alive.expired()) co_return;
  // Stored before buildSteps(), which asks the state whether a bank step is needed.
  state_.registrationInformation = options;
  if (mounted()) buildSteps();
  // New steps have only the first one reachable. Coming from step 2 of five, the index is still in
  // range but no longer reachable, so the wizard starts again at 0.
  if (static_cast<std::size_t>(state_.currentStep) >= state_.steps.size()) state_.currentStep = 0;
  if (!state_.steps.empty() && !state_.steps[state_.currentStep].reachable) state_.currentStep = 0;
  rebuild();
}

Future<void> RegistrationScreen::onScan(std::optional<std::string> code) {
  // Leaves the scan view first, so the scanner is gone while the code is being resolved.
  setScanActive(false);
  std::weak_ptr<bool> alive = aliveToken();
  Future<QRCodeScanResult> resolved = service().parseQrCodeContent(*this, code);
  QRCodeScanResult result = co_await resolved;
  if (alive.expired()) co_return;
  // A code without a school or group leaves the earlier choice in place.
  if (result.school) state_.selectedSchool = result.school;
  if (result.clientGroup) state_.selectedClientGroup = result.clientGroup;
  if (!mounted()) co_return;
  Future<void> loaded = setSchool(state_.selectedSchool, result.clientGroup);
  co_await loaded;
  if (alive.expired()) co_return;
  state_.clientGroupLocked = result.clientGroup.has_value();
  // Must follow setSchool(), which replaces the options with the loaded ones and would overwrite
  // what the code says.
  if (state_.registrationInformation) {
    if (result.requestChipId) state_.registrationInformation->requestChipId = *result.requestChipId;
    if (result.requestChipIdText) {
      state_.registrationInformation->requestChipIdText = *result.requestChipIdText;
    }
  }
  // The code's limit wins, also when it has none.
  state_.registration.cashControlLimit = result.cashControlLimit;
  // setSchool() has already built its view, before the lock, the chip settings and the limit were
  // set, so it is built once more.
  rebuild();
}

// ---- Submit ---------------------------------------------------------------------------------

void RegistrationScreen::fillRegistration(const ClientGroup& group) {
  // Overwrites the form's part of the record at each submit, so a second attempt sends the
  // corrected values.
  Registration& r = state_.registration;
  const RegistrationTexts& t = state_.texts;
  r.clientGroup = group;
  r.password = t.password;
  r.clientSalutation = t.clientSalutation;
  r.clientName = t.clientName;
  r.clientSurname = t.clientSurname;
  // Reset first, so that a date removed from the form does not stay in the record from an earlier
  // attempt. The start of the food distribution is treated the same way.
  r.clientDateOfBirth.reset();
  if (state_.dateOfBirth) r.clientDateOfBirth = startOfBerlinDay(*state_.dateOfBirth);
  const std::string remark = trimmed(t.clientGroupInfo);
  // A remark of nothing but blanks is sent as none.
  r.clientGroupInfo = remark.empty() ? std::nullopt : std::optional<std::string>(remark);
  r.startFoodDistribution.reset();
  if (state_.startFoodDistribution) {
    r.startFoodDistribution = startOfBerlinDay(*state_.startFoodDistribution);
  }
  r.invoiceSalutation = t.invoiceSalutation;
  r.invoiceName = t.invoiceName;
  r.invoiceSurname = t.invoiceSurname;
  // The contact details are entered on the invoice form but stored in the client's fields of the
  // record.
  r.clientMobile = t.invoiceMobile;
  r.clientPhone = t.invoicePhone;
  r.clientEmail = t.invoiceEmail;
  r.invoiceStreet = t.invoiceStreet;
  r.invoiceNumber = t.invoiceNumber;
  r.invoiceZip = t.invoiceZip;
  r.invoicePlace = t.invoicePlace;
  r.chipId = t.chipId;
  r.invoiceOnline = true;
  // Put together from the texts each time and replacing any earlier account, also when the wizard
  // had no bank step.
  BankAccount account;
  VCard owner;
  VCardName name;
  name.givenName = t.bankOwnerName;
  name.surname = t.bankOwnerSurname;
  owner.names.push_back(name);
  account.owner = owner;
  account.bankName = t.bankName;
  account.bic = t.bankBic;
  account.iban = IbanValidator::electronicFormat(t.bankIban);
  r.bankAccount = account;
}

Future<void> RegistrationScreen::submit() {
  // One registration at a time: a second press while one is sent registers nothing.
  if (state_.sending) co_return;
  // Set before the first wait, so that a second press already finds it.
  state_.sending = true;
  updateSendButton();
  std::weak_ptr<bool> alive = aliveToken();
  // Ends the sending state on the ways out below. It tests the token itself, because it is also
  // called right after waiting for the message, when the screen may be gone.
  auto done = [this, alive]() {
    if (alive.expired()) return;
    state_.sending = false;
    updateSendButton();
  };
  // A last try to find the group from the remark, as Forward does on the institution step.
  if (!state_.selectedClientGroup && !state_.registration.clientGroup) {
    co_await tryAutoSelectClientGroupOnContinue();
    if (alive.expired()) co_return;
    if (!mounted()) {
      done();
      co_return;
    }
  }
  const ClientGroup* group = state_.clientGroup();
  if (group == nullptr) {
    // Sending stays blocked until the message is closed.
    if (mounted()) co_await showGroupMissing();
    done();
    co_return;
  }
  fillRegistration(*group);
  Future<bool> sent = service().sendRegistration(*this, state_.registration);
  bool registered = co_await sent;
  if (alive.expired()) co_return;
  // Runs for either result: when the registration was not accepted, the wizard stays with its
  // input and Send can be pressed again.
  done();
  if (registered && mounted()) {
    state_.registrationDone = true;
    rebuild();
  }
}

}  // namespace mensalo
