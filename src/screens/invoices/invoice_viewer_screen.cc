/*
 * Downloads one invoice as PDF bytes, turns them into page pictures and offers the file for
 * saving. Attaching starts the download; when it succeeds the body is drawn with a spinner in the
 * preview, and the pages replace it once they are rasterized. A page that is shown larger than its
 * picture asks for a sharper one, which is drawn for that page alone after a short delay. The body
 * is thrown away and built again from the fields at each change of state, but the page widgets
 * belong to the screen and move into the new body. Work that resumes after a wait first tests the
 * weak token before it touches the screen.
 */
#include "src/screens/invoices/invoice_viewer_screen.h"
#include "src/widgets/circular_progress_indicator.h"

#include <gdkmm/pixbufloader.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/label_value.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/invoices/invoice_pdf_page.h"
#include "src/services/authentication_service.h"
#include "src/services/file_download_exception.h"
#include "src/services/invoice_service.h"
#include "src/services/pdf_preview_service.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/elevated_card.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kViewerGap = 15;
constexpr double kFrameRadius = 12;

// Clips what it holds to a rounded rectangle.
class RoundedFrame : public Gtk::Box {
 public:
  RoundedFrame() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    roundedRectPath(cr, 0, 0, get_allocated_width(), get_allocated_height(), kFrameRadius);
    setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainer);
    // The path is kept after filling because the clip on the next line uses it again. A plain fill
    // would clear it, and the clip would then leave nothing visible.
    cr->fill_preserve();
    cr->clip();
    // The children are drawn by the base class, so the clip has to be in place before this call.
    return Gtk::Box::on_draw(cr);
  }
};

Glib::RefPtr<Gdk::Pixbuf> pictureOf(const PdfPageImage& page) {
  auto loader = Gdk::PixbufLoader::create("png");
  loader->write(page.png.data(), page.png.size());
  // Closing ends the decoding, so the picture is asked for only afterwards. Bytes that cannot be
  // decoded raise a Glib::Error, which both callers catch.
  loader->close();
  return loader->get_pixbuf();
}

// The box expands to claim the free height, while the centre alignment keeps it at its natural
// size in the middle of that space.
Gtk::Widget* centred(Gtk::Widget* child) {
  auto* box = information::column(0);
  box->set_valign(Gtk::ALIGN_CENTER);
  box->set_halign(Gtk::ALIGN_CENTER);
  box->set_vexpand(true);
  box->pack_start(*child, false, false);
  return box;
}

}  // namespace

InvoiceViewerScreen::InvoiceViewerScreen(Invoice invoice)
    : Screen("screen_invoice_viewer"), invoice(std::move(invoice)) {}

InvoiceViewerScreen::~InvoiceViewerScreen() {
  themeWatch_.disconnect();
}

// The pointers are borrowed. They stay valid only until the next rasterizing replaces the pages.
std::vector<InvoicePdfPage*> InvoiceViewerScreen::pages() const {
  std::vector<InvoicePdfPage*> out;
  for (const auto& page : pages_)
    out.push_back(page.get());
  return out;
}

std::string InvoiceViewerScreen::titleFor(Gtk::Widget* context, const Invoice& invoice) {
  const std::string type = InvoiceService::invoiceTypeName(context, invoice);
  const std::string number = invoice.invoiceNumber.value_or("");
  // With one part missing the other stands alone, so no separator is left hanging. Type "Rechnung"
  // and number "R-100" give "Rechnung: R-100".
  if (type.empty()) return number;
  if (number.empty()) return type;
  // Without a widget to look the catalogue up from, the current one is used.
  auto l10n = context != nullptr ? AppLocalizations::of(*context) : AppLocalizations::current();
  return labelValue(l10n.get(), type, number);
}

void InvoiceViewerScreen::onAttached(ServiceProvider& provider) {
  invoiceService_ = &provider.service<InvoiceService>();
  authenticationService_ = &provider.service<AuthenticationService>();
  body_ = Gtk::make_managed<Gtk::Overlay>();
  body_->set_name("invoice_viewer_body");
  body_->set_vexpand(true);
  ContentScreenParams params;
  params.title = titleFor(this, invoice);
  params.scrollable = false;
  params.children = {body_};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content, true, true);
  content->show_all();
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  // The flag keeps a later attach from downloading the document again; from then on only an
  // explicit call to load does so.
  if (!loadStarted_) {
    loadStarted_ = true;
    unawaited(load());
  }
}

