/*
 * Walks through the registration against the simulator and writes a picture at each stop, once per
 * window shape. The number in a picture's name gives its place in the walk, and the steps build on
 * each other, so none can be left out or moved.
 */
#include <gtest/gtest.h>

#include "tests/screens/registration/registration_screen_fixture.h"

namespace mensalo::testing {
namespace {

// Pictures of every view and step of the registration, narrow and wide, for a person to look at.
class RegistrationLookTest : public RegistrationScreenFixture,
                             public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Lets 400 ms pass first so that movements come to rest. A window 420 wide gives names such as
  // "registration_2_institution_narrow".
  void picture(const std::string& view) {
    run(400);
    const char* shape = GetParam().first < 800 ? "narrow" : "wide";
    std::string path =
        test::writeCheckedPng(root(), "registration_" + view + "_" + std::string(shape));
    EXPECT_FALSE(path.empty()) << view;
  }
};

TEST_P(RegistrationLookTest, EveryViewAndStep) {
  auto [width, height] = GetParam();
  start(width, height);
  picture("0_selection");
  activate("registration_select_search");
  search("schule");
  picture("1_school_search");
  pick("Grundschule am Lindenpark");
  // The page can be current before its steps have arrived, so both are awaited.
  ASSERT_TRUE(waitFor([&] { return router->currentPage() == wizard && !state().steps.empty(); }));
  picture("2_institution");
  // Without a group the wizard stays where it is and opens an alert, which is closed before one is
  // chosen.
  forward();
  closeAlert();
  chooseGroup("Klasse 1a");
  picture("3_institution_with_group");
  forward();
  // The second step forward meets the empty client form and brings out its errors.
  forward();
  picture("4_client_errors");
  fillClient();
  picture("5_client");
  forward();
  fillInvoice();
  picture("6_billing");
  forward();
  fillBank();
  picture("7_bank");
  forward();
  picture("8_contract");
  DateFormField* birth = dateField("registration_date_of_birth");
  birth->openPicker();
  picture("9_date_picker");
  // The picker lies above the page and has to go before the contract can be accepted.
  host.dismissTop();
  run();
  activate("registration_accept_contract");
  activate("registration_button_send");
  ASSERT_TRUE(waitFor([&] { return state().registrationDone; }));
  picture("10_success");
}

TEST_P(RegistrationLookTest, ScannerAndShopLimit) {
  auto [width, height] = GetParam();
  start(width, height);
  activate("registration_tab_scan");
  picture("11_scanner_no_camera");
  activate("registration_tab_search");
  chooseSchool("nord", "Gymnasium Nordstadt");
  chooseGroup("Jahrgang 5");
  forward();
  fillClient();
  type("registration_chip_id", "C-77");
  forward();
  fillInvoice();
  GtkWidget* page = find("registration_page_2");
  ASSERT_NE(page, nullptr);
  GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(page));
  // GTK limits the value to the upper end less one page, so this scrolls to the very bottom.
  gtk_adjustment_set_value(adjustment, gtk_adjustment_get_upper(adjustment));
  picture("12_billing_with_shop_limit");
}

INSTANTIATE_TEST_SUITE_P(Shapes, RegistrationLookTest,
                         ::testing::Values(std::pair{420, 860}, std::pair{1280, 800}),
                         [](const auto& info) {
                           // The same limit of 800 as in picture(), so a test's name and its
                           // pictures agree.
                           return info.param.first < 800 ? std::string("Narrow")
                                                         : std::string("Wide");
                         });

}  // namespace
}  // namespace mensalo::testing
