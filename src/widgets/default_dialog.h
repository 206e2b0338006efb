#pragma once

#include <gtkmm/adjustment.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/widgets/dialog_surface.h"

namespace Gtk {
class ScrolledWindow;
}

namespace mensalo {

class PinnedScrollbarOverlay;

// The input fields of a dialog register their validators here; the submit button runs them all.
class DialogForm {
 public:
  void addField(std::function<bool()> validate) { fields_.push_back(std::move(validate)); }
  // Runs every validator (each shows its own error) and answers whether all passed.
  bool validate() const;

 private:
  std::vector<std::function<bool()>> fields_;
};

struct DefaultDialogParams {
  std::optional<std::string> title;
  // Called by the submit button with the dialog and whether its form is valid; without it the
  // submit button closes the dialog.
  std::function<void(Gtk::Widget& dialog, bool valid)> onSubmit;
  bool showSubmit = false;
  std::optional<std::string> submitLabel;
  std::optional<char32_t> submitIcon;
  // Managed widgets; the builder wins over the list.
  std::vector<Gtk::Widget*> children;
  std::function<std::vector<Gtk::Widget*>(Gtk::Widget& dialog)> childrenBuilder;
  std::vector<Gtk::Widget*> actions;
  std::vector<Gtk::Widget*> footer;
  double maxWidth = 520;
};

// The frame of the program's dialogs: title row, a body that scrolls with the pinned scrollbar
// when it is taller than the window allows, an optional footer and the button row.
class DefaultDialog : public DialogSurface {
 public:
  // Room kept free right of the body's content, whether or not the scrollbar shows.
  static constexpr int kGutter = 20;
  // The gutter for the width the body is given: kGutter, or all of a smaller width.
  static int gutterForWidth(int availableWidth);
  // Room inside the body's view around its content, where a control's focus ring falls: the
  // view cuts off what lies outside it. The frame keeps that much less room about the body.
  static constexpr int kRingRoom = 6;

  explicit DefaultDialog(DefaultDialogParams params);
  ~DefaultDialog() override;

  DialogForm& form() { return form_; }
  void submit();
  Glib::RefPtr<Gtk::Adjustment> scrollController() const { return adjustment_; }
  bool scrollbarVisible() const { return scrollbarVisible_; }
  // Owners of the dialog's liveness token besides the dialog itself; posted work only looks at
  // it, so none remain, whatever it has posted.
  long livenessTokenOwners() const { return alive_.use_count() - 1; }

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  void scheduleRefresh();
  void startBurst();
  void postBurstFrame();
  void runBurstFrame();
  void refresh();

  DefaultDialogParams params_;
  DialogForm form_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  PinnedScrollbarOverlay* scrollbar_ = nullptr;
  Glib::RefPtr<Gtk::Adjustment> adjustment_;
  bool scrollbarVisible_ = false;
  double lastMaxScrollExtent_ = -1;
  double lastViewportDimension_ = -1;
  bool refreshScheduled_ = false;
  int refreshRetries_ = 0;
  int burstFramesLeft_ = 0;
  bool burstScheduled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
