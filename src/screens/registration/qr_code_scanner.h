#pragma once

#include <gtkmm/overlay.h>
#include <sigc++/connection.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "mensalo/async/scheduler.h"
#include "src/enums/app_lifecycle_state.h"

namespace Cairo {
class Context;
}

namespace mensalo {

// What the camera recognised in one picture: the raw text of each code (none for a code
// without text).
struct BarcodeCapture {
  std::vector<std::optional<std::string>> rawValues;
};

// The camera barcode scanner the screen asks for: started, stopped and released by the screen,
// delivering its captures while it runs.
class BarcodeScannerController {
 public:
  virtual ~BarcodeScannerController() = default;
  // Whether a camera serves it; without one nothing is ever captured.
  virtual bool available() const = 0;
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual Future<void> release() = 0;
  virtual Stream<BarcodeCapture> captures() = 0;
  // The camera picture filling its box (managed), or null without a camera.
  virtual Gtk::Widget* createPreview() = 0;

  // Makes the controllers of new scanners; the default makes one without a camera, as this
  // desktop has none. Tests put a capture source of their own here.
  using Factory = std::function<std::unique_ptr<BarcodeScannerController>()>;
  static void setFactory(Factory factory);
  static std::unique_ptr<BarcodeScannerController> create();
};

struct CutoutInsets {
  double left = 15, top = 15, right = 15, bottom = 15;
};

// The frame around the clear window of the scanner: the box minus a rounded window, filled by
// the even-odd rule.
struct CutoutClipper {
  CutoutInsets cutoutInsets;
  double cutoutRadius = 16;

  void addPath(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  // The clear window of a box: x, y, width, height.
  std::array<double, 4> window(double width, double height) const;
};

// The camera's picture under a blurred frame with a clear rounded window. Of the captures, one
// is taken a second (those in between are dropped); its distinct texts go to onScan in the order
// first seen. The camera runs while the scanner exists and the application is not inactive.
class QRCodeScanner : public Gtk::Overlay {
 public:
  static constexpr std::int64_t kThrottleMs = 1000;

  QRCodeScanner(std::function<void(const std::optional<std::string>&)> onScan,
                CutoutInsets cutoutInsets = {}, double cutoutRadius = 16,
                std::string noCameraText = {});
  ~QRCodeScanner() override;

  // What the application's window reports (tests call it directly).
  void didChangeAppLifecycleState(AppLifecycleState state);
  // Whether new scanners follow their window's activity (the default). Tests on a shared display,
  // where other windows take the focus at random, report the lifecycle themselves instead.
  static void setFollowsWindowActivity(bool follows);
  void handleBarcode(const BarcodeCapture& capture);

  const CutoutClipper& clipper() const { return clipper_; }
  bool cameraAvailable() const;
  bool cameraRunning() const { return running_; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previousToplevel) override;
  // The whole scanner is clipped to a rounded box.
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void subscribe();
  void startCamera();
  void stopCamera();
  bool drawFrame(const Cairo::RefPtr<Cairo::Context>& cr);

  std::function<void(const std::optional<std::string>&)> onScan_;
  CutoutClipper clipper_;
  std::unique_ptr<BarcodeScannerController> controller_;
  Subscription captures_;
  Timer timer_;
  bool running_ = false;
  sigc::connection windowActive_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