Future<void> InvoiceViewerScreen::load() {
  std::weak_ptr<bool> alive = aliveToken();
  // Each call takes a new number. If the retry starts load 2 while load 1 still waits, load 1
  // finds 2 in loads_ and leaves the state to its successor.
  const std::uint64_t load = ++loads_;
  isLoading_ = true;
  errorMessage_.reset();
  rebuild();
  std::shared_ptr<User> user = authenticationService_->currentUser;
  if (!user) {
    isLoading_ = false;
    // No request is made without a user. The error is wrapped as a download failure so that it
    // gets its text in the same way as a failed request.
    errorMessage_ = InvoiceService::downloadFailedMessage(
        this,
        std::make_exception_ptr(FileDownloadException(FileDownloadFailureKind::notAuthorized)));
    rebuild();
    co_return;
  }
  std::vector<std::uint8_t> bytes;
  std::exception_ptr failure;
  try {
    // The local shared pointer keeps the user alive during the download, even if the service drops
    // its own in the meantime.
    bytes = co_await invoiceService_->fetchInvoiceBytes(user, invoice);
  } catch (...) {
    failure = std::current_exception();
  }
  if (alive.expired() || load != loads_) co_return;
  isLoading_ = false;
  if (failure) {
    errorMessage_ = InvoiceService::downloadFailedMessage(this, failure);
  } else {
    pdfBytes_ = std::move(bytes);
    previewFailed_ = false;
  }
  // This redraw comes before the rasterizing, so the save button is there as soon as the bytes
  // are, while the pages are still being drawn.
  rebuild();
  if (pdfBytes_ && !failure) unawaited(rasterize());
}

// Draws all pages once at the first scale and builds a widget for each. The flag lets only one run
// go at a time; a call during a run returns at once.
Future<void> InvoiceViewerScreen::rasterize() {
  std::weak_ptr<bool> alive = aliveToken();
  if (!pdfBytes_ || rasterizing_) co_return;
  rasterizing_ = true;
  // On a window with scale factor 2 this gives 1.5 * 2 = 3 pixels per point, so a page 600 points
  // wide becomes 1800 pixels wide.
  const double scale = kFirstScale * std::max(1, get_scale_factor());
  std::vector<PdfPageImage> images;
  bool failed = false;
  try {
    images = co_await PdfPreviewService::rasterPages(*pdfBytes_, scale);
  } catch (...) {
    failed = true;
  }
  if (alive.expired()) co_return;
  rasterizing_ = false;
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> pictures;
  try {
    // All pictures are decoded before any page is built. One that fails makes the whole preview
    // fail, so pictures[i] below is never read past the end.
    for (const PdfPageImage& image : images)
      pictures.push_back(pictureOf(image));
  } catch (const Glib::Error&) {
    failed = true;
  }
  // A document that yields no pages counts as a failed preview too; otherwise the spinner for
  // missing pages would stay for good.
  previewFailed_ = failed || images.empty();
  // These three vectors run in parallel: one index means the same page in each, counted from 0 as
  // in the document. They must be emptied and filled together.
  pages_.clear();
  pageScales_.clear();
  sharpenTimers_.clear();
  if (!previewFailed_) {
    for (std::size_t i = 0; i < images.size(); ++i) {
      // The page gets its ratio of width to height, for example 1800 / 2400 = 0.75. The cast
      // avoids integer division, and the lower limit of 1 avoids dividing by zero.
      auto page = std::make_unique<InvoicePdfPage>(static_cast<double>(images[i].width) /
                                                   std::max(1, images[i].height));
      page->set_name("invoice_pdf_page_" + std::to_string(i));
      page->setPicture(pictures[i]);
      setAccessibleName(*page, titleFor(this, invoice) + " " + std::to_string(i + 1) + "/" +
                                   std::to_string(images.size()));
      page->onNeedsSharperPicture([this, i]() { sharpen(i); });
      pages_.push_back(std::move(page));
      pageScales_.push_back(scale);
      sharpenTimers_.push_back(std::make_unique<Timer>());
    }
  }
  rebuild();
}

