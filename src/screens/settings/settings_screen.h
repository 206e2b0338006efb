#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/screens/account/account_screen.h"
#include "src/themes/card_button_theme_data.h"

namespace mensalo {

class AuthenticationService;
class CalendarService;
class PushService;
class Settings;
class SettingsService;
class User;

// The settings: theme, language, biometric sign-in, the cart mode, push notifications, the order
// mails, the hidden service notices and the deletion of everything stored. loggedIn tells the
// signed-in area's page from the signed-out one, which shows only what needs no customer.
class SettingsScreen : public AccountScreen {
 public:
  static constexpr const char* kHeaderImage = "assets/images/header/preferences.jpg";

  // Which order mail a switch stands for.
  enum class Mail { orders, cancellations, changes };

  explicit SettingsScreen(bool loggedIn);
  ~SettingsScreen() override;

  const bool loggedIn;

  bool pushChangeInProgress() const { return pushInProgress_; }
  bool mailCallRunning() const { return mailCallRunning_; }

  // The steps of the entries, as their controls run them.
  Future<void> setBiometrics(bool on);
  Future<void> setPush(bool on);
  Future<void> setMail(Mail mail, bool on);
  Future<void> setOrderWithoutCart(bool on);
  void setCartHint(bool on);
  Future<void> resetHiddenNotices();
  Future<void> deleteSettings();
  Future<void> chooseThemeMode();

 protected:
  void start(ServiceProvider& provider) override;
  std::string title() const override;
  void build(Gtk::Box& body) override;

 private:
  std::shared_ptr<Settings> settings();
  std::shared_ptr<User> currentUser() const;
  Future<void> save(std::shared_ptr<Settings> settings);
  void addSwitch(Gtk::Box& body, const std::string& name, const std::string& title,
                 const std::string& subtitle, bool value, bool sensitive,
                 std::function<void(bool)> changed);
  void addCard(Gtk::Box& body, const std::string& name, const std::string& title,
               const std::string& subtitle, std::function<void()> tap, Gtk::Widget* trailing,
               CardButtonVariant variant);

  AuthenticationService* authenticationService_ = nullptr;
  SettingsService* settingsService_ = nullptr;
  PushService* pushService_ = nullptr;
  CalendarService* calendarService_ = nullptr;
  bool pushInProgress_ = false;
  bool mailCallRunning_ = false;
  bool cartOrderRunning_ = false;
  bool biometricsRunning_ = false;
};

}  // namespace mensalo
