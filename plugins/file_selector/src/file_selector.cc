/*
 * Turns an "openFile" or "getSavePath" call into a native GTK file chooser and answers the chosen
 * path, null or an error. The handler builds the chooser from the arguments, so wrong shapes are
 * refused before a dialog appears, then gives it to the runner with a callback that holds the
 * call's result. The native runner returns once the chooser is shown; the answer comes later, from
 * the response signal. Until then the signal's slot keeps the chooser alive.
 */
#include "mensalo/file_selector/file_selector.h"

#include <glibmm/main.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/main.h>

#include <algorithm>

#include "mensalo/plugins/arguments.h"

namespace mensalo::plugins {
namespace {

// A missing or null key gives an empty list, while a single element that is no text refuses the
// whole call.
std::vector<std::string> textList(const Json& group, const char* key) {
  std::vector<std::string> texts;
  const Json* value = findValue(group, key);
  if (value == nullptr) return texts;
  if (!value->is_array()) throw ArgumentError(std::string("'") + key + "' must be a list");
  for (const Json& text : *value) {
    if (!text.is_string()) throw ArgumentError(std::string("'") + key + "' must hold texts");
    texts.push_back(text.get<std::string>());
  }
  return texts;
}

// Adds one filter per group, in the order of the call; without groups the chooser gets no filter.
void addTypeGroups(Gtk::FileChooserNative& chooser, const Json& arguments) {
  const Json* groups = findValue(arguments, "acceptedTypeGroups");
  if (groups == nullptr) return;
  if (!groups->is_array()) throw ArgumentError("'acceptedTypeGroups' must be a list");
  for (const Json& group : *groups) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name(optionalString(group, "label").value_or(""));
    for (const auto& mimeType : textList(group, "mimeTypes"))
      filter->add_mime_type(mimeType);
    for (auto extension : textList(group, "extensions")) {
      // ".pdf" and "pdf" both end as "*.pdf". An extension that is empty, or only a dot, is
      // dropped, since "*." would match just names ending in a dot.
      if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
      if (!extension.empty()) filter->add_pattern("*." + extension);
    }
    chooser.add_filter(filter);
  }
}

// A suggested name is a file name: a slash in it (say an invoice number "2024/17") would make
// the dialog save into another folder.
std::string asFileName(std::string name) {
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

// What a dialog keeps free around it inside the work area.
constexpr int kScreenMargin = 24;

// The dialog's own monitor comes first, but it is known only once the dialog has a GdkWindow. A
// display need not have a primary monitor, hence the last try with monitor 0. Without any monitor
// the area stays empty, and keepInside then leaves the dialog alone.
GdkRectangle monitorWorkArea(GtkWindow* dialog) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(dialog));
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(dialog)))
    monitor = gdk_display_get_monitor_at_window(display, window);
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// The dialog GTK shows for a native chooser that no portal serves, once it is shown; null else.
GtkWindow* shownFallbackDialog(GtkWindow* parent) {
  // The list belongs to the caller but the windows in it do not, so only the list is freed.
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* node = toplevels; node != nullptr; node = node->next) {
    auto* window = GTK_WINDOW(node->data);
    // The native chooser gives no access to its fallback dialog, so it is recognised by type,
    // visibility and parent. A null parent matches dialogs that have no parent.
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
        gtk_window_get_transient_for(window) == parent) {
      found = window;
    }
  }
  g_list_free(toplevels);
  return found;
}

}  // namespace

// For a 1366 x 768 area at 0,0 the limits are 1318 x 720. A 900 x 800 dialog at 200,-10 shrinks to
// 900 x 720; x may then lie between 24 and 442 and stays 200, while y can only be 24.
void keepInside(GtkWindow* dialog, const GdkRectangle& area) {
  if (area.width <= 0 || area.height <= 0) return;
  GdkGeometry limits{};
  // An area no larger than both margins would give a limit of zero or less, so at least one pixel
  // is kept.
  limits.max_width = std::max(1, area.width - 2 * kScreenMargin);
  limits.max_height = std::max(1, area.height - 2 * kScreenMargin);
  gtk_window_set_geometry_hints(dialog, nullptr, &limits, GDK_HINT_MAX_SIZE);
  int width = 0, height = 0;
  gtk_window_get_size(dialog, &width, &height);
  width = std::min(width, limits.max_width);
  height = std::min(height, limits.max_height);
  gtk_window_resize(dialog, width, height);
  // Placed when it was as tall as it wanted to be: moved back inside.
  int x = 0, y = 0;
  gtk_window_get_position(dialog, &x, &y);
  const int left = area.x + kScreenMargin, top = area.y + kScreenMargin;
  const int right = area.x + area.width - kScreenMargin - width;
  const int bottom = area.y + area.height - kScreenMargin - height;
  // std::clamp requires a lower bound that is not above the upper one. In an area too small for
  // the dialog, right or bottom can fall below left or top; the dialog then sits at the left or
  // top margin.
  gtk_window_move(dialog, std::clamp(x, left, std::max(left, right)),
                  std::clamp(y, top, std::max(top, bottom)));
}

