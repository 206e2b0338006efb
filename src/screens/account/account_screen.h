#pragma once

#include <sigc++/connection.h>

#include <optional>
#include <string>

#include "src/screens/screen.h"

namespace Gtk {
class Box;
}

namespace mensalo {

class ContentScreen;

// A page of the accounts area: the content frame with a header picture and a title above a body
// that the screen builds from what it shows, and builds again whenever that changes (a new
// settings record, a sign-in, the theme, the width class). The keyboard focus stays on the
// control of the same name across a rebuild.
class AccountScreen : public Screen {
 public:
  AccountScreen(std::string key, std::string headerImage);
  ~AccountScreen() override;

  ContentScreen* content() const { return content_; }
  Gtk::Box* body() const { return body_; }
  // How often the body has been built (tests tell a rebuild by it).
  int builds() const { return builds_; }
  // Builds the body again from the present state.
  void rebuild();

 protected:
  void onAttached(ServiceProvider& provider) override;
  // Called once before the first build.
  virtual void start(ServiceProvider& provider) { (void)provider; }
  virtual std::string title() const = 0;
  virtual void build(Gtk::Box& body) = 0;
  // Screens whose layout depends on the window's width answer a class of it; a new class
  // rebuilds the body.
  virtual int widthClass(int windowWidth) const {
    (void)windowWidth;
    return 0;
  }
  int windowWidth() const;
  // Whether the screen is still in a window (a step after a wait checks this).
  bool shown() const { return mounted(); }

 private:
  void makeContent();

  std::string headerImage_;
  std::string builtTitle_;
  ContentScreen* content_ = nullptr;
  Gtk::Box* body_ = nullptr;
  int builtWidthClass_ = 0;
  int builds_ = 0;
  bool relayoutPending_ = false;
  sigc::connection themeWatch_;
  sigc::connection widthWatch_;
  sigc::connection providerWatch_;
};

}  // namespace mensalo
