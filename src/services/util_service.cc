/*
 * Opens dialogs and alerts in a window's dialog layer, reads and caches the program's version, and
 * checks passwords. Dialog requests, alerts included, go through openDialog, which calls openNow
 * at once or, while the window paints a frame, queues that call for the frame's end with a timer
 * as backup. openNow then checks that the context is still shown, reserves the guard key and
 * pushes the dialog to the DialogPresenter. The open guard keys and the version cache live in
 * function-local statics, and each followed frame clock carries its own FrameWatch; none of them
 * is locked.
 */
#include "src/services/util_service.h"

#include <date/tz.h>
#include <glib.h>
#include <gtkmm/widget.h>

#include <functional>
#include <regex>
#include <vector>

#include "mensalo/async/scheduler.h"
#include "mensalo/ui/asset_path.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/dialog_presenter.h"
#include "src/services/error_text.h"

namespace mensalo {
namespace {

// Keys of the guarded dialogs now open. openNow inserts a key before the push and erases it when
// the dialog's future completes or the push throws.
std::set<std::string>& guards() {
  static std::set<std::string> open;
  return open;
}

// Unset until a version file has been read; it may then hold an empty string, which appVersion
// does not accept as a hit.
std::optional<std::string>& versionCache() {
  static std::optional<std::string> cache;
  return cache;
}

// Shown means: still a widget inside a window that has a dialog layer.
DialogPresenter* attachedHost(const Gtk::Widget& context) {
  // For a widget outside a window GTK returns the topmost ancestor, or the widget itself, so the
  // result must also be tested for being a real toplevel.
  GtkWidget* top = gtk_widget_get_toplevel(const_cast<GtkWidget*>(context.gobj()));
  if (top == nullptr || !gtk_widget_is_toplevel(top)) return nullptr;
  return DialogPresenter::of(context);
}

Future<void> showAlert(Gtk::Widget& context, char32_t icon, bool iconInPrimary,
                       const std::string& title, const std::string& message) {
  // Checked before the alert is built, because makeAlert needs the host; openNow checks again, as
  // the alert may open only at the end of a frame.
  DialogPresenter* host = attachedHost(context);
  if (host == nullptr) return Future<void>::ready();
  auto catalogue = AppLocalizations::of(context);
  std::string ok = catalogue ? catalogue->util_alert_dialog_action_ok() : std::string();
  auto alert = host->makeAlert(icon, iconInPrimary, title, message, ok);
  Future<std::any> shown = UtilService::openDialog(context, std::move(alert));
  Promise<void> closed;
  // The outcome is ignored, so the returned future completes without an error even when the alert
  // could not be opened.
  shown.then([closed](const Future<std::any>&) mutable { closed.setValue(); });
  return closed.future();
}

}  // namespace

namespace {

// Whether a window's frame clock is building a frame, and what waits for that frame's end.
// How long a dialog asked for during a frame waits for that frame's end at most.
constexpr std::int64_t kUnendedFrameMs = 250;

// One per frame clock and shared by the widgets that use that clock; inFrame holds from
// "before-paint" to "after-paint".
struct FrameWatch {
  bool inFrame = false;
  std::vector<std::function<void()>> atEnd;
};

// Finds the watch stored on the clock under the quark. With install false a clock without a watch
// gives null; with true the watch and its two signal handlers are added once, since later calls
// find the stored one.
FrameWatch* frameWatchOf(GdkFrameClock* clock, bool install) {
  static const GQuark key = g_quark_from_static_string("mensalo-frame-watch");
  auto* watch = static_cast<FrameWatch*>(g_object_get_qdata(G_OBJECT(clock), key));
  if (watch != nullptr || !install) return watch;
  watch = new FrameWatch;
  // The clock owns the watch from here on and deletes it with itself, so the handlers can hold the
  // plain pointer.
  g_object_set_qdata_full(G_OBJECT(clock), key, watch,
                          [](gpointer data) { delete static_cast<FrameWatch*>(data); });
  g_signal_connect(clock, "before-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                     static_cast<FrameWatch*>(data)->inFrame = true;
                   }),
                   watch);
  g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                     auto* w = static_cast<FrameWatch*>(data);
                     // Cleared before the queue runs, so a dialog requested by one of the
                     // callbacks opens at once instead of waiting for another frame.
                     w->inFrame = false;
                     // In the order they were asked for; one may ask for more.
                     auto due = std::move(w->atEnd);
                     w->atEnd.clear();
                     // The callbacks run from a local list, so an entry added to atEnd meanwhile
                     // cannot disturb this loop.
                     for (auto& run : due)
                       run();
                   }),
                   watch);
  return watch;
}

