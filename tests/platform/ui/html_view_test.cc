/*
 * Runs HtmlRenderer on its own, judging it by layout heights, copied text and painted pixels, and
 * HtmlView inside a real window, driven by pointer, key and focus events. A renderer gets its
 * content first and a width through layout, and is then read or painted. A view gets its
 * stylesheet and HTML, is packed into a box and shown, and then has the allocation and window that
 * the event helpers need. The expected heights follow from kCss: a line adds 20 px and a
 * paragraph's end 10 px.
 */
#include <gdk/gdkkeysyms.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>

#include <string>
#include <vector>

#include "mensalo/ui/html_view.h"
#include "tests/support/picture_check.h"
#include "tests/support/warning_capture.h"
#include "tests/support/widget_tester.h"

namespace mensalo::ui {
namespace {

using test::WidgetTester;

// Fixed line boxes make the expected heights exact.
const char* const kCss =
    "body{font-family:FiraSansCondensed;font-size:16px;line-height:20px;margin:0}"
    "p{margin:0 0 10px 0}";

// SetUp runs before each test of the fixture, so initGtk is called many times in one process and
// has to bear that.
class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
};

TEST_F(HtmlViewTest, HeightOfKnownSnippet) {
  HtmlRenderer renderer;
  renderer.setContent("<p>Eins</p><p>Zwei</p>", kCss);
  // Two one-line paragraphs of 20 px, each followed by 10 px.
  EXPECT_EQ(renderer.layout(400), 60);
  // The same renderer is used again: the new content replaces the old, so the height is 123 and
  // not 60 more.
  renderer.setContent("<div style=\"height:123px\"></div>", kCss);
  EXPECT_EQ(renderer.layout(400), 123);
}

// Distinct formatting tags left open before many paragraphs: the parser would copy each of them
// into every paragraph.
std::string openFormattingBeforeParagraphs(int tags, int paragraphs) {
  // With 2 tags and 2 paragraphs this gives <p><b x0><b x1><p>a<p>a. The numbered attribute makes
  // the tags differ, as the parser keeps at most three alike ones. A new <p> ends the open
  // paragraph but not the formatting, which is then opened again inside it.
  std::string html = "<p>";
  for (int i = 0; i < tags; ++i)
    html += "<b x" + std::to_string(i) + ">";
  for (int i = 0; i < paragraphs; ++i)
    html += "<p>a";
  return html;
}

TEST_F(HtmlViewTest, TextsWhoseFormattingWouldBeCopiedBeyondBoundShowNothingAndSaySo) {
  // The first case asks for 1000 x 1000, a million copies, the second for 5 x 400, which is 2000.
  struct Case {
    const char* name;
    std::string html;
    bool shown;
  } cases[] = {
      {"a thousand open tags before a thousand paragraphs",
       openFormattingBeforeParagraphs(1000, 1000), false},
      {"a few open tags before many paragraphs", openFormattingBeforeParagraphs(5, 400), true},
      // Counted as the parser keeps them, each of the following stays far below the bound, while
      // a count of every tag ever opened would pass it.
      // Alike tags are kept three times at most, however many are left open.
      {"one tag left open again and again",
       [] {
         // Were all tags kept, round n would copy n of them, 45150 in sum over 300 rounds. With at
         // most three alike it is about 900.
         std::string html;
         for (int i = 0; i < 300; ++i)
           html += "<b>bold<p>text";
         return html;
       }(),
       true},
      // Closed tags and closed cells leave nothing to copy.
      {"closed tags",
       [] {
         // The attribute differs in each round, so the limit of three alike tags does not help
         // here; the closing tags alone keep the count low.
         std::string html;
         for (int i = 0; i < 300; ++i)
           html += "<p><b x" + std::to_string(i) + ">bold</b> and <i>italic</i></p>";
         return html;
       }(),
       true},
      {"tags left open in closed cells",
       [] {
         // The 300 colours differ, from 100000 to 100299, so again no tags are alike. The font
         // tags are never closed, but the end of a cell drops the formatting opened within it.
         std::string html = "<table><tr>";
         for (int i = 0; i < 300; ++i)
           html += "<td><font color=\"#" + std::to_string(100000 + i) + "\">x</td>";
         return html + "</tr></table>";
       }(),
       true},
      // What a style element holds is no tag.
      {"tags inside a style element",
       "<style>" + openFormattingBeforeParagraphs(1000, 1000) + "</style><p>shown</p>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew in each round and before setContent, so that a warning is counted for the case
    // that caused it.
    test::WarningCapture capture;
    HtmlRenderer renderer;
    renderer.setContent(c.html, kCss);
    // Both checks use the same flag: a text refused without a warning fails, and so does a text
    // that is shown but warned about.
    EXPECT_EQ(renderer.layout(400) > 0, c.shown);
    EXPECT_EQ(capture.warnings().empty(), c.shown);
  }
}

TEST_F(HtmlViewTest, NarrowerWidthWrapsIntoMoreLines) {
  HtmlRenderer renderer;
  const std::string text =
      "<p>Ein recht langer Satz, der auf einer schmalen Fläche in mehrere Zeilen umbricht.</p>";
  renderer.setContent(text, kCss);
  // At 2000 px the sentence fits on one line, 20 + 10 = 30. The narrow layout uses the same
  // content, without a second setContent.
  int wide = renderer.layout(2000);
  int narrow = renderer.layout(120);
  EXPECT_EQ(wide, 30);
  EXPECT_GT(narrow, wide);
  // The number of lines depends on the glyph widths and is left open. Taking off the one paragraph
  // margin must leave whole lines: four lines would give 90, and 90 - 10 is a multiple of 20.
  EXPECT_EQ((narrow - 10) % 20, 0);
}

TEST_F(HtmlViewTest, WidgetAsksHeightForItsWidth) {
  HtmlView view;
  view.setStylesheet(kCss);
  view.setHtml("<p>A</p><p>B</p><p>C</p>");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 400);
  // Three paragraphs of 30 px. The view is packed without expanding, so it gets the height it asks
  // for at 300 px width and not the 400 px of the window.
  EXPECT_EQ(view.get_allocated_height(), 90);
  EXPECT_EQ(view.get_allocated_width(), 300);
  WidgetTester::writePng(GTK_WIDGET(window), "html_view_paragraphs");
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(HtmlViewTest, LinkTapReachesCallbackWithItsUrl) {
  HtmlView view;
  view.setStylesheet(kCss);
  // The slash at the end matters: a relative link replaces what follows the last slash, so
  // "datenschutz" lands below hilfe/ and not beside it.
  view.setBaseUrl("https://www.mensalo.example/hilfe/");
  view.setHtml(
      "<p><a href=\"https://www.mensalo.example/kontakt\">Kontakt</a></p>"
      "<p><a href=\"datenschutz\">Datenschutz</a></p><p>Kein Link</p>");
  std::vector<std::string> urls;
  view.setLinkHandler([&](const std::string& url) { urls.push_back(url); });
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 200);

  // The lines lie at 0 to 20, 30 to 50 and 60 to 80 px, so y = 10, 40 and 70 meet the middle of
  // each.
  EXPECT_TRUE(view.tapAt(10, 10));
  EXPECT_TRUE(view.tapAt(10, 40));    // second paragraph, relative link
  EXPECT_FALSE(view.tapAt(10, 70));   // plain text
  EXPECT_FALSE(view.tapAt(250, 10));  // beside the link text
  // Compares number and order too: the two taps that met no link must have added nothing.
  EXPECT_EQ(urls, (std::vector<std::string>{"https://www.mensalo.example/kontakt",
                                            "https://www.mensalo.example/hilfe/datenschutz"}));
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(HtmlViewTest, PointerClickOnLinkCallsBack) {
  HtmlView view;
  view.setStylesheet(kCss);
  // The link is a block 60 px high over the full width, so the click need not meet the letter
  // itself. No base URL is set, and the mailto address arrives as written.
  view.setHtml(
      "<div><a style=\"display:block;height:60px\" href=\"mailto:a@b.example\">x</a></div>");
  std::vector<std::string> urls;
  view.setLinkHandler([&](const std::string& url) { urls.push_back(url); });
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 200, 100);
  WidgetTester::tap(GTK_WIDGET(view.gobj()));
  EXPECT_EQ(urls, std::vector<std::string>{"mailto:a@b.example"});
  gtk_widget_destroy(GTK_WIDGET(window));
}

// Pointer and key events straight to the view's own window, in its coordinates.
void sendButton(HtmlView& view, GdkEventType type, int button, double x, double y) {
  GdkEvent* e = gdk_event_new(type);
  // gdk_event_free gives back one reference to the event's window, so the event needs one of its
  // own; otherwise the view's window would lose a reference with each event. The view must already
  // be shown, as it has no window before.
  e->button.window = GDK_WINDOW(g_object_ref(view.get_window()->gobj()));
  e->button.send_event = TRUE;
  e->button.button = static_cast<guint>(button);
  e->button.x = x;
  e->button.y = y;
  // A new event carries no device, and GTK asks for it when it handles pointer events.
  gdk_event_set_device(
      e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  // Handles the event at once, without the queue: the view's handlers have run when this returns.
  gtk_main_do_event(e);
  gdk_event_free(e);
}

void sendMotion(HtmlView& view, double x, double y) {
  GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
  e->motion.window = GDK_WINDOW(g_object_ref(view.get_window()->gobj()));
  e->motion.send_event = TRUE;
  e->motion.x = x;
  e->motion.y = y;
  // Tells the view that the first button is held during the move, as in a drag.
  e->motion.state = GDK_BUTTON1_MASK;
  gdk_event_set_device(
      e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(e);
  gdk_event_free(e);
}

TEST_F(HtmlViewTest, DraggingSelectsWordsAndCopyPutsThemOnTheClipboard) {
  HtmlView view;
  view.setStylesheet(kCss);
  view.setHtml("<p>Eins zwei drei</p><p>Vier fünf</p>");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 400, 200);
  // From inside "zwei" to inside "Vier": the paragraph break is kept.
  const auto& runs = view.renderer().textRuns();
  ASSERT_EQ(runs.size(), 5u);  // the words; spaces are not drawn
  // Run 1 is "zwei"; 3 px past its left edge is inside the word, and y = 10 is the middle of the
  // first line.
  sendButton(view, GDK_BUTTON_PRESS, 1, runs[1].box.x + 3, 10);
  sendMotion(view, 30, 40);
  // A second move, back to the left: the selection has to follow the pointer's last place.
  sendMotion(view, 20, 40);
  sendButton(view, GDK_BUTTON_RELEASE, 1, 20, 40);
  WidgetTester::pump();
  // Both ends lie inside words, yet the words are selected whole.
  EXPECT_EQ(view.selectedText(), "zwei drei\nVier");
  // The press must have given the view the focus, or the key presses below would not reach it.
  EXPECT_TRUE(view.is_focus());
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "html_view_selection"), 400, 200));
  WidgetTester::pressKey(window, GDK_KEY_c, GDK_CONTROL_MASK);
  // wait_for_text runs the main loop until the clipboard has answered.
  EXPECT_EQ(Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->wait_for_text(), "zwei drei\nVier");

  WidgetTester::pressKey(window, GDK_KEY_a, GDK_CONTROL_MASK);
  EXPECT_EQ(view.selectedText(), "Eins zwei drei\nVier fünf");
  // A plain click clears the selection; Escape does too.
  WidgetTester::tap(GTK_WIDGET(view.gobj()));
  EXPECT_EQ(view.selectedText(), "");
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(HtmlViewTest, LongParagraphsCopyAsOneLine) {
  HtmlRenderer renderer;
  renderer.setContent("<p>Ein recht langer Satz, der auf einer schmalen Fläche umbricht.</p>",
                      kCss);
  renderer.layout(120);
  const auto& runs = renderer.textRuns();
  // Must stop the test here: with no runs, size() - 1 would wrap around to a huge index.
  ASSERT_FALSE(runs.empty());
  // textOf takes the first and the last run, both included. Line ends made by wrapping come out as
  // single spaces, unlike the paragraph end in the drag test, which becomes a line break.
  EXPECT_EQ(renderer.textOf(0, runs.size() - 1),
            "Ein recht langer Satz, der auf einer schmalen Fläche umbricht.");
}

