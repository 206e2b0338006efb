/*
 * Answers page counts and page images of a PDF at once, and prints a PDF through a GTK print
 * operation that may outlast the call. For counts and images the document lives only inside the
 * handler. For printing it moves into a PrintJob in a static list, because pages are drawn later
 * from the main loop. The job's result is answered when the operation signals done or its start
 * throws, and an idle callback then removes the job.
 */
#include "mensalo/printing/printing.h"

#include <glibmm/main.h>
#include <gtkmm/main.h>
#include <gtkmm/printoperation.h>

#include <cmath>

#include "mensalo/plugins/arguments.h"
#include "mensalo/printing/pdf_document.h"

namespace mensalo::plugins {
namespace {

constexpr const char* kPdfError = "pdf_error";
constexpr const char* kPrintFailed = "print_failed";

// Whole numbers and fractions are both accepted. Zero, negative and non-finite values are refused
// here, before they can reach the size calculation of a page image.
double requireScale(const Json& arguments) {
  const Json* value = findValue(arguments, "scale");
  if (value == nullptr || !value->is_number()) throw ArgumentError("'scale' must be a number");
  const double scale = value->get<double>();
  if (!std::isfinite(scale) || scale <= 0) throw ArgumentError("'scale' must be above 0");
  return scale;
}

// No "pages" key means every page, but an empty list means none. Order and repeats are kept: [2,
// 0, 2] gives three images.
std::vector<int> requestedPages(const Json& arguments, int pageCount) {
  std::vector<int> pages;
  const Json* value = findValue(arguments, "pages");
  if (value == nullptr) {
    for (int i = 0; i < pageCount; ++i)
      pages.push_back(i);
    return pages;
  }
  if (!value->is_array()) throw ArgumentError("'pages' must be a list");
  for (const Json& index : *value) {
    // The type is tested first because get throws on a text. The range is tested as long long,
    // before narrowing to int, so that 4294967296 is refused and not taken for page 0.
    if (!index.is_number_integer() || index.get<long long>() < 0 ||
        index.get<long long>() >= pageCount) {
      throw ArgumentError("'pages' holds an index that is no page of the PDF");
    }
    pages.push_back(index.get<int>());
  }
  return pages;
}

// One print in flight: the document it draws and the operation, kept until "done".
struct PrintJob {
  // Members are destroyed in reverse order, so the document outlives the operation whose draw slot
  // points to it.
  std::unique_ptr<PdfDocument> document;
  Glib::RefPtr<Gtk::PrintOperation> operation;
  std::shared_ptr<MethodResult> result;
};

}  // namespace

PrintRunner printDialogRunner() {
  return [](const Glib::RefPtr<Gtk::PrintOperation>& operation, GtkWindow* parent) {
    // Lets run return while the dialog or the printing is still going on; its return value is
    // therefore not used, and the outcome is taken from the done signal.
    operation->set_allow_async(true);
    if (parent != nullptr) {
      operation->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG, *Glib::wrap(parent));
    } else {
      operation->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG);
    }
  };
}

PrintingPlugin::PrintingPlugin(GtkWidget* view, PrintRunner runner)
    : view_(view), runner_(std::move(runner)) {
  // Prepares gtkmm's wrapper classes before a print operation is created or a window wrapped.
  Gtk::Main::init_gtkmm_internals();
}

void PrintingPlugin::handle(const std::string& method, const Json& arguments,
                            std::shared_ptr<MethodResult> result) {
  answerGuarded(result, [&] {
    if (method != "pageCount" && method != "rasterPages" && method != "printPdf") {
      result->notImplemented();
      return;
    }
    if (method == "printPdf") {
      print(arguments, result);
      return;
    }
    const auto& bytes = requireBytes(arguments, "pdf");
    // PdfError is caught here to get its own code; answerGuarded would report it as an internal
    // error. An ArgumentError passes through to answerGuarded.
    try {
      PdfDocument document(bytes);
      if (method == "pageCount") {
        result->success(document.pageCount());
        return;
      }
      const double scale = requireScale(arguments);
      // Collected in full before answering, so a page that fails gives an error and no partial
      // list.
      Json pages = Json::array();
      for (int index : requestedPages(arguments, document.pageCount())) {
        RasterPage page = document.raster(index, scale);
        pages.push_back(Json{{"index", page.index},
                             {"width", page.width},
                             {"height", page.height},
                             {"png", Json::binary(std::move(page.png))}});
      }
      result->success(std::move(pages));
    } catch (const PdfError& e) {
      result->error(kPdfError, e.what());
    }
  });
}

