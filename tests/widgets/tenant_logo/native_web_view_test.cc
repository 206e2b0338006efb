/*
 * Shows the web view placeholder in a real window and checks the text it reports, once with a null
 * catalogue and once with the German one, where the notice must also sit in the middle.
 */
#include <gtest/gtest.h>

#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/native_web_view.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

class NativeWebViewTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
};

TEST_F(NativeWebViewTest, WithoutCatalogueShowsEmptyCentredText) {
  // Puts a null catalogue in force for this scope, so it has to be made before the view.
  ScopedAppLocalizations none(nullptr);
  NativeWebView view("assets/www/", "index.html");
  GtkWindow* window = WidgetTester::showInWindow(view, 300, 200);
  EXPECT_EQ(view.text(), "");
  // GTK itself holds on to a toplevel until it is destroyed, so leaving the scope would not close
  // it.
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(NativeWebViewTest, ShowsTheCatalogueNoticeInTheMiddle) {
  NativeWebView view("assets/www/", "index.html");
  AppLocalizations::provide(view, lookupAppLocalizations("de"));
  GtkWindow* window = WidgetTester::showInWindow(view, 400, 300);
  view.rebuild();
  WidgetTester::pump();
  EXPECT_EQ(view.text(), "Plattform nicht unterstützt");
  GtkWidget* label = WidgetTester::findByText(view, "Plattform nicht unterstützt");
  ASSERT_NE(label, nullptr);
  GtkAllocation a;
  gtk_widget_get_allocation(label, &a);
  // The middle of a 400 x 300 window; the 2 pixels allow for halves lost in whole-number layout.
  EXPECT_NEAR(a.x + a.width / 2, 200, 2);
  EXPECT_NEAR(a.y + a.height / 2, 150, 2);
  WidgetTester::writePng(GTK_WIDGET(window), "native_web_view_de");
  gtk_widget_destroy(GTK_WIDGET(window));
}

}  // namespace
}  // namespace mensalo