TEST_F(HtmlViewTest, TheContextMenuOffersCopyAndSelectAll) {
  HtmlView view;
  view.setStylesheet(kCss);
  view.setHtml("<p>Text zum Kopieren</p>");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 100);
  // Button 3 asks for the context menu; pump then lets it appear before it is searched for.
  sendButton(view, GDK_BUTTON_PRESS, 3, 10, 10);
  WidgetTester::pump();
  GtkWidget* copy = nullptr;
  GtkWidget* all = nullptr;
  // A menu pops up in a toplevel window of its own and is no child of the test's window, so all
  // toplevels are searched and the first match is kept.
  for (GList* t = gtk_window_list_toplevels(); t != nullptr; t = t->next) {
    if (!copy) copy = WidgetTester::findByName(GTK_WIDGET(t->data), "html_view_menu_copy");
    if (!all) all = WidgetTester::findByName(GTK_WIDGET(t->data), "html_view_menu_select_all");
  }
  ASSERT_TRUE(copy && all);
  EXPECT_FALSE(gtk_widget_get_sensitive(copy));  // nothing selected yet
  // Chooses the entry without a pointer, so its place on the screen does not matter.
  gtk_menu_item_activate(GTK_MENU_ITEM(all));
  EXPECT_EQ(view.selectedText(), "Text zum Kopieren");
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(HtmlViewTest, TabVisitsEachLinkAndEnterOpensIt) {
  Gtk::Button before("Vorher");
  HtmlView view;
  Gtk::Button after("Nachher");
  HtmlView plain;
  view.setStylesheet(kCss);
  view.setHtml(
      "<p><a href=\"https://a.example\">Erster</a> und "
      "<a href=\"https://b.example\">zweiter</a> Link</p>");
  plain.setStylesheet(kCss);
  plain.setHtml("<p>Ohne Link</p>");
  std::vector<std::string> opened;
  view.setLinkHandler([&](const std::string& url) { opened.push_back(url); });
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(before, false, false);
  box.pack_start(view, false, false);
  box.pack_start(plain, false, false);
  box.pack_start(after, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 200);
  WidgetTester::activate(window);
  // What the window's Tab and Shift+Tab bindings do.
  auto tab = [window](GtkDirectionType direction) {
    // Starts at the window, which asks the focused widget first. The view can thus use the move
    // for its next link and let go only when it has none left.
    gtk_widget_child_focus(GTK_WIDGET(window), direction);
    WidgetTester::pump();
  };
  // Starts in front of the view, so that the first Tab enters it from before.
  before.grab_focus();
  ASSERT_EQ(view.renderer().links().size(), 2u);
  tab(GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(view.is_focus());
  EXPECT_EQ(view.focusedLink(), 0);
  // Assistive technology meets the link in focus, named by its text.
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view.gobj()));
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_LINK);
  EXPECT_STREQ(atk_object_get_name(accessible), "Erster");
  tab(GTK_DIR_TAB_FORWARD);
  EXPECT_EQ(view.focusedLink(), 1);
  // The same accessible object as before: it stays, and its name follows the focused link.
  EXPECT_STREQ(atk_object_get_name(accessible), "zweiter");
  EXPECT_TRUE(test::isDrawnPicture(
      WidgetTester::writePng(GTK_WIDGET(window), "html_view_link_focus"), 300, 200));
  WidgetTester::pressKey(window, GDK_KEY_Return);
  // One entry only: moving the focus over the first link must not have opened it.
  EXPECT_EQ(opened, std::vector<std::string>{"https://b.example"});
  // Past the last link the focus leaves; a text without links is passed over.
  tab(GTK_DIR_TAB_FORWARD);
  EXPECT_TRUE(after.is_focus());
  tab(GTK_DIR_TAB_BACKWARD);
  EXPECT_TRUE(view.is_focus());
  // Entered backwards, the view starts at its last link.
  EXPECT_EQ(view.focusedLink(), 1);
  gtk_widget_destroy(GTK_WIDGET(window));
}

