/*
 * Tests QR scanning with a fake camera, first in a scanner on its own and then inside the
 * registration wizard. A capture fed into the fake's broadcast reaches the scanner, waits out the
 * throttle time and arrives at a callback or at the wizard, which loads the school, and the group
 * if the code names one, from the simulator. The camera factory and the window-activity switch are
 * static, so the fixture sets them for each test and puts them back afterwards. Tests with a
 * camera call useCamera before a scanner exists.
 */
#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtest/gtest.h>

#include "src/screens/registration/qr_code_scanner.h"
#include "src/widgets/drop_down.h"
#include "tests/screens/registration/registration_screen_fixture.h"

namespace mensalo::testing {
namespace {

// A camera the test holds: it records starts and stops and delivers the captures it is fed.
struct FakeCamera {
  // The counters live outside the controller, so a test can still read them once the scanner and
  // its controller are gone.
  int starts = 0;
  int stops = 0;
  int releases = 0;
  Broadcast<BarcodeCapture> captures;
};

// Forwards each call to the shared FakeCamera. A second controller made by the factory would add
// to the same counters.
class FakeController final : public BarcodeScannerController {
 public:
  explicit FakeController(FakeCamera& camera) : camera_(camera) {}
  bool available() const override { return true; }
  void start() override { ++camera_.starts; }
  void stop() override { ++camera_.stops; }
  Future<void> release() override {
    ++camera_.releases;
    // The future is already complete, so code that waits for the release goes on without another
    // turn of the main loop.
    return Future<void>::ready();
  }
  Stream<BarcodeCapture> captures() override { return camera_.captures.stream(); }
  Gtk::Widget* createPreview() override {
    // A managed widget belongs to the container it is added to, so the caller has to place it and
    // nobody deletes it by hand.
    auto* picture = Gtk::make_managed<Gtk::Box>();
    picture->set_name("fake_camera_picture");
    setWidgetCss(*picture, "background-color:#3a6b35;");
    return picture;
  }

 private:
  FakeCamera& camera_;
};

class RegistrationScannerTest : public RegistrationScreenFixture {
 protected:
  void useCamera() {
    BarcodeScannerController::setFactory(
        [this]() { return std::make_unique<FakeController>(camera); });
  }
  // The tests report the lifecycle themselves: other tests' windows take the display's focus.
  RegistrationScannerTest() { QRCodeScanner::setFollowsWindowActivity(false); }
  // Both settings outlast the test object. Left in place, the factory would keep a lambda that
  // captures a destroyed fixture.
  ~RegistrationScannerTest() override {
    BarcodeScannerController::setFactory({});
    QRCodeScanner::setFollowsWindowActivity(true);
  }

  // Each element is one code of the same capture, and nullopt is a code without text. The run
  // afterwards delivers the capture, but not yet the scanner's delayed result.
  void capture(std::vector<std::optional<std::string>> values) {
    camera.captures.add(BarcodeCapture{std::move(values)});
    run();
  }

