#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "src/models/help.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
class Revealer;
}  // namespace Gtk

namespace mensalo {

namespace ui {
class IconGlyph;
}

// The questions and answers the backend publishes for the app, fetched without sign-in; each
// entry opens and closes its answer on a tap.
class HelpScreen : public Screen {
 public:
  static constexpr int kAnswerTransitionMs = 300;
  // The backend is asked for at most this many entries.
  static constexpr int kCount = 100;

  HelpScreen();
  ~HelpScreen() override;

  // Loads the entries again; a failure keeps the shown ones and says so in a dialog.
  Future<void> loadHelp();
  // The entries of a reply in title order (case ignored), or none when the reply is no success.
  static std::optional<std::vector<Help>> entriesFrom(const Json& reply);

  bool isLoading() const { return isLoading_; }
  const std::vector<Help>& helpEntries() const { return helpEntries_; }
  // Opens or closes the entry's answer.
  void toggle(std::size_t index);

  // Where the entries come from: the public bridge of the page's environment unless a test sets
  // its own.
  std::function<Future<Json>(const std::string& procedure, const Json& kwargs)> publicCall;

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();
  Gtk::Widget* buildEntry(std::size_t index);

  bool isLoading_ = false;
  std::vector<Help> helpEntries_;
  std::uint64_t loads_ = 0;
  Gtk::Box* list_ = nullptr;
  // Per entry: its answer section and its expand icon, switched in place so the answer slides.
  std::vector<Gtk::Revealer*> answers_;
  std::vector<ui::IconGlyph*> expandIcons_;
  sigc::connection themeWatch_;
  sigc::connection providerWatch_;
};

}  // namespace mensalo
