#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "mensalo/ui/html_view.h"
#include "tests/support/widget_tester.h"

namespace mensalo::ui {
namespace {

using test::WidgetTester;

// Fixed line boxes make the expected heights exact.
const char* const kCss =
    "body{font-family:FiraSansCondensed;font-size:16px;line-height:20px;margin:0}"
    "p{margin:0 0 10px 0}";

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
};

TEST_F(HtmlViewTest, HeightOfKnownSnippet) {
  HtmlRenderer renderer;
  renderer.setContent("<p>Eins</p><p>Zwei</p>", kCss);
  // Two one-line paragraphs of 20 px, each followed by 10 px.
  EXPECT_EQ(renderer.layout(400), 60);
  renderer.setContent("<div style=\"height:123px\"></div>", kCss);
  EXPECT_EQ(renderer.layout(400), 123);
}

TEST_F(HtmlViewTest, NarrowerWidthWrapsIntoMoreLines) {
  HtmlRenderer renderer;
  const std::string text =
      "<p>Ein recht langer Satz, der auf einer schmalen Fläche in mehrere Zeilen umbricht.</p>";
  renderer.setContent(text, kCss);
  int wide = renderer.layout(2000);
  int narrow = renderer.layout(120);
  EXPECT_EQ(wide, 30);
  EXPECT_GT(narrow, wide);
  EXPECT_EQ((narrow - 10) % 20, 0);
}

TEST_F(HtmlViewTest, WidgetAsksHeightForItsWidth) {
  HtmlView view;
  view.setStylesheet(kCss);
  view.setHtml("<p>A</p><p>B</p><p>C</p>");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 400);
  EXPECT_EQ(view.get_allocated_height(), 90);
  EXPECT_EQ(view.get_allocated_width(), 300);
  WidgetTester::writePng(GTK_WIDGET(window), "html_view_paragraphs");
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(HtmlViewTest, LinkTapReachesCallbackWithItsUrl) {
  HtmlView view;
  view.setStylesheet(kCss);
  view.setBaseUrl("https://www.mensalo.example/hilfe/");
  view.setHtml(
      "<p><a href=\"https://www.mensalo.example/kontakt\">Kontakt</a></p>"
      "<p><a href=\"datenschutz\">Datenschutz</a></p><p>Kein Link</p>");
  std::vector<std::string> urls;
  view.setLinkHandler([&](const std::string& url) { urls.push_back(url); });
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 200);

  EXPECT_TRUE(view.tapAt(10, 10));
  EXPECT_TRUE(view.tapAt(10, 40));    // second paragraph, relative link
  EXPECT_FALSE(view.tapAt(10, 70));   // plain text
  EXPECT_FALSE(view.tapAt(250, 10));  // beside the link text
  EXPECT_EQ(urls, (std::vector<std::string>{"https://www.mensalo.example/kontakt",
                                            "https://www.mensalo.example/hilfe/datenschutz"}));
  gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(HtmlViewTest, PointerClickOnLinkCallsBack) {
  HtmlView view;
  view.setStylesheet(kCss);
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

gboolean onIncoming(GSocketService*, GSocketConnection*, GObject*, gpointer data) {
  ++*static_cast<int*>(data);
  return FALSE;
}

TEST_F(HtmlViewTest, RemoteImageIsNeverFetched) {
  int connections = 0;
  GSocketService* service = g_socket_service_new();
  guint16 port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service), nullptr, nullptr);
  ASSERT_NE(port, 0);
  g_signal_connect(service, "incoming", G_CALLBACK(onIncoming), &connections);
  g_socket_service_start(service);

  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/bild.png";
  HtmlView view;
  view.setStylesheet(kCss);
  view.setHtml("<p>Vorher</p><img src=\"" + url +
               "\"><img src=\"//127.0.0.1:" + std::to_string(port) + "/x.png\"><p>Nachher</p>");
  Gtk::Box box(Gtk::ORIENTATION_VERTICAL);
  box.pack_start(view, false, false);
  GtkWindow* window = WidgetTester::showInWindow(box, 300, 200);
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
  renderer.setContent(
      std::string("<div><img style=\"width:40px;height:30px\" src=\"") + kRedPixel + "\"></div>",
      "body{margin:0;line-height:0}");
  int height = renderer.layout(100);
  EXPECT_GE(height, 30);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, height);
  cairo_t* cr = cairo_create(surface);
  renderer.paint(cr, 0, 0, 100, height);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  const auto* pixel = reinterpret_cast<const uint32_t*>(data + 10 * stride) + 10;
  EXPECT_EQ(*pixel, 0xFFFF0000u);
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
  EXPECT_EQ(renderer.layout(200), 30);
}

}  // namespace
}  // namespace mensalo::ui
