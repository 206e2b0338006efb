#pragma once

#include <any>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "mensalo/async/future.h"

namespace Gtk {
class Widget;
}
namespace date {
class time_zone;
}

namespace mensalo {

// One way for every screen to open dialogs and alerts, plus the program's version and password
// rules. All operations are static and run on the UI thread.
class UtilService {
 public:
  UtilService() = delete;

  // Opens the dialog in the window's dialog layer over a blurred, dimmed picture of the page.
  // Completes with the value the dialog was closed with (see closeDialog), or with none when
  // it was dismissed, when `guardKey` is already open, or when the context is no longer shown.
  template <typename T>
  static Future<std::optional<T>> showDialogDefault(Gtk::Widget& context,
                                                    std::unique_ptr<Gtk::Widget> dialog,
                                                    bool barrierDismissible = true,
                                                    std::optional<std::string> guardKey = {}) {
    Promise<std::optional<T>> promise;
    auto result = promise.future();
    openDialog(context, std::move(dialog), barrierDismissible, std::move(guardKey))
        .then([promise](const Future<std::any>& outcome) mutable {
          if (outcome.hasError()) {
            promise.setError(outcome.error());
            return;
          }
          const std::any& value = outcome.value();
          if (const T* typed = std::any_cast<T>(&value)) {
            promise.setValue(std::optional<T>(*typed));
          } else {
            promise.setValue(std::optional<T>());
          }
        });
    return result;
  }

  // The untyped form: the value as closed, empty when dismissed or not opened.
  static Future<std::any> openDialog(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> dialog,
                                     bool barrierDismissible = true,
                                     std::optional<std::string> guardKey = {});

  // Lets dialogs asked for while the window builds a frame open at that frame's end; the dialog
  // layer calls it once its window is realized (later windows are followed on first use).
  static void followFrames(const Gtk::Widget& window);

  // Closes the dialog that holds `from` (else the top dialog of its window) with a value.
  static bool closeDialog(const Gtk::Widget& from, std::any value = {});
  // Closes the top dialog of the context's window, as the title's close button does.
  static bool popTop(const Gtk::Widget& context);

  // The error alert; nothing for a missing message. Completes when it is closed.
  static Future<void> showError(Gtk::Widget& context, std::optional<std::string> message);
  static Future<void> showInfo(Gtk::Widget& context, const std::string& message,
                               std::optional<std::string> title = {});
  // Shows the backend's own "userMessage" of a WAMP error when it is not blank, else the fallback
  // (ErrorText::orFallback); does not wait.
  static void showWampErrorOrFallback(Gtk::Widget& context, std::exception_ptr error,
                                      std::optional<std::string> fallback);
  // The message showWampErrorOrFallback shows, or none.
  static std::optional<std::string> wampErrorMessageOrFallback(std::exception_ptr error,
                                                               std::optional<std::string> fallback);

  // The version from the version asset ("version.yml"); a failed read fails the future.
  static Future<std::string> appVersion();
  // The version up to its first "-".
  static Future<std::string> appVersionShort();
  // The version in a version file's text: the rest of the first line holding "version:".
  static std::string versionFromText(const std::string& text);
  // Forgets the cached version (tests).
  static void resetVersionCache();

  static bool validatePassword(const std::string& text);
  // The failed password rules as catalogue texts, joined by ", "; empty when all hold.
  static std::string missingPasswordEntities(const Gtk::Widget* context,
                                             const std::optional<std::string>& text);

  static double effectiveDevicePixelRatio(const Gtk::Widget& context);
  static const date::time_zone* berlin();

  // Guard keys of the dialogs open at the moment.
  static const std::set<std::string>& openGuards();

 private:
  static Future<std::any> openNow(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> dialog,
                                  bool barrierDismissible, std::optional<std::string> guardKey);
};

}  // namespace mensalo