FrameWatch* frameWatchOf(const Gtk::Widget& context, bool install) {
  // A widget that is not realized has no frame clock; null then means that no frame can be waited
  // for.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(const_cast<GtkWidget*>(context.gobj()));
  return clock == nullptr ? nullptr : frameWatchOf(clock, install);
}

}  // namespace

// Does nothing while the window has no frame clock. Early installation matters: a watch added in
// the middle of a frame has missed "before-paint" and reports no frame until the next one.
void UtilService::followFrames(const Gtk::Widget& window) {
  frameWatchOf(window, true);
}

Future<std::any> UtilService::openDialog(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> dialog,
                                         bool barrierDismissible,
                                         std::optional<std::string> guardKey) {
  FrameWatch* watch = frameWatchOf(context, true);
  if (watch == nullptr || !watch->inFrame) {
    return openNow(context, std::move(dialog), barrierDismissible, std::move(guardKey));
  }
  // Nothing may be laid over a window while it builds a frame: the dialog opens at its end,
  // when its screen is still shown then.
  struct Deferred {
    // A weak reference, so that a waiting request does not keep the page alive. GLib needs it to
    // stay at one address, which the shared allocation provides.
    GWeakRef context;
    std::unique_ptr<Gtk::Widget> dialog;
    Promise<std::any> opened;
    bool started = false;
    explicit Deferred(GObject* object) { g_weak_ref_init(&context, object); }
    ~Deferred() { g_weak_ref_clear(&context); }
  };
  // Shared by the queued callback and the timer. It also holds the dialog, because std::function
  // needs a copyable closure and a unique_ptr cannot be copied.
  auto deferred = std::make_shared<Deferred>(G_OBJECT(context.gobj()));
  deferred->dialog = std::move(dialog);
  Future<std::any> result = deferred->opened.future();
  auto open = [deferred, barrierDismissible, guardKey = std::move(guardKey)]() {
    // The callback and the timer both call this; the first one opens the dialog and the other
    // returns here. A frame ending after 10 ms opens it then, and the timer at 250 ms finds
    // started set.
    if (deferred->started) return;
    deferred->started = true;
    // Gives a strong reference or null, so the widget stays alive through openNow; it is released
    // right after that call.
    GObject* object = static_cast<GObject*>(g_weak_ref_get(&deferred->context));
    if (object == nullptr) {
      // The page is gone: the caller gets the same empty value as for a dismissed dialog.
      deferred->opened.setValue(std::any());
      return;
    }
    Gtk::Widget* widget = Glib::wrap(GTK_WIDGET(object));
    Future<std::any> outcome =
        openNow(*widget, std::move(deferred->dialog), barrierDismissible, guardKey);
    g_object_unref(object);
    // The caller already holds the future of opened, so the value or error of the real dialog is
    // passed on to it when that dialog closes.
    outcome.then([deferred](const Future<std::any>& done) {
      if (done.hasError()) {
        deferred->opened.setError(done.error());
      } else {
        deferred->opened.setValue(done.value());
      }
    });
  };
  watch->atEnd.push_back(open);
  // The main loop runs only between frames: when it runs this while the frame still has not
  // ended, that frame was cut short (its clock stopped in the middle) and its end may never come.
  // The dialog opens then rather than never.
  Scheduler::current().after(kUnendedFrameMs, [open, deferred]() {
    if (deferred->started) return;
    if (auto* object = static_cast<GObject*>(g_weak_ref_get(&deferred->context))) {
      if (FrameWatch* stuck = frameWatchOf(*Glib::wrap(GTK_WIDGET(object)), false)) {
        // Without this reset, later requests on the same clock would also be queued for an end
        // that may not come.
        stuck->inFrame = false;
      }
      g_object_unref(object);
    }
    open();
  });
  return result;
}

