#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"
#include "src/models/invoice.h"
#include "src/screens/screen.h"

namespace Gtk {
class Box;
class Button;
class Overlay;
}  // namespace Gtk

namespace mensalo {

class AuthenticationService;
class InvoicePdfPage;
class InvoiceService;

// One invoice: downloads its PDF, shows the pages at the window's scale (each zoomed and panned
// on its own) and saves the file where the user chooses.
class InvoiceViewerScreen : public Screen {
 public:
  // The first pictures are drawn at this many pixels per point (times the window's scale); a
  // page shown larger gets a sharper one.
  static constexpr double kFirstScale = 1.5;
  static constexpr int kMaxPixelWidth = 3600;
  static constexpr std::int64_t kSharpenDelayMs = 150;

  explicit InvoiceViewerScreen(Invoice invoice);
  ~InvoiceViewerScreen() override;

  const Invoice invoice;

  // The type name and the number, each where not empty, joined by ": ".
  static std::string titleFor(Gtk::Widget* context, const Invoice& invoice);

  // Downloads the document (again, from the retry button).
  Future<void> load();
  // Saves the downloaded document; a failure is shown and the document stays.
  Future<void> saveInvoice();

  bool isLoading() const { return isLoading_; }
  bool isSaving() const { return isSaving_; }
  const std::optional<std::vector<std::uint8_t>>& pdfBytes() const { return pdfBytes_; }
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  // The preview could not be drawn (the document can still be saved).
  bool previewFailed() const { return previewFailed_; }
  std::vector<InvoicePdfPage*> pages() const;

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();
  void updateSaveButton();
  Gtk::Widget* buildViewer();
  Gtk::Widget* buildPreview();
  Gtk::Button* buildSaveButton();
  Future<void> rasterize();
  void sharpen(std::size_t index);

  InvoiceService* invoiceService_ = nullptr;
  AuthenticationService* authenticationService_ = nullptr;
  std::optional<std::vector<std::uint8_t>> pdfBytes_;
  bool isLoading_ = true;
  bool isSaving_ = false;
  std::optional<std::string> errorMessage_;
  bool loadStarted_ = false;
  bool previewFailed_ = false;
  bool rasterizing_ = false;
  // Per page: the pixels per point of its picture.
  std::vector<double> pageScales_;
  // Owned here, so that they keep their zoom when the frame around them is built again.
  std::vector<std::unique_ptr<InvoicePdfPage>> pages_;
  Gtk::Button* saveButton_ = nullptr;
  Gtk::Widget* saveIcon_ = nullptr;
  Gtk::Widget* saveProgress_ = nullptr;
  std::vector<std::unique_ptr<Timer>> sharpenTimers_;
  std::uint64_t loads_ = 0;
  Gtk::Overlay* body_ = nullptr;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