// Counts a connection in the test's integer. FALSE lets other handlers of the signal run as well.
gboolean onIncoming(GSocketService*, GSocketConnection*, GObject*, gpointer data) {
  ++*static_cast<int*>(data);
  return FALSE;
}

TEST_F(HtmlViewTest, RemoteImageIsNeverFetched) {
  int connections = 0;
  GSocketService* service = g_socket_service_new();
  // Takes a free port, so that runs side by side do not collide; 0 means that none was found.
  guint16 port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service), nullptr, nullptr);
  ASSERT_NE(port, 0);
  g_signal_connect(service, "incoming", G_CALLBACK(onIncoming), &connections);
  g_socket_service_start(service);

  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/bild.png";
  HtmlView view;
  view.setStylesheet(kCss);
  // One image has a full address, the other starts with // and leaves out the scheme. Both point
  // at the test's own listener.
  view.setHtml("<p>Vorher</p><img src=\"" + url +
               "\"><img src=\"//127.0.0.1:" + std::to_string(port) + "/x.png\"><p>Nachher</p>");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 200);
  // A connection is reported from the main loop, so the loop must run for a while before a count
  // of 0 means anything.
  for (int i = 0; i < 20; ++i)
    WidgetTester::pump();
  EXPECT_EQ(connections, 0);
  EXPECT_EQ(view.renderer().refusedImages().size(), 2u);
  EXPECT_EQ(view.renderer().refusedImages().front(), url);
  gtk_widget_destroy(GTK_WIDGET(window));
  g_socket_service_stop(service);
  g_object_unref(service);
}

