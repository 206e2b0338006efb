#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glibmm/refptr.h>
#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"

namespace Gtk {
class FileChooserNative;
}

namespace mensalo::plugins {

// Answers a chosen path, or nothing when the user cancelled.
using FileDialogDone = std::function<void(std::optional<std::string> path)>;

// Shows a configured chooser and calls done once; tests replace it to answer the dialog.
using FileDialogRunner =
    std::function<void(const Glib::RefPtr<Gtk::FileChooserNative>& chooser, FileDialogDone done)>;

// The part of the screen a dialog may cover (the work area of its monitor); tests give their own.
using WorkArea = std::function<GdkRectangle(GtkWindow* dialog)>;

// Shows the chooser. The dialog GTK shows for it on a desktop without a file chooser portal is
// kept inside the work area: its own default height can pass a small screen's, cutting off its
// buttons.
FileDialogRunner nativeDialogRunner(WorkArea workArea = {});

// Fits the dialog into the area, a margin from its edges, and keeps it from growing beyond it.
void keepInside(GtkWindow* dialog, const GdkRectangle& area);

// The chooser for "openFile" (save false) or "getSavePath" (save true) with the call's type
// groups, suggested name, initial folder and confirm text; throws ArgumentError on bad shapes.
Glib::RefPtr<Gtk::FileChooserNative> buildFileChooser(bool save, const embedding::Json& arguments,
                                                      GtkWindow* parent);

// "openFile" and "getSavePath" -> path text, or null when cancelled.
class FileSelectorPlugin {
 public:
  FileSelectorPlugin(GtkWidget* view, FileDialogRunner runner);
  void handle(const std::string& method, const embedding::Json& arguments,
              std::shared_ptr<embedding::MethodResult> result);

 private:
  GtkWidget* view_;
  FileDialogRunner runner_;
};

}  // namespace mensalo::plugins
