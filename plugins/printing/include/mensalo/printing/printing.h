#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glibmm/refptr.h>
#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"

namespace Gtk {
class PrintOperation;
}

namespace mensalo::plugins {

// Starts a configured print operation; production shows the print dialog, tests export to a
// file. The operation's "done" signal (or a thrown Glib::Error) ends the call.
using PrintRunner =
    std::function<void(const Glib::RefPtr<Gtk::PrintOperation>& operation, GtkWindow* parent)>;

PrintRunner printDialogRunner();

// "pageCount" {pdf} -> whole number; "rasterPages" {pdf, scale, pages?} -> [{index, width,
// height, png}]; "printPdf" {pdf, name} -> true when printed, false when cancelled. An unreadable
// PDF answers the error "pdf_error", a failed print "print_failed".
class PrintingPlugin {
 public:
  PrintingPlugin(GtkWidget* view, PrintRunner runner);
  void handle(const std::string& method, const embedding::Json& arguments,
              std::shared_ptr<embedding::MethodResult> result);

 private:
  void print(const embedding::Json& arguments, std::shared_ptr<embedding::MethodResult> result);

  GtkWidget* view_;
  PrintRunner runner_;
};

}  // namespace mensalo::plugins
