#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "src/services/service_modal_service.h"
#include "src/widgets/default_dialog.h"

namespace Gtk {
class Label;
class Switch;
class Widget;
}  // namespace Gtk

namespace mensalo {

namespace ui {
class HtmlView;
}

// One maintenance notice as a dialog, with a switch that hides exactly this notice from now on.
class ServiceModalDialog : public DefaultDialog {
 public:
  static constexpr const char* kGuardKey = "service_modal_dialog";

  // Opens the notice under the guard key "service_modal_dialog"; completes when it is closed; a
  // second call while one is open opens nothing and completes at once.
  static Future<void> show(Gtk::Widget& context, const ServiceModalData& data);

  // What a tapped link opens: relative addresses are joined with the web site; empty when the
  // address is blank. The launcher's policy still decides whether it may be opened.
  static std::string linkTarget(const std::string& href, const std::string& website);
  // The hidden notice hashes trimmed, without blanks and repeats, first occurrence kept.
  static std::vector<std::string> cleanedHashes(const std::vector<std::string>& hashes);

  ~ServiceModalDialog() override;

  bool hideSwitch() const;

  // The widgets of the body, built before the frame that holds them.
  struct Parts;

 private:
  struct State;
  ServiceModalDialog(Gtk::Widget& context, std::shared_ptr<State> state, std::string website);
  ServiceModalDialog(Gtk::Widget& context, std::shared_ptr<State> state, std::string website,
                     const Parts& parts);
  void openLink(const std::string& href) const;
  void restyle();
  // Stores the hide choice once, however the dialog is closed.
  static void persistDismissPreferenceIfNeeded(State& state);

  std::shared_ptr<State> state_;
  std::string website_;
  ui::HtmlView* html_;
  Gtk::Switch* switch_;
  Gtk::Label* toggleTitle_;
  Gtk::Label* toggleSubtitle_;
  int textWidth_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
