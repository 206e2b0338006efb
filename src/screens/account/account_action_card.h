#pragma once

#include <sigc++/connection.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "mensalo/async/future.h"

namespace mensalo {

class CardButton;
class LeadingCircle;

// A card that starts one change of the customer's account: a tappable list tile whose leading
// circle turns while the change runs. While it runs the card takes no further tap.
class AccountActionCard : public Gtk::Box {
 public:
  AccountActionCard(std::string name, char32_t icon, std::string title, std::string subtitle);
  ~AccountActionCard() override;

  bool running() const { return running_; }
  CardButton& card() { return *card_; }
  LeadingCircle& leading() { return *leading_; }

 protected:
  // The change, started by a tap; it reports its own failures.
  virtual Future<void> run() = 0;
  void setRunning(bool running);
  // Whether the card is still in a window (a step after a wait checks this).
  bool shown() const;
  std::weak_ptr<bool> aliveToken() const { return alive_; }

 private:
  void rebuild();

  std::string name_;
  char32_t icon_;
  std::string title_;
  std::string subtitle_;
  bool running_ = false;
  CardButton* card_ = nullptr;
  LeadingCircle* leading_ = nullptr;
  sigc::connection themeWatch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