void PrintingPlugin::print(const Json& arguments, std::shared_ptr<MethodResult> result) {
  // Called inside handle's guard, so an ArgumentError for a missing or wrong "pdf" is answered
  // there.
  auto job = std::make_shared<PrintJob>();
  try {
    job->document = std::make_unique<PdfDocument>(requireBytes(arguments, "pdf"));
  } catch (const PdfError& e) {
    result->error(kPdfError, e.what());
    return;
  }
  const std::string name = optionalString(arguments, "name").value_or("");
  job->result = result;
  job->operation = Gtk::PrintOperation::create();
  // GTK asks for the pages 0 to n - 1, the same numbering that PdfDocument::page uses.
  job->operation->set_n_pages(job->document->pageCount());
  if (!name.empty()) job->operation->set_job_name(name);

  // The draw slot gets a plain pointer, since a shared job in a slot of its own operation would
  // form a cycle that is never freed.
  PdfDocument* document = job->document.get();
  job->operation->signal_draw_page().connect(
      [document](const Glib::RefPtr<Gtk::PrintContext>& context, int pageNumber) {
        PopplerPage* page = document->page(pageNumber);
        if (page == nullptr) return;
        drawPageFitted(page, context->get_cairo_context()->cobj(), context->get_width(),
                       context->get_height());
      });
  // The slot holds the job only weakly; the pending-jobs list keeps it until the end.
  static std::vector<std::shared_ptr<PrintJob>> pending;
  // Added before the runner starts, because once this function returns the list is what keeps the
  // job alive.
  pending.push_back(job);
  std::weak_ptr<PrintJob> weakJob = job;
  // Only an applied print answers true and only a cancelled one false; other outcomes are errors.
  // Once the job is gone, the lock fails and a late call does nothing.
  auto finish = [weakJob](Gtk::PrintOperationResult outcome, const std::string& failure) {
    auto job = weakJob.lock();
    if (!job) return;
    if (outcome == Gtk::PRINT_OPERATION_RESULT_APPLY) {
      job->result->success(true);
    } else if (outcome == Gtk::PRINT_OPERATION_RESULT_CANCEL) {
      job->result->success(false);
    } else {
      job->result->error(kPrintFailed, failure.empty() ? "Printing failed" : failure);
    }
    // Released from the main loop, never inside the operation's own signal.
    Glib::signal_idle().connect_once([job] { std::erase(pending, job); });
  };
  job->operation->signal_done().connect([finish, weakJob](Gtk::PrintOperationResult outcome) {
    // GTK keeps the cause inside the operation. It is fetched for the error outcome only, and its
    // text is copied before the error is freed.
    std::string failure;
    if (auto job = weakJob.lock(); job && outcome == Gtk::PRINT_OPERATION_RESULT_ERROR) {
      GError* error = nullptr;
      gtk_print_operation_get_error(job->operation->gobj(), &error);
      if (error != nullptr) failure = error->message;
      g_clear_error(&error);
    }
    finish(outcome, failure);
  });
  // A start that throws takes the same path as the done signal, so the call gets its answer and
  // the job leaves the pending list.
  try {
    runner_(job->operation, toplevelWindowOf(view_));
  } catch (const Glib::Error& e) {
    finish(Gtk::PRINT_OPERATION_RESULT_ERROR, e.what());
  }
}

}  // namespace mensalo::plugins
