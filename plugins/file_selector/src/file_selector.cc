#include "mensalo/file_selector/file_selector.h"

#include <glibmm/main.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/main.h>

#include <algorithm>

#include "mensalo/plugins/arguments.h"

namespace mensalo::plugins {
namespace {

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

}  // namespace

Glib::RefPtr<Gtk::FileChooserNative> buildFileChooser(bool save, const Json& arguments,
                                                      GtkWindow* parent) {
  Gtk::Main::init_gtkmm_internals();
  const auto confirm = optionalString(arguments, "confirmButtonText");
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      save ? "Save File" : "Open File", parent,
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      confirm && !confirm->empty() ? confirm->c_str() : nullptr, nullptr);
  Glib::RefPtr<Gtk::FileChooserNative> chooser = Glib::wrap(native);
  chooser->set_modal(true);
  chooser->set_local_only(true);
  addTypeGroups(*chooser.operator->(), arguments);
  if (auto folder = optionalString(arguments, "initialDirectory"); folder && !folder->empty()) {
    chooser->set_current_folder(*folder);
  }
  if (save) {
    chooser->set_do_overwrite_confirmation(true);
    if (auto name = optionalString(arguments, "suggestedName"); name && !name->empty()) {
      chooser->set_current_name(asFileName(*name));
    }
  }
  return chooser;
}

FileDialogRunner nativeDialogRunner() {
  return [](const Glib::RefPtr<Gtk::FileChooserNative>& chooser, FileDialogDone done) {
    // The response slot owns the chooser until the answer; the idle then breaks that cycle.
    auto keep = std::make_shared<Glib::RefPtr<Gtk::FileChooserNative>>(chooser);
    auto answered = std::make_shared<bool>(false);
    chooser->signal_response().connect([keep, answered, done](int response) {
      if (*answered) return;
      *answered = true;
      std::optional<std::string> path;
      if (response == GTK_RESPONSE_ACCEPT) path = (*keep)->get_filename();
      done(path);
      Glib::signal_idle().connect_once([keep] { keep->reset(); });
    });
    chooser->show();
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
