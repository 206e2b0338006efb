#pragma once

#include <any>
#include <memory>
#include <string>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}

namespace mensalo {

// What lays UtilService's dialogs and alerts over a window: the window's dialog layer, which is a
// widget and so lives in the widgets layer above the services. Services name only this interface;
// the first dialog layer built installs the lookup.
class DialogPresenter {
 public:
  // Finds the presenter that holds the widget, else the one of its window; null when none.
  using Lookup = DialogPresenter* (*)(const Gtk::Widget& context);

  virtual ~DialogPresenter() = default;

  // Lays the dialog over everything; completes with the value it was closed with, empty when it
  // was dismissed.
  virtual Future<std::any> push(std::unique_ptr<Gtk::Widget> dialog, bool barrierDismissible) = 0;
  // Closes the dialog that holds `from` (the top one when `from` is null or in none).
  virtual bool pop(const Gtk::Widget* from, std::any result) = 0;
  // The standard alert: an icon (in the primary colour or the error colour), a title, the message
  // and one button labelled `action` that closes it.
  virtual std::unique_ptr<Gtk::Widget> makeAlert(char32_t icon, bool iconInPrimary,
                                                 const std::string& title,
                                                 const std::string& message,
                                                 const std::string& action) = 0;

  static DialogPresenter* of(const Gtk::Widget& context);
  static void installLookup(Lookup lookup);
};

}  // namespace mensalo