void InvoiceViewerScreen::sharpen(std::size_t index) {
  if (index >= pages_.size() || !pdfBytes_) return;
  std::weak_ptr<bool> alive = aliveToken();
  // Zooming and resizing come in bursts: one sharper picture once they have settled.
  sharpenTimers_[index]->start(kSharpenDelayMs, [this, alive, index]() {
    // The pages may have been replaced during the delay, so the index is tested again here.
    if (alive.expired() || index >= pages_.size() || !pdfBytes_) return;
    InvoicePdfPage* page = pages_[index].get();
    // Width divided by scale gives the page width in points. A picture 900 pixels wide at 1.5
    // stands for 600 points; if 1500 pixels are wanted, the new scale is 1500 / 600 = 2.5.
    const double points = page->picture()->get_width() / pageScales_[index];
    const int wanted = std::min(kMaxPixelWidth, page->wantedPixelWidth());
    // A picture is only ever replaced by a wider one, so zooming out again costs no drawing. A
    // wish above kMaxPixelWidth is cut to it, and a page already that wide is left alone.
    if (points <= 0 || wanted <= page->picture()->get_width()) return;
    const double scale = wanted / points;
    PdfPreviewService::rasterPages(*pdfBytes_, scale, std::vector<int>{static_cast<int>(index)})
        .then([this, alive, index, scale](const Future<std::vector<PdfPageImage>>& done) {
          // The order of the tests matters: the token before any member, and the error before the
          // value is read.
          if (alive.expired() || done.hasError() || done.value().empty() ||
              index >= pages_.size()) {
            return;  // the page keeps the picture it has
          }
          try {
            pages_[index]->setPicture(pictureOf(done.value().front()));
            // Stored only after the new picture was decoded and set, so that the scale always
            // belongs to the picture shown. The next width in points is worked out from it.
            pageScales_[index] = scale;
          } catch (const Glib::Error&) {
          }
        });
  });
}

void InvoiceViewerScreen::rebuild() {
  if (body_ == nullptr) return;
  // The pages are taken out of their cards first. Deleting the old body would otherwise reach
  // widgets that pages_ still owns.
  for (const auto& page : pages_) {
    if (Gtk::Container* parent = page->get_parent()) parent->remove(*page);
  }
  for (Gtk::Widget* child : body_->get_children()) {
    static_cast<Gtk::Container*>(body_)->remove(*child);
    delete child;
  }
  // The old button was deleted with the body's children. Clearing the pointer makes
  // updateSaveButton build a new one.
  saveButton_ = nullptr;
  body_->add(*buildViewer());
  body_->show_all();
  // Comes after show_all, which would show the icon and the progress ring together.
  updateSaveButton();
}

void InvoiceViewerScreen::updateSaveButton() {
  if (body_ == nullptr) return;
  // Only a downloaded document can be saved.
  if (!pdfBytes_) return;
  // Built at most once for each body; later calls only switch its state.
  if (saveButton_ == nullptr) {
    saveButton_ = buildSaveButton();
    body_->add_overlay(*saveButton_);
    saveButton_->show_all();
  }
  // Changed in place: the button may be the one whose click got here.
  saveIcon_->set_visible(!isSaving_);
  saveProgress_->set_visible(isSaving_);
  saveButton_->set_sensitive(!isSaving_);
}

Gtk::Widget* InvoiceViewerScreen::buildViewer() {
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  // The order decides what is seen: loading hides an error, and an error hides a document
  // downloaded earlier.
  if (isLoading_) {
    auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
        40, 4, WidgetTheme::current().colorScheme.primary);
    spinner->set_name("invoice_viewer_loading");
    return centred(spinner);
  }
  if (errorMessage_) {
    auto* box = information::column(kViewerGap);
    box->set_name("invoice_viewer_error");
    Gtk::Label* text = information::label(
        *errorMessage_,
        information::styled(theme, theme.textTheme.bodyLarge, theme.colorScheme.onSurface),
        "invoice_viewer_error_text");
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->set_xalign(0.5);
    text->set_max_width_chars(60);
    box->pack_start(*text, false, false);
    Gtk::Widget* retry = makeFilledIconButton(
        icons::kRefresh, l10n ? l10n->screen_invoice_action_retry() : "Erneut versuchen");
    retry->set_name("invoice_retry");
    retry->set_halign(Gtk::ALIGN_CENTER);
    // The helper returns a plain widget, so the click signal is reached only through the cast.
    if (auto* button = dynamic_cast<Gtk::Button*>(retry)) {
      std::weak_ptr<bool> alive = aliveToken();
      // Reloading rebuilds the body, this button included: not from within its own click.
      button->signal_clicked().connect([this, alive]() {
        Scheduler::current().post([this, alive]() {
          if (!alive.expired()) unawaited(load());
        });
      });
    }
    box->pack_start(*retry, false, false);
    return centred(box);
  }
  if (!pdfBytes_) return information::column(0);
  return buildPreview();
}