// A 1x1 red PNG.
const char* const kRedPixel =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/"
    "pLvAAAAAElFTkSuQmCC";

TEST_F(HtmlViewTest, DataUrlImageIsDrawnAtItsSize) {
  HtmlRenderer renderer;
  // A line height of 0 keeps text metrics from adding a whole line to the image's height. The
  // picture of one pixel is stretched to 40 x 30 by its style.
  renderer.setContent(
      std::string("<div><img style=\"width:40px;height:30px\" src=\"") + kRedPixel + "\"></div>",
      "body{margin:0;line-height:0}");
  int height = renderer.layout(100);
  EXPECT_GE(height, 30);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, height);
  cairo_t* cr = cairo_create(surface);
  renderer.paint(cr, 0, 0, 100, height);
  cairo_destroy(cr);
  // Drawing must be flushed before the pixels are read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // The stride counts bytes, so the row is added before the cast and the column after it: this is
  // the pixel at (10, 10), inside the image.
  const auto* pixel = reinterpret_cast<const uint32_t*>(data + 10 * stride) + 10;
  EXPECT_EQ(*pixel, 0xFFFF0000u);
  // At x = 60 the row is 20 px beyond the image's right edge. A new surface is fully transparent,
  // so 0 shows that nothing was painted there, not even a background.
  const auto* outside = reinterpret_cast<const uint32_t*>(data + 10 * stride) + 60;
  EXPECT_EQ(*outside, 0u);
  cairo_surface_destroy(surface);
  EXPECT_TRUE(renderer.refusedImages().empty());
}

TEST_F(HtmlViewTest, ScriptsAndStylesheetLinksDoNothing) {
  HtmlRenderer renderer;
  renderer.setContent(
      "<script>document.write('x')</script><link rel=\"stylesheet\" "
      "href=\"http://127.0.0.1:1/a.css\">"
      "<p>Text</p>",
      kCss);
  // One paragraph, 20 + 10. Text written by the script would add to the height, and the given
  // stylesheet must still apply beside the linked one.
  EXPECT_EQ(renderer.layout(200), 30);
}

}  // namespace
}  // namespace mensalo::ui