Glib::RefPtr<Gtk::FileChooserNative> buildFileChooser(bool save, const Json& arguments,
                                                      GtkWindow* parent) {
  // Sets up gtkmm's wrapper classes, which Glib::wrap below depends on.
  Gtk::Main::init_gtkmm_internals();
  const auto confirm = optionalString(arguments, "confirmButtonText");
  // A null label makes GTK use its own default text for the button.
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      save ? "Save File" : "Open File", parent,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      confirm && !confirm->empty() ? confirm->c_str() : nullptr, nullptr);
  // The wrapper takes over the reference from the new call, so an ArgumentError thrown further
  // down still frees the chooser.
  Glib::RefPtr<Gtk::FileChooserNative> chooser = Glib::wrap(native);
  chooser->set_modal(true);
  chooser->set_local_only(true);
  addTypeGroups(*chooser.operator->(), arguments);
  if (auto folder = optionalString(arguments, "initialDirectory"); folder && !folder->empty()) {
    chooser->set_current_folder(*folder);
  }
  // A suggested name is read only for saving; "openFile" ignores it whatever its type.
  if (save) {
    chooser->set_do_overwrite_confirmation(true);
    if (auto name = optionalString(arguments, "suggestedName"); name && !name->empty()) {
      chooser->set_current_name(asFileName(*name));
    }
  }
  return chooser;
}

FileDialogRunner nativeDialogRunner(WorkArea workArea) {
  if (!workArea) workArea = monitorWorkArea;
  return [workArea](const Glib::RefPtr<Gtk::FileChooserNative>& chooser, FileDialogDone done) {
    // The response slot owns the chooser until the answer; the idle then breaks that cycle.
    auto keep = std::make_shared<Glib::RefPtr<Gtk::FileChooserNative>>(chooser);
    // Shared by the copies of the slot, so that a repeated response cannot call done twice.
    auto answered = std::make_shared<bool>(false);
    chooser->signal_response().connect([keep, answered, done](int response) {
      if (*answered) return;
      *answered = true;
      std::optional<std::string> path;
      // Accepting a place without a local file name gives an empty text, which the callback in
      // handle tells apart from the missing path of a cancelled dialog.
      if (response == GTK_RESPONSE_ACCEPT) path = (*keep)->get_filename();
      done(path);
      // Waits for the main loop, because a reset here could destroy the chooser while its own
      // signal is still running.
      Glib::signal_idle().connect_once([keep] { keep->reset(); });
    });
    // Must come before the search below, which finds visible dialogs only. When a portal shows the
    // chooser, there is no such dialog and nothing is resized.
    chooser->show();
    GtkWindow* parent = gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(chooser->gobj()));
    if (GtkWindow* dialog = shownFallbackDialog(parent)) keepInside(dialog, workArea(dialog));
  };
}

FileSelectorPlugin::FileSelectorPlugin(GtkWidget* view, FileDialogRunner runner)
    : view_(view), runner_(std::move(runner)) {}

void FileSelectorPlugin::handle(const std::string& method, const Json& arguments,
                                std::shared_ptr<MethodResult> result) {
  answerGuarded(result, [&] {
    if (method != "openFile" && method != "getSavePath") {
      result->notImplemented();
      return;
    }
    // The parent is looked up for each call, so it is the window the view is in at that moment.
    auto chooser = buildFileChooser(method == "getSavePath", arguments, toplevelWindowOf(view_));
    runner_(chooser, [result](std::optional<std::string> path) {
      if (!path) {
        result->success(nullptr);
      } else if (path->empty()) {
        // Only places with a local path can be written by the application.
        result->error("unsupported_location", "The chosen place has no local path");
      } else {
        result->success(*path);
      }
    });
  });
}

}  // namespace mensalo::plugins
