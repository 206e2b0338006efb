/*
 * Shows a camera preview under a frame with a clear rounded window and reports the texts of the
 * codes it recognises. A replaceable factory supplies the controller, with NoCameraController as
 * the fallback; a controller without a preview gets a notice in place of the picture. Captures
 * flow from the controller's stream into handleBarcode, which waits for a timer before it calls
 * onScan_. The subscription and the camera are switched together as the window gains or loses
 * activity, and the destructor ends both before the controller is released.
 */
#include "src/screens/registration/qr_code_scanner.h"
#include "src/extensions/icon_glyphs.h"

#include <cairomm/context.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

#include "mensalo/ui/icon_glyph.h"
#include "src/widgets/backdrop_blur.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr double kBlurSigma = 10;

// The scanner of a desktop without a camera: it runs, and sees nothing.
class NoCameraController final : public BarcodeScannerController {
 public:
  bool available() const override { return false; }
  void start() override {}
  void stop() override {}
  Future<void> release() override { return Future<void>::ready(); }
  // Nothing is ever sent on this stream, so the scanner can subscribe to it exactly as it would
  // with a camera.
  Stream<BarcodeCapture> captures() override { return captures_.stream(); }
  Gtk::Widget* createPreview() override { return nullptr; }

 private:
  Broadcast<BarcodeCapture> captures_;
};

// The setting lives inside the function and is returned by reference, so that the setter can write
// it. It is read when a scanner's place in the widget tree changes, not at each change of
// activity.
bool& followsWindowActivity() {
  static bool follows = true;
  return follows;
}

BarcodeScannerController::Factory& factoryRef() {
  static BarcodeScannerController::Factory factory;
  return factory;
}

}  // namespace

// This counts for scanners constructed afterwards, since each takes its controller once, in its
// constructor. An empty factory brings back the default.
void BarcodeScannerController::setFactory(Factory factory) {
  factoryRef() = std::move(factory);
}

std::unique_ptr<BarcodeScannerController> BarcodeScannerController::create() {
  if (factoryRef()) {
    // A factory may return null to decline; callers still get a controller and need no check of
    // their own.
    if (auto controller = factoryRef()()) return controller;
  }
  return std::make_unique<NoCameraController>();
}

// With insets of 15, a box of 400 by 300 has its window at 15, 15 with a size of 370 by 270. A box
// narrower than both insets, say 20, would give -10 and is held at 0.
std::array<double, 4> CutoutClipper::window(double width, double height) const {
  return {cutoutInsets.left, cutoutInsets.top,
          std::max(0.0, width - cutoutInsets.right - cutoutInsets.left),
          std::max(0.0, height - cutoutInsets.bottom - cutoutInsets.top)};
}

// Under the even-odd rule a point in the window is enclosed by both shapes and stays out, while
// one in the frame is enclosed once and counts as inside. The rule stays set on the context, so
// the caller saves and restores around this call.
void CutoutClipper::addPath(const Cairo::RefPtr<Cairo::Context>& cr, double width,
                            double height) const {
  cr->rectangle(0, 0, width, height);
  auto [x, y, w, h] = window(width, height);
  roundedRectPath(cr, x, y, w, h, cutoutRadius);
  cr->set_fill_rule(Cairo::FILL_RULE_EVEN_ODD);
}

QRCodeScanner::QRCodeScanner(std::function<void(const std::optional<std::string>&)> onScan,
                             CutoutInsets cutoutInsets, double cutoutRadius,
                             std::string noCameraText)
    : onScan_(std::move(onScan)),
      clipper_{cutoutInsets, cutoutRadius},
      controller_(BarcodeScannerController::create()) {
  set_name("qr_code_scanner");
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  Gtk::Widget* preview = controller_->createPreview();
  // The missing preview decides on the notice, not available().
  if (preview == nullptr) {
    // No camera: the clear window says so.
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    column->set_name("qr_code_scanner_no_camera");
    column->set_valign(Gtk::ALIGN_CENTER);
    column->set_halign(Gtk::ALIGN_CENTER);
    column->property_margin() = 40;
    auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kNoPhotography, 48);
    icon->setColor(toRgba(scheme.onSurfaceVariant));
    column->pack_start(*icon, false, false);
    auto* text = Gtk::make_managed<Gtk::Label>(noCameraText);
    text->set_name("qr_code_scanner_no_camera_text");
    text->set_line_wrap(true);
    text->set_justify(Gtk::JUSTIFY_CENTER);
    text->set_max_width_chars(40);
    text->get_style_context()->add_class("text-bodyLarge");
    setWidgetCss(*text, "color:" + scheme.onSurface.toCss() + ";");
    column->pack_start(*text, false, false);
    auto* ground = Gtk::make_managed<Gtk::Box>();
    setWidgetCss(*ground, "background-color:" + scheme.surfaceContainerHighest.toCss() + ";");
    ground->pack_start(*column, true, true);
    preview = ground;
  }
  preview->set_hexpand(true);
  preview->set_vexpand(true);
  add(*preview);

  auto* frame = Gtk::make_managed<Gtk::DrawingArea>();
  frame->set_name("qr_code_scanner_frame");
  frame->signal_draw().connect(sigc::mem_fun(*this, &QRCodeScanner::drawFrame), false);
  add_overlay(*frame);
  // The frame covers the whole preview; without this it would take the pointer events meant for
  // what lies below.
  set_overlay_pass_through(*frame, true);
  show_all();

  // Listening begins before the camera starts, so that no early capture is missed.
  subscribe();
  startCamera();
}