Gtk::Widget* InvoiceViewerScreen::buildPreview() {
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  auto* frame = Gtk::make_managed<RoundedFrame>();
  frame->set_name("invoice_preview");
  frame->set_vexpand(true);
  // Three outcomes are told apart here: a failed preview shows a text, no pages yet means they are
  // still being drawn, and otherwise the pages are listed.
  if (previewFailed_) {
    Gtk::Label* text = information::label(
        l10n ? l10n->screen_invoice_preview_error() : std::string(),
        information::styled(theme, theme.textTheme.bodyLarge, theme.colorScheme.onSurface),
        "invoice_preview_error");
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->set_xalign(0.5);
    text->set_max_width_chars(60);
    frame->pack_start(*centred(text), true, true);
    return frame;
  }
  if (pages_.empty()) {
    auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
        40, 4, WidgetTheme::current().colorScheme.primary);
    spinner->set_name("invoice_preview_loading");
    frame->pack_start(*centred(spinner), true, true);
    return frame;
  }
  auto* list = information::column(8);
  list->property_margin() = 8;
  for (const auto& page : pages_) {
    // The sheet is white in every theme, like paper; only its shadow follows the colour scheme.
    auto* sheet = Gtk::make_managed<ElevatedCard>(kWhite, theme.colorScheme.shadow);
    sheet->setContent(*page, kViewerGap);
    list->pack_start(*sheet, false, false);
  }
  // Room at the end, so the last page can scroll out from under the save button.
  list->property_margin_bottom() = 80;
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("invoice_preview_scroller");
  // There is no sideways scrolling, so the pages have to fit the width of the window.
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_vexpand(true);
  scroller->add(*list);
  frame->pack_start(*scroller, true, true);
  return frame;
}

// Also sets saveProgress_ and saveIcon_, which updateSaveButton relies on. Both sit in the same
// row, and the caller decides which of them is visible.
Gtk::Button* InvoiceViewerScreen::buildSaveButton() {
  const Theme theme = ServiceProvider::theme(*this);
  const ColorScheme& scheme = theme.colorScheme;
  auto l10n = AppLocalizations::of(*this);
  const std::string label = l10n ? l10n->screen_invoice_action_save() : "Speichern";
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name("invoice_save_button");
  button->set_halign(Gtk::ALIGN_END);
  button->set_valign(Gtk::ALIGN_END);
  button->property_margin_end() = kViewerGap;
  button->property_margin_bottom() = kViewerGap;
  auto* row = information::row(10);
  row->property_margin_start() = 6;
  row->property_margin_end() = 8;
  auto* spinner = Gtk::make_managed<CircularProgressIndicator>(
      18, 2.5, WidgetTheme::current().colorScheme.primary);
  spinner->set_name("invoice_save_progress");
  spinner->set_valign(Gtk::ALIGN_CENTER);
  saveProgress_ = spinner;
  row->pack_start(*spinner, false, false);
  saveIcon_ = information::glyph(icons::kSave, 22, scheme.onPrimaryContainer);
  row->pack_start(*saveIcon_, false, false);
  row->pack_start(*information::label(label, information::styled(theme, theme.textTheme.labelLarge,
                                                                 scheme.onPrimaryContainer, 600)),
                  false, false);
  button->add(*row);
  setWidgetStylesheet(*button,
                      "button { border-radius: 16px; min-height: 56px; padding: 0 12px; "
                      "border: none; background-image: none; background-color: " +
                          scheme.primaryContainer.toCss() + "; box-shadow: 0 3px 6px " +
                          scheme.shadow.withAlpha(70).toCss() +
                          "; } button:disabled { background-color: " +
                          scheme.onSurface.withAlpha(30).toCss() + "; }");
  setAccessibleName(*button, label);
  std::weak_ptr<bool> alive = aliveToken();
  button->signal_clicked().connect([this, alive]() {
    if (!alive.expired()) unawaited(saveInvoice());
  });
  return button;
}

Future<void> InvoiceViewerScreen::saveInvoice() {
  // A second call while a save is running does nothing, and neither does one before the download
  // is done.
  if (!pdfBytes_ || isSaving_) co_return;
  std::weak_ptr<bool> alive = aliveToken();
  isSaving_ = true;
  updateSaveButton();
  try {
    co_await invoiceService_->saveInvoiceBytes(this, *pdfBytes_, invoice);
  } catch (...) {
    if (!alive.expired() && mounted()) {
      // co_await is not allowed inside a catch block, so the message is started and left to run.
      // The button becomes usable again without waiting for it to be closed.
      unawaited(UtilService::showError(
          *this, InvoiceService::downloadFailedMessage(this, std::current_exception())));
    }
  }
  if (alive.expired() || !mounted()) co_return;
  isSaving_ = false;
  updateSaveButton();
}

}  // namespace mensalo