Future<std::any> UtilService::openNow(Gtk::Widget& context, std::unique_ptr<Gtk::Widget> dialog,
                                      bool barrierDismissible,
                                      std::optional<std::string> guardKey) {
  DialogPresenter* host = attachedHost(context);
  // An empty value, not an error: a page that has gone away counts as a dismissal.
  if (host == nullptr) return Future<std::any>::ready(std::any());
  if (guardKey) {
    // Check and insert in one step, so two requests in a row open one dialog.
    if (!guards().insert(*guardKey).second) return Future<std::any>::ready(std::any());
  }
  Future<std::any> result;
  try {
    result = host->push(std::move(dialog), barrierDismissible);
  } catch (...) {
    // Nothing was opened, so the key is released; otherwise every later request with it would be
    // refused.
    if (guardKey) guards().erase(*guardKey);
    return Future<std::any>::failed(std::current_exception());
  }
  if (guardKey) {
    std::string key = *guardKey;
    // Runs on a value as well as on an error, so the key is free again however the dialog ends.
    result.then([key](const Future<std::any>&) { guards().erase(key); });
  }
  return result;
}

bool UtilService::closeDialog(const Gtk::Widget& from, std::any value) {
  DialogPresenter* host = DialogPresenter::of(from);
  return host != nullptr && host->pop(&from, std::move(value));
}

bool UtilService::popTop(const Gtk::Widget& context) {
  DialogPresenter* host = DialogPresenter::of(context);
  // Null stands for no particular dialog, which leaves the top one, and the empty value makes it
  // look dismissed to the waiting caller.
  return host != nullptr && host->pop(nullptr, std::any());
}

// A reference to the live set, so its content changes as guarded dialogs open and close.
const std::set<std::string>& UtilService::openGuards() {
  return guards();
}

Future<void> UtilService::showError(Gtk::Widget& context, std::optional<std::string> message) {
  // Tested before the catalogue is looked up; both cases complete at once without an alert.
  if (!message || attachedHost(context) == nullptr) return Future<void>::ready();
  auto catalogue = AppLocalizations::of(context);
  return showAlert(context, icons::kError, false,
                   catalogue ? catalogue->util_alert_dialog_title_error() : std::string(),
                   *message);
}

Future<void> UtilService::showInfo(Gtk::Widget& context, const std::string& message,
                                   std::optional<std::string> title) {
  if (attachedHost(context) == nullptr) return Future<void>::ready();
  auto catalogue = AppLocalizations::of(context);
  // A given title is used even when it is empty; only a missing one is replaced by the
  // catalogue's.
  std::string shownTitle =
      title ? *title : (catalogue ? catalogue->util_alert_dialog_title_info() : std::string());
  return showAlert(context, icons::kInfo, true, shownTitle, message);
}

std::optional<std::string> UtilService::wampErrorMessageOrFallback(
    std::exception_ptr error, std::optional<std::string> fallback) {
  return ErrorText::orFallback(error, std::move(fallback));
}

void UtilService::showWampErrorOrFallback(Gtk::Widget& context, std::exception_ptr error,
                                          std::optional<std::string> fallback) {
  auto message = wampErrorMessageOrFallback(std::move(error), std::move(fallback));
  // The message may be none, in which case showError shows nothing.
  if (attachedHost(context) != nullptr) unawaited(showError(context, message));
}

// The match needs a line end after the value: "version: 1.2.3-4\n" gives "1.2.3-4", while the same
// text without "\n" gives an empty string.
std::string UtilService::versionFromText(const std::string& text) {
  static const std::regex pattern("version:(.*?)\n");
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return {};
  return trimmed(match[1].str());
}