  FakeCamera camera;
};

// No factory is set here, so the scanner finds no camera and shows the notice instead. Changing
// the tab removes the scanner altogether, which is why scanner() is null again.
TEST_F(RegistrationScannerTest, ThisDesktopHasNoCameraAndSaysSo) {
  start();
  activate("registration_tab_scan");
  ASSERT_NE(wizard->scanner(), nullptr);
  EXPECT_FALSE(wizard->scanner()->cameraAvailable());
  EXPECT_TRUE(shown("qr_code_scanner_no_camera"));
  EXPECT_EQ(labelText("qr_code_scanner_no_camera_text"),
            "Auf diesem Gerät steht keine Kamera zum Scannen zur Verfügung. Bitte suchen Sie Ihre "
            "Einrichtung über die Einrichtungs-Suche.");
  activate("registration_tab_search");
  EXPECT_EQ(wizard->scanner(), nullptr);
  EXPECT_TRUE(shown("registration_selection_view"));
}

// On 300 by 200 with insets of 15, the window spans 15 to 285 and 15 to 185. The corner with
// radius 16 has its centre at 31, 31; the point 16, 16 is about 21 away from it, so it lies
// outside the rounding and still belongs to the frame.
TEST(QRCodeScannerAlone, CutoutWindowOfTheFrame) {
  CutoutClipper clipper{CutoutInsets{15, 15, 15, 15}, 16};
  auto [x, y, w, h] = clipper.window(300, 200);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 15);
  EXPECT_EQ(x + w, 285);
  EXPECT_EQ(y + h, 185);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 300, 200);
  auto cr = Cairo::Context::create(surface);
  clipper.addPath(cr, 300, 200);
  // in_fill applies the fill rule the context has now. The path must therefore leave the window
  // open without the caller setting a rule.
  EXPECT_TRUE(cr->in_fill(5, 5)) << "the frame";
  EXPECT_TRUE(cr->in_fill(150, 195)) << "the frame below the window";
  EXPECT_FALSE(cr->in_fill(150, 100)) << "the clear window";
  EXPECT_FALSE(cr->in_fill(20, 100)) << "inside the window's left edge";
  EXPECT_TRUE(cr->in_fill(16, 16)) << "the rounded corner belongs to the frame";
}

// The first capture is held for the throttle time and then handed over without its repeated A. The
// capture with C falls into that time and is dropped, not queued: the final count of 4 is A,
// nullopt, B and D.
TEST_F(RegistrationScannerTest, DistinctTextsOnceAndOneCaptureASecond) {
  useCamera();
  std::vector<std::optional<std::string>> scanned;
  auto* scanner = Gtk::make_managed<QRCodeScanner>(
      [&scanned](const std::optional<std::string>& text) { scanned.push_back(text); });
  show(*scanner, 400, 300);
  EXPECT_EQ(camera.starts, 1);
  capture({std::string("A"), std::string("A"), std::nullopt, std::string("B")});
  capture({std::string("C")});
  // This stops 200 ms short of the throttle time, and the next run goes 100 ms past it, so the
  // result is seen to come at the end of the wait and not at its start.
  run(QRCodeScanner::kThrottleMs - 200);
  EXPECT_TRUE(scanned.empty()) << "a second after the capture";
  run(300);
  EXPECT_EQ(scanned, (std::vector<std::optional<std::string>>{std::string("A"), std::nullopt,
                                                              std::string("B")}));
  capture({std::string("D")});
  run(QRCodeScanner::kThrottleMs + 50);
  EXPECT_EQ(scanned.back(), std::optional<std::string>("D"));
  capture({});
  run(QRCodeScanner::kThrottleMs + 50);
  EXPECT_EQ(scanned.size(), 4u) << "a capture without codes starts nothing";
}

TEST_F(RegistrationScannerTest, InactiveStopsAndResumedRestartsTheCameraAndItsCaptures) {
  useCamera();
  std::vector<std::optional<std::string>> scanned;
  // Owned by the test and not managed, so that removing it from the host leaves it alive and
  // reset() decides when it is destroyed.
  auto scanner = std::make_unique<QRCodeScanner>(
      [&scanned](const std::optional<std::string>& text) { scanned.push_back(text); });
  show(*scanner, 400, 300);
  scanner->didChangeAppLifecycleState(AppLifecycleState::inactive);
  EXPECT_EQ(camera.stops, 1);
  EXPECT_FALSE(scanner->cameraRunning());
  // This capture must be lost, not kept for later: after the restart the list holds only the text
  // scanned then.
  capture({std::string("while away")});
  run(QRCodeScanner::kThrottleMs + 50);
  EXPECT_TRUE(scanned.empty());
  scanner->didChangeAppLifecycleState(AppLifecycleState::resumed);
  EXPECT_EQ(camera.starts, 2);
  capture({std::string("back")});
  run(QRCodeScanner::kThrottleMs + 50);
  EXPECT_EQ(scanned, std::vector<std::optional<std::string>>{std::string("back")});
  static_cast<Gtk::Container&>(host).remove(*scanner);
  scanner.reset();
  run();
  EXPECT_EQ(camera.releases, 1) << "released with the scanner";
}

