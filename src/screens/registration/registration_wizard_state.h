#pragma once

#include <date/date.h>

#include <optional>
#include <string>
#include <vector>

#include "src/models/client_group.h"
#include "src/models/registration.h"
#include "src/models/registration_information.h"
#include "src/models/school.h"
#include "src/widgets/form_text_field.h"

namespace mensalo {

// One step of the wizard.
struct StepEntry {
  std::string title;
  // May be opened: the step before it was completed.
  bool reachable = false;
  // The last forward attempt from this step failed its check.
  bool hasError = false;
};

enum class WizardStep { institution, client, billing, bank, contract };

// What the person types, kept apart from the fields so that it outlives every rebuild.
struct RegistrationTexts {
  std::string password;
  std::string chipId;
  std::string clientSalutation;
  std::string clientName;
  std::string clientSurname;
  std::string clientGroupInfo;
  std::string invoiceSalutation;
  std::string invoiceName;
  std::string invoiceSurname;
  std::string invoiceMobile;
  std::string invoicePhone;
  std::string invoiceEmail;
  std::string invoiceStreet;
  std::string invoiceNumber;
  std::string invoiceZip;
  std::string invoicePlace;
  std::string bankOwnerName;
  std::string bankOwnerSurname;
  std::string bankName;
  std::string bankBic;
  std::string bankIban;
};

// The state of the registration wizard that its cards read and write.
struct RegistrationWizardState {
  Registration registration;
  std::optional<School> selectedSchool;
  std::optional<RegistrationInformation> registrationInformation;
  std::optional<ClientGroup> selectedClientGroup;
  // The group came from a QR code and cannot be changed.
  bool clientGroupLocked = false;
  std::vector<StepEntry> steps;
  std::vector<WizardStep> stepKinds;
  int currentStep = 0;
  bool scanActive = false;
  bool registrationDone = false;
  bool obscurePassword = true;
  // A registration is on its way: Send waits for its answer.
  bool sending = false;
  std::optional<date::year_month_day> dateOfBirth;
  std::optional<date::year_month_day> startFoodDistribution;
  FormGroup clientForm;
  FormGroup invoiceForm;
  FormGroup bankForm;
  RegistrationTexts texts;

  // The group the registration is made for: the chosen one, else the record's.
  const ClientGroup* clientGroup() const {
    if (selectedClientGroup) return &*selectedClientGroup;
    return registration.clientGroup ? &*registration.clientGroup : nullptr;
  }
  bool needsBankData() const {
    return !(registrationInformation && registrationInformation->registrationNoBankDataNeeded);
  }
};

}  // namespace mensalo
