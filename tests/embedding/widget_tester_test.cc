/*
 * Tests the helper that other widget tests rely on to find, click, type into, resize and picture
 * GTK widgets. The fixture shows a small form in a window and counts signals in its own fields, so
 * a case acts through the helper and then reads a counter or the widget's state. The clock case
 * stands apart and checks how pumping advances virtual time.
 */
#include "tests/support/widget_tester.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "mensalo/async/scheduler.h"
#include "mensalo/async/virtual_clock.h"

namespace mensalo::test {
namespace {

// A small form: a button, a tappable event box with a label, and an entry.
class WidgetTesterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WidgetTester::initGtk();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    button_ = gtk_button_new_with_label("Go");
    gtk_widget_set_name(button_, "go_button");
    // The handlers get the address of a counter in the fixture, so the widgets must not outlive
    // it; TearDown destroys the window for that reason. The plus sign turns the lambda into the
    // plain function pointer that G_CALLBACK can cast.
    g_signal_connect(button_, "clicked",
                     G_CALLBACK(+[](GtkButton*, gpointer n) { ++*static_cast<int*>(n); }),
                     &clicks_);
    tapTarget_ = gtk_event_box_new();
    gtk_widget_set_name(tapTarget_, "tap_target");
    gtk_widget_set_size_request(tapTarget_, 200, 60);
    gtk_container_add(GTK_CONTAINER(tapTarget_), gtk_label_new("Tap me"));
    g_signal_connect(tapTarget_, "button-release-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer n) -> gboolean {
                       ++*static_cast<int*>(n);
                       // TRUE marks the event as handled, so it does not travel on to the parent
                       // widgets.
                       return TRUE;
                     }),
                     &taps_);
    entry_ = gtk_entry_new();
    gtk_widget_set_name(entry_, "entry");
    g_signal_connect(entry_, "changed",
                     G_CALLBACK(+[](GtkEditable*, gpointer n) { ++*static_cast<int*>(n); }),
                     &changes_);
    gtk_box_pack_start(GTK_BOX(box), button_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), tapTarget_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
    window_ = WidgetTester::showInWindow(box, 400, 300);
  }
  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(window_));
    WidgetTester::pump();
  }

  GtkWindow* window_ = nullptr;
  // These widgets belong to the window and go with it, so only window_ is destroyed.
  GtkWidget* button_ = nullptr;
  GtkWidget* tapTarget_ = nullptr;
  GtkWidget* entry_ = nullptr;
  int clicks_ = 0, taps_ = 0, changes_ = 0;
};

TEST_F(WidgetTesterTest, FindsWidgetsByNameAndByShownText) {
  GtkWidget* root = GTK_WIDGET(window_);
  EXPECT_EQ(WidgetTester::findByName(root, "go_button"), button_);
  EXPECT_EQ(WidgetTester::findByName(root, "missing"), nullptr);
  GtkWidget* label = WidgetTester::findByText(root, "Tap me");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(gtk_widget_get_parent(label), tapTarget_);
  // A button's label is found on the button and on its inner label.
  EXPECT_EQ(WidgetTester::findAllByText(root, "Go").size(), 2u);
  // With two matches the outer widget comes first, so the single search returns the button, which
  // can be clicked.
  EXPECT_EQ(WidgetTester::findByText(root, "Go"), button_);
  EXPECT_TRUE(WidgetTester::isShown(label));
  // Only the parent is hidden and the label's own visible flag stays set, so isShown has to take
  // the ancestors into account.
  gtk_widget_hide(tapTarget_);
  WidgetTester::pump();
  EXPECT_FALSE(WidgetTester::isShown(label));
}

TEST_F(WidgetTesterTest, ClicksButtonsAndTapsOtherWidgets) {
  WidgetTester::click(button_);
  EXPECT_EQ(clicks_, 1);
  WidgetTester::click(tapTarget_);
  EXPECT_EQ(taps_, 1);
  WidgetTester::tap(button_);
  EXPECT_EQ(clicks_, 2) << "a synthesized press and release clicks a button too";
}

TEST_F(WidgetTesterTest, TypesTextIntoAnEntry) {
  WidgetTester::typeText(entry_, "Grüße");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry_)), "Grüße");
  // Characters count, not bytes: "Grüße" has 5 characters but 7 bytes in UTF-8.
  EXPECT_EQ(changes_, 5) << "one change per character";
  EXPECT_TRUE(gtk_widget_is_focus(entry_));
  // With false the text is added to what is there; by default it replaces it, as "neu" does below.
  WidgetTester::typeText(entry_, "!", false);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry_)), "Grüße!");
  WidgetTester::typeText(entry_, "neu");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry_)), "neu");
}

TEST_F(WidgetTesterTest, ResizesAndWritesAPictureOfTheWindow) {
  WidgetTester::resize(window_, 640, 420);
  EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(window_)), 640);
  EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(window_)), 420);
  std::string path = WidgetTester::writePng(GTK_WIDGET(window_), "widget_tester_form");
  ASSERT_FALSE(path.empty());
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // One pixel for each unit of the window's size, so 640 by 420 must come back from the file.
  EXPECT_EQ(cairo_image_surface_get_width(png), 640);
  EXPECT_EQ(cairo_image_surface_get_height(png), 420);
  cairo_surface_destroy(png);
}

TEST(WidgetTesterClockTest, PumpingWithAClockFiresTimersInFrames) {
  WidgetTester::initGtk();
  VirtualClock clock;
  std::vector<std::int64_t> fired;
  const std::int64_t start = clock.now();
  Scheduler::current().after(100, [&] { fired.push_back(clock.now() - start); });
  Scheduler::current().after(250, [&] { fired.push_back(clock.now() - start); });
  // Time reaches 200, so only the timer at 100 fires. The next pump goes on to 300 and passes 250.
  // The recorded times are 100 and 250, not 200 and 300, so each timer sees the clock at its due
  // time.
  WidgetTester::pump(clock, 200);
  EXPECT_EQ(fired, (std::vector<std::int64_t>{100}));
  WidgetTester::pump(clock, 100);
  EXPECT_EQ(fired, (std::vector<std::int64_t>{100, 250}));
}

}  // namespace
}  // namespace mensalo::test