TEST_F(RegistrationScannerTest, ACodeWithAGroupSetsSchoolLockedGroupLimitAndChipRequest) {
  useCamera();
  start();
  activate("registration_select_scan");
  ASSERT_NE(wizard->scanner(), nullptr);
  capture({std::string("https://anmeldung.example/qr?uuid=9b2f0c1e-6a43-4d7e-9f51-3c8d2a7e4b10")});
  run(QRCodeScanner::kThrottleMs + 50);
  // Steps alone would also fill for a code that names only a school, so the lock is awaited as
  // well.
  ASSERT_TRUE(waitFor([&] { return !state().steps.empty() && state().clientGroupLocked; }));
  EXPECT_EQ(wizard->scanner(), nullptr) << "the scanner leaves with the code";
  EXPECT_EQ(camera.releases, 1) << "and its camera is released";
  EXPECT_EQ(state().selectedSchool->id, "school-nordstadt");
  EXPECT_EQ(state().selectedClientGroup->id, "group-nordstadt-6");
  EXPECT_EQ(state().registration.cashControlLimit, 4.0);
  EXPECT_FALSE(state().registrationInformation->requestChipId) << "the code wins";
  EXPECT_EQ(callsOf("public.get.registration.data.by.school").back()["clientGroupId"],
            "group-nordstadt-6");
  // The locked group has no chevron and no tap.
  GtkWidget* tile = find("registration_group_tile_card");
  ASSERT_NE(tile, nullptr);
  // A missing chevron alone would not prove the card inert, so the card is also activated and the
  // wizard must stay the current page.
  EXPECT_EQ(test::WidgetTester::findByName(tile, "card_button_chevron"), nullptr);
  activate(tile);
  EXPECT_EQ(router->currentPage(), wizard);
  forward();
  EXPECT_EQ(find("registration_chip_id"), nullptr);
  fillClient();
  forward();
  // The code's limit is among the offered ones: it is the one shown.
  GtkWidget* combo = find("registration_shop_limit");
  ASSERT_NE(combo, nullptr);
  auto* limits = dynamic_cast<DropDown*>(Glib::wrap(combo));
  ASSERT_NE(limits, nullptr);
  EXPECT_EQ(limits->activeRow(), 1);
}

TEST_F(RegistrationScannerTest, ACodeWithASchoolOnlyLeavesTheGroupOpen) {
  useCamera();
  start();
  activate("registration_select_scan");
  // A bare uuid works as well as the address with a uuid parameter in the test above.
  capture({std::string("4c1d7a52-2e08-4b3f-8c6a-0f9e1d5b7a23")});
  run(QRCodeScanner::kThrottleMs + 50);
  ASSERT_TRUE(waitFor([&] { return !state().steps.empty(); }));
  EXPECT_EQ(state().selectedSchool->id, "school-lindenpark");
  EXPECT_FALSE(state().selectedClientGroup.has_value());
  EXPECT_FALSE(state().clientGroupLocked);
  chooseGroup("Klasse 2a");
  EXPECT_EQ(state().selectedClientGroup->id, "group-lindenpark-2a");
}

TEST_F(RegistrationScannerTest, AnUnknownCodeReturnsToTheSelection) {
  useCamera();
  start();
  activate("registration_select_scan");
  capture({std::string("not-a-registration-code")});
  run(QRCodeScanner::kThrottleMs + 50);
  // The failure shows up as a dialog, so the wait looks at the host's open dialogs and not at the
  // wizard's steps, which a failed lookup does not fill.
  ASSERT_TRUE(waitFor([&] { return host.openCount() > 0; }));
  EXPECT_EQ(alertText(), "Es konnten keine Informationen vom QR-Code gelesen werden!");
  closeAlert();
  EXPECT_TRUE(shown("registration_selection_view"));
  EXPECT_FALSE(state().selectedSchool.has_value());
}

}  // namespace
}  // namespace mensalo::testing