QRCodeScanner::~QRCodeScanner() {
  *alive_ = false;
  // The window signal, the subscription and the timer all have callbacks that use this object, so
  // they are cut before the rest is taken down.
  windowActive_.disconnect();
  captures_.cancel();
  timer_.cancel();
  stopCamera();
  // The release completes later; the controller goes with it.
  std::shared_ptr<BarcodeScannerController> controller(controller_.release());
  // controller_.release() above only gives up the unique_ptr's ownership; this release() is the
  // controller's own asynchronous one. The empty callback exists to hold the shared pointer until
  // it completes.
  controller->release().then([controller](const Future<void>&) {});
}

bool QRCodeScanner::cameraAvailable() const {
  return controller_->available();
}

void QRCodeScanner::subscribe() {
  std::weak_ptr<bool> alive = alive_;
  captures_ = controller_->captures().listen([this, alive](const BarcodeCapture& capture) {
    if (!alive.expired()) handleBarcode(capture);
  });
}

void QRCodeScanner::startCamera() {
  controller_->start();
  running_ = true;
}

void QRCodeScanner::stopCamera() {
  // A scanner destroyed while its window is inactive has already been stopped; the flag keeps the
  // controller from being stopped twice.
  if (!running_) return;
  controller_->stop();
  running_ = false;
}

// Both the window signal and direct callers come in here. States other than resumed and inactive
// change nothing.
void QRCodeScanner::didChangeAppLifecycleState(AppLifecycleState state) {
  if (state == AppLifecycleState::resumed) {
    subscribe();
    startCamera();
  } else if (state == AppLifecycleState::inactive) {
    captures_.cancel();
    stopCamera();
  }
}

void QRCodeScanner::setFollowsWindowActivity(bool follows) {
  followsWindowActivity() = follows;
}

void QRCodeScanner::on_hierarchy_changed(Gtk::Widget* previousToplevel) {
  Gtk::Overlay::on_hierarchy_changed(previousToplevel);
  // The handler holds a bare pointer to the window it was connected to, so the old connection goes
  // before a new window is looked up.
  windowActive_.disconnect();
  if (!followsWindowActivity()) return;
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  // For a widget outside any window get_toplevel gives the topmost container instead, so the cast
  // and the check leave such a scanner unconnected.
  if (window == nullptr || !window->get_is_toplevel()) return;
  windowActive_ = window->property_is_active().signal_changed().connect([this, window]() {
    didChangeAppLifecycleState(window->is_active() ? AppLifecycleState::resumed
                                                   : AppLifecycleState::inactive);
  });
}

void QRCodeScanner::handleBarcode(const BarcodeCapture& capture) {
  // The running timer is also the lock. A capture at 0 ms starts it, those at 200 and 900 ms are
  // dropped, and the first is delivered at 1000 ms. A capture without codes does not start the
  // wait.
  if (capture.rawValues.empty() || timer_.isActive()) return;
  std::weak_ptr<bool> alive = alive_;
  timer_.start(kThrottleMs, [this, alive, capture]() {
    std::vector<std::optional<std::string>> distinct;
    // The values A, none, A give A, none: a code without text counts as a value of its own and is
    // reported once.
    for (const auto& value : capture.rawValues) {
      if (std::find(distinct.begin(), distinct.end(), value) == distinct.end()) {
        distinct.push_back(value);
      }
    }
    // A handler may take the scanner off the screen: the copy lives on without it.
    auto onScan = onScan_;
    for (const auto& value : distinct) {
      if (alive.expired()) return;
      if (onScan) onScan(value);
    }
  });
}

bool QRCodeScanner::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The clip must be in place before the base class draws the preview and the frame, as it rounds
  // the corners of both.
  cr->save();
  roundedRectPath(cr, 0, 0, get_allocated_width(), get_allocated_height(), clipper_.cutoutRadius);
  cr->clip();
  bool handled = Gtk::Overlay::on_draw(cr);
  cr->restore();
  return handled;
}

bool QRCodeScanner::drawFrame(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width(), h = get_allocated_height();
  cr->save();
  clipper_.addPath(cr, w, h);
  cr->clip();
  // The frame is tinted even if no blurred picture comes back. The tint is translucent and goes on
  // last, so that the blur shows through it.
  if (auto blurred =
          blurredBackdropFromTarget(cr, static_cast<int>(w), static_cast<int>(h), kBlurSigma)) {
    cr->set_source(blurred, 0, 0);
    cr->paint();
  }
  setSourceColor(cr, WidgetTheme::current().colorScheme.surface.withAlpha(180));
  cr->paint();
  cr->restore();
  // Returning false lets the drawing go on to other handlers.
  return false;
}

}  // namespace mensalo
