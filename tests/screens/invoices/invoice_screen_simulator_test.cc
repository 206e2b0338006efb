/*
 * Signs in to the simulator, opens the invoice list, hands its first invoice to the viewer and
 * saves the PDF into the temporary folder, where the file must be as long as the bytes the viewer
 * holds.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "src/screens/invoices/invoice_screen.h"
#include "src/screens/invoices/invoice_viewer_screen.h"
#include "tests/screens/support/information_simulator_fixture.h"

namespace mensalo::testing {
namespace {

using test::WidgetTester;

TEST_F(InformationSimulatorTest, OpensAnInvoiceShowsItsPagesAndSavesIt) {
  auto user = signIn("10001", "Mensa-Demo-1");
  auto& list = open(std::make_unique<InvoiceScreen>());
  // A finished but empty list keeps this waiting until it fails, so front() below has an invoice
  // to return.
  ASSERT_TRUE(waitFor([&] { return !list.isLoading() && !list.shownInvoices().empty(); }));
  const Invoice invoice = list.shownInvoices().front();
  WidgetTester::writePng(GTK_WIDGET(window), "invoice_screen_simulator");

  auto& viewer = open(std::make_unique<InvoiceViewerScreen>(invoice));
  ASSERT_TRUE(waitFor([&] { return !viewer.isLoading() && !viewer.pages().empty(); }));
  EXPECT_FALSE(viewer.errorMessage());
  EXPECT_FALSE(viewer.previewFailed());
  WidgetTester::writePng(GTK_WIDGET(window), "invoice_viewer_simulator");

  const std::filesystem::path target =
      std::filesystem::path(::testing::TempDir()) / "mensalo-simulator-invoice.pdf";
  // A failed ASSERT skips the removal at the end, and a file left that way would pass the exists
  // check without a save.
  std::filesystem::remove(target);
  channels.onSuccess(embedding::channels::kFileSelector, "getSavePath", target.string());
  click("invoice_save_button");
  ASSERT_TRUE(waitFor([&] { return !viewer.isSaving(); }));
  ASSERT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(std::filesystem::file_size(target), viewer.pdfBytes()->size());
  std::filesystem::remove(target);
}

}  // namespace
}  // namespace mensalo::testing