Future<std::string> UtilService::appVersion() {
  auto& cache = versionCache();
  // An empty cached version is not served, so the file is read again on the next call.
  if (cache && !cache->empty()) return Future<std::string>::ready(*cache);
  std::string file = ui::assetPath("version.yml");
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (file.empty() || !g_file_get_contents(file.c_str(), &contents, &length, &error)) {
    // error stays null when the asset path is empty, hence the fixed text. A failed read leaves
    // the cache as it was.
    std::string reason = error != nullptr ? error->message : "version asset not found";
    if (error != nullptr) g_error_free(error);
    return Future<std::string>::failedWith(std::runtime_error(reason));
  }
  std::string text(contents, length);
  g_free(contents);
  cache = versionFromText(text);
  return Future<std::string>::ready(*cache);
}

Future<std::string> UtilService::appVersionShort() {
  std::string version = co_await appVersion();
  // "1.2.3-4" becomes "1.2.3"; without a "-" find returns npos and substr keeps the whole text.
  co_return version.substr(0, version.find('-'));
}

void UtilService::resetVersionCache() {
  versionCache().reset();
}

bool UtilService::validatePassword(const std::string& text) {
  // Both functions share one set of rules; the texts are built only to see whether there are any.
  return missingPasswordEntities(nullptr, text).empty();
}

std::string UtilService::missingPasswordEntities(const Gtk::Widget* context,
                                                 const std::optional<std::string>& text) {
  const std::string value = text.value_or("");
  // Length in UTF-16 code units: four-byte sequences count twice, continuation bytes not at all.
  std::size_t units = 0;
  bool lower = false, upper = false, digit = false, other = false;
  // The bytes must be unsigned, or the comparison with 0xF0 would fail where char is signed.
  for (unsigned char c : value) {
    // "Abc1é" is six bytes but counts 5: the lead byte of "é" adds one and its continuation byte
    // nothing. An emoji of four bytes adds 2.
    if ((c & 0xC0) != 0x80) units += (c >= 0xF0) ? 2 : 1;
    if (c >= 'a' && c <= 'z') {
      lower = true;
    } else if (c >= 'A' && c <= 'Z') {
      upper = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else if ((c & 0xC0) != 0x80) {
      // Anything but ASCII letters and digits counts as special, a space or "Ü" included; "Ü"
      // therefore does not satisfy the uppercase rule.
      other = true;
    }
  }
  // Without a catalogue the English texts below are used, so a failed rule still yields a nonempty
  // result.
  auto catalogue =
      context != nullptr ? AppLocalizations::of(*context) : AppLocalizations::current();
  std::vector<std::string> missing;
  if (units < 8) {
    missing.push_back(catalogue ? catalogue->util_password_missing_min_length()
                                : "at least 8 characters");
  }
  if (!lower) {
    missing.push_back(catalogue ? catalogue->util_password_missing_lowercase()
                                : "lowercase letter");
  }
  if (!upper) {
    missing.push_back(catalogue ? catalogue->util_password_missing_uppercase()
                                : "uppercase letter");
  }
  if (!digit) missing.push_back(catalogue ? catalogue->util_password_missing_digit() : "digit");
  if (!other) {
    missing.push_back(catalogue ? catalogue->util_password_missing_special() : "special character");
  }
  std::string joined;
  for (const auto& part : missing) {
    if (!joined.empty()) joined += ", ";
    joined += part;
  }
  return joined;
}

double UtilService::effectiveDevicePixelRatio(const Gtk::Widget& context) {
  return std::max(1, context.get_scale_factor());
}

const date::time_zone* UtilService::berlin() {
  // Looked up on the first call and kept. locate_zone throws for an unknown zone, and the next
  // call then tries again.
  static const date::time_zone* zone = date::locate_zone("Europe/Berlin");
  return zone;
}

}  // namespace mensalo
