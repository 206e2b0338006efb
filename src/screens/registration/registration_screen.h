#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/config/tenant.h"
#include "src/screens/registration/registration_wizard_state.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
class Button;
class Stack;
}  // namespace Gtk

namespace mensalo {

class AppLocalizations;
class PageSwipe;
class QRCodeScanner;
class RegistrationCards;
class RegistrationService;
class RegistrationStepHeader;
struct QRCodeScanResult;

// The registration of a new customer: the institution is chosen by search or by QR code, then
// the wizard's steps (institution, client, billing, bank when the institution needs it,
// contract) are filled in one after the other and the registration is sent.
class RegistrationScreen : public Screen {
 public:
  // The header of a tenant without a registration picture of its own.
  static constexpr const char* kDefaultHeaderImage = "assets/images/header/legal_notice.jpg";

  RegistrationScreen();
  ~RegistrationScreen() override;

  const RegistrationWizardState& state() const { return state_; }
  RegistrationCards* cards() const { return cards_.get(); }
  RegistrationStepHeader* stepHeader() const { return header_; }
  QRCodeScanner* scanner() const { return scanner_.get(); }

  // "/logout" or "/login": the area the screen is shown in.
  std::string registrationBaseRoute() const;

  // The operations of the wizard, as its buttons run them.
  Future<void> findSchool();
  Future<void> findClientGroup();
  Future<void> setSchool(std::optional<School> school, std::optional<ClientGroup> group = {});
  void goToStep(int index);
  void setStep(int index);
  Future<void> forward();
  // The check the Forward button started last (ready when none runs).
  const Future<void>& lastForward() const { return lastForward_; }
  void back();
  Future<void> submit();
  Future<void> onScan(std::optional<std::string> text);
  void setScanActive(bool active);

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();
  Gtk::Widget* buildSelectionView();
  Gtk::Widget* buildSuccessNotice();
  Gtk::Widget* buildScanner();
  Gtk::Widget* buildWizard();
  Gtk::Widget* buildPage(std::size_t index);
  Gtk::Widget* buttonNavigation(std::size_t index);
  Gtk::Widget* buildTabBar();
  void addReachablePages();
  void updateHeader();
  void updateSendButton();
  Future<bool> runCheck(WizardStep step);
  Future<void> tryAutoSelectClientGroupOnContinue();
  // thenFocusTheGroup: once the message is closed the group tile takes the focus.
  Future<void> showGroupMissing(bool thenFocusTheGroup = false);
  // After a failed check: the focus goes to the first field that says what is wrong.
  void focusFirstError(int step);
  void buildSteps();
  void fillRegistration(const ClientGroup& group);
  std::string text(std::string (AppLocalizations::*message)() const) const;
  RegistrationService& service();

  RegistrationWizardState state_;
  Tenant tenant_ = Tenant::orv;
  std::shared_ptr<const AppLocalizations> l10n_;
  RegistrationService* service_ = nullptr;
  std::unique_ptr<RegistrationCards> cards_;
  Gtk::Box* body_ = nullptr;
  Gtk::Widget* tabBar_ = nullptr;
  Gtk::Stack* pages_ = nullptr;
  RegistrationStepHeader* header_ = nullptr;
  std::unique_ptr<PageSwipe> swipe_;
  // Owned here, so that leaving the scan view releases the camera at once.
  std::unique_ptr<QRCodeScanner> scanner_;
  Gtk::Button* sendButton_ = nullptr;
  std::size_t pagesBuilt_ = 0;
  bool tabScan_ = false;
  Future<void> lastForward_ = Future<void>::ready();
};

}  // namespace mensalo
