#pragma once

#include <cairomm/surface.h>
#include <glibmm/extraclassinit.h>
#include <gtkmm/overlay.h>

#include <any>
#include <memory>
#include <vector>

#include "mensalo/async/future.h"
#include "src/services/dialog_presenter.h"
#include "src/widgets/animated_value.h"

namespace mensalo {

// The window's dialog layer: it holds the page as its main child and lays each open dialog over
// a blurred, dimmed picture of what lies beneath. Barrier taps and Escape close the top dialog
// when it is dismissible. It is what UtilService's dialogs are laid on. An open dialog keeps the
// keyboard: Tab and Shift+Tab go round its controls, and closing it gives the focus back to the
// control that had it before. Assistive technology sees the top dialog alone, as a modal dialog.
class DialogHost : public Glib::ExtraClassInit, public Gtk::Overlay, public DialogPresenter {
 public:
  DialogHost();
  ~DialogHost() override;

  // The host that holds the widget, else the host that is the main child of its window.
  static DialogHost* of(const Gtk::Widget& context);

  // Lays the dialog over everything; the future completes with the value it was closed with
  // (empty when dismissed) once it is closed.
  Future<std::any> push(std::unique_ptr<Gtk::Widget> dialog, bool barrierDismissible) override;
  // Lays a menu against its anchor: below it (above it where there is more room), at least as
  // wide, over what lies beneath as it is. Like a dialog it keeps the keyboard, closes on Escape
  // or a tap beside it and gives the focus back to the control that had it. Assistive
  // technology sees a menu named `name`.
  Future<std::any> pushMenu(std::unique_ptr<Gtk::Widget> menu, Gtk::Widget& anchor,
                            const std::string& name);
  // Closes the dialog that holds `from` (the top one when `from` is in none). False when no
  // dialog is open.
  bool pop(const Gtk::Widget* from, std::any result = {}) override;
  // An AlertPanel.
  std::unique_ptr<Gtk::Widget> makeAlert(char32_t icon, bool iconInPrimary,
                                         const std::string& title, const std::string& message,
                                         const std::string& action) override;
  bool popTop(std::any result = {}) { return pop(nullptr, std::move(result)); }

  std::size_t openCount() const { return routes_.size(); }
  // The top dialog, or null.
  Gtk::Widget* topDialog() const;

  // Closes the top dialog as a tap on its barrier would.
  bool dismissTop();

  // Dialogs keep this far from every edge of the window.
  static constexpr int kDialogMargin = 15;
  static constexpr std::int64_t kInsetAnimationMs = 100;
  // The parts of the window that something of the system covers (an on-screen keyboard; this
  // desktop has none of its own). The dialogs keep clear of them too, and move to their new place
  // over 100 ms, decelerating.
  void setViewInsets(int top, int right, int bottom, int left);

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;

 private:
  struct Route;
  class Barrier;
  class Layer;
  void close(std::size_t index, std::any result);
  void restoreFocus(Route& closed);
  void refreshBackdrops();
  // Raises each dialog's barrier and then the dialog above every other layer of the window.
  void restackLayers();
  void scheduleBackdropRefresh();
  // The picture of the page and the lowest `layers` dialogs, drawn apart from the window and
  // blurred for a dialog over them (as it is for a menu); null before the page is shown.
  Cairo::RefPtr<Cairo::ImageSurface> pictureBeneath(std::size_t layers, bool blurred = true);
  void updateSensitivity();
  bool onKeyPress(GdkEventKey* event);
  void placeDialogs();
  void placeDialog(Gtk::Widget& slot) const;
  void placeMenu(Route& route) const;
  Future<std::any> lay(std::unique_ptr<Route> route, std::unique_ptr<Gtk::Widget> content);

  std::vector<std::unique_ptr<Route>> routes_;
  sigc::connection keyConnection_;
  sigc::connection focusConnection_;
  sigc::connection pageLayoutConnection_;
  bool refocusing_ = false;
  bool refocusQueued_ = false;
  int lastWidth_ = -1;
  int lastHeight_ = -1;
  int pageWidth_ = -1;
  int pageHeight_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool refreshPending_ = false;
  // The insets the dialogs keep clear of, as they move: top, right, bottom, left.
  AnimatedValue insetTop_;
  AnimatedValue insetRight_;
  AnimatedValue insetBottom_;
  AnimatedValue insetLeft_;
};

}  // namespace mensalo
