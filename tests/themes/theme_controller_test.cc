#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

#include "src/themes/tenant_themes.h"
#include "src/themes/theme_controller.h"
#include "src/themes/theme_stylesheet.h"
#include "tests/support/widget_tester.h"

namespace mensalo {
namespace {

using test::WidgetTester;

Gdk::RGBA rgba(Color c) {
  Gdk::RGBA r;
  r.set_rgba(c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0);
  return r;
}

class ThemeControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
};

TEST_F(ThemeControllerTest, ModeSwapsStylesheetAndSignalsRedraw) {
  ThemeController controller(TenantThemes::lightTheme(Tenant::vik),
                             TenantThemes::darkTheme(Tenant::vik), ThemeMode::light);
  int changes = 0;
  controller.signalChanged().connect([&] { ++changes; });
  Gtk::Label label("Text");
  label.get_style_context()->add_class("app-bar");
  GtkWindow* window = WidgetTester::showInWindow(label, 200, 80);
  EXPECT_EQ(label.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL), rgba(Color(0xFF0073B1)));

  controller.setMode(ThemeMode::dark);
  WidgetTester::pump();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(controller.current().isDark());
  EXPECT_EQ(label.get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL), rgba(Color(0xFF80B9D8)));

  controller.setMode(ThemeMode::dark);  // no change, no signal
  EXPECT_EQ(changes, 1);
  gtk_widget_destroy(GTK_WIDGET(window));
}

Gdk::RGBA backgroundOf(Gtk::Widget& widget) {
  GValue value = G_VALUE_INIT;
  gtk_style_context_get_property(widget.get_style_context()->gobj(), "background-color",
                                 gtk_style_context_get_state(widget.get_style_context()->gobj()),
                                 &value);
  Gdk::RGBA rgba(static_cast<GdkRGBA*>(g_value_get_boxed(&value)), true);
  g_value_unset(&value);
  return rgba;
}

Gtk::Button* firstButtonIn(Gtk::Widget& widget) {
  if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) return button;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Button* found = firstButtonIn(*child)) return found;
    }
  }
  return nullptr;
}

// Our buttons are filled with the primary colour; the toolkit's own dialogs (the file chooser a
// save opens) keep plain buttons, their path bar and sidebar not turned into a row of pills.
TEST_F(ThemeControllerTest, TheToolkitsOwnDialogsKeepPlainButtons) {
  ThemeController controller(TenantThemes::lightTheme(Tenant::orv),
                             TenantThemes::darkTheme(Tenant::orv), ThemeMode::light);
  const Gdk::RGBA primary = rgba(controller.current().colorScheme.primary);
  Gtk::Button ours("Speichern");
  GtkWindow* window = WidgetTester::showInWindow(ours, 200, 80);
  EXPECT_EQ(backgroundOf(ours), primary);

  Gtk::FileChooserDialog chooser("Speichern", Gtk::FILE_CHOOSER_ACTION_SAVE);
  chooser.show_all();
  WidgetTester::pump();
  Gtk::Button* button = firstButtonIn(chooser);
  ASSERT_NE(button, nullptr);
  EXPECT_NE(backgroundOf(*button), primary) << "a file chooser button took our filled look";
  chooser.hide();
  gtk_widget_destroy(GTK_WIDGET(window));
}

// The tooltip GTK shows over a control, found once it is mapped.
GtkWidget* shownTooltipLabel() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* label = nullptr;
  for (GList* node = toplevels; node != nullptr; node = node->next) {
    GtkWidget* window = GTK_WIDGET(node->data);
    if (std::string(G_OBJECT_TYPE_NAME(window)) != "GtkTooltipWindow" ||
        !gtk_widget_get_mapped(window)) {
      continue;
    }
    if (GtkWidget* found = WidgetTester::findByText(window, "Tipp zum Knopf")) label = found;
  }
  g_list_free(toplevels);
  return label;
}

double luminance(const Gdk::RGBA& c) {
  auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.get_red()) + 0.7152 * channel(c.get_green()) +
         0.0722 * channel(c.get_blue());
}

// A tooltip reads as the theme's inverse surface with its text: dark on light, light on dark,
// in either brightness (the picture shows that no halo is left around the text).
TEST_F(ThemeControllerTest, TooltipsAreReadableInTheInverseColours) {
  for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::dark ? "dark" : "light");
    ThemeController controller(TenantThemes::lightTheme(Tenant::orv),
                               TenantThemes::darkTheme(Tenant::orv), mode);
    Gtk::Button button("Knopf");
    button.set_tooltip_text("Tipp zum Knopf");
    GtkWindow* window = WidgetTester::showInWindow(button, 300, 120);
    // The widget tests share one display and their windows open at its top left corner: one
    // opened meanwhile would lie under the pointer instead. This corner is left to this test.
    gtk_window_move(window, 1920 - 300 - 40, 1080 - 120 - 40);
    WidgetTester::pump();
    GdkWindow* gdkWindow = gtk_widget_get_window(GTK_WIDGET(button.gobj()));
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    // Other tests' windows on the shared display may come up over this one: raise it and point
    // at the button again until the tooltip shows.
    auto pointAtButton = [&]() {
      gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(window)));
      int x = 0, y = 0;
      gdk_window_get_origin(gdkWindow, &x, &y);
      gdk_device_warp(gdk_seat_get_pointer(seat), gdk_screen_get_default(),
                      x + button.get_allocation().get_x() + 20,
                      y + button.get_allocation().get_y() + 10);
      WidgetTester::pump();
      gtk_tooltip_trigger_tooltip_query(gdk_display_get_default());
    };
    GtkWidget* label = nullptr;
    for (int i = 0; i < 200 && (label = shownTooltipLabel()) == nullptr; ++i) {
      if (i % 20 == 0) pointAtButton();
      WidgetTester::waitForEvent(50);
    }
    ASSERT_NE(label, nullptr);
    WidgetTester::pump();
    const Color inverse = controller.current().colorScheme.inverseSurface;
    const Color onInverse = controller.current().colorScheme.inverseOnSurface;
    GtkWidget* tooltip = gtk_widget_get_toplevel(label);
    EXPECT_EQ(backgroundOf(*Glib::wrap(tooltip)), rgba(inverse));
    const Gdk::RGBA text =
        Glib::wrap(label)->get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    EXPECT_EQ(text, rgba(onInverse));
    const double a = luminance(text), b = luminance(rgba(inverse));
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5);
    if (mode == ThemeMode::light) WidgetTester::writePng(tooltip, "tooltip_light");
    gtk_widget_destroy(GTK_WIDGET(window));
    WidgetTester::pump();
  }
}

TEST_F(ThemeControllerTest, SystemModeFollowsTheDesktopPreference) {
  ThemeController controller(TenantThemes::lightTheme(Tenant::orv),
                             TenantThemes::darkTheme(Tenant::orv), ThemeMode::system);
  EXPECT_EQ(controller.brightness(), Brightness::light);
  controller.setSystemBrightness(Brightness::dark);
  EXPECT_EQ(controller.brightness(), Brightness::dark);
  // An explicit mode wins over the desktop.
  controller.setMode(ThemeMode::light);
  EXPECT_EQ(controller.brightness(), Brightness::light);
  controller.setMode(ThemeMode::system);
  EXPECT_EQ(controller.brightness(), Brightness::dark);
}

TEST_F(ThemeControllerTest, WithoutPortalGtkDarkSettingCounts) {
  auto settings = Gtk::Settings::get_default();
  settings->property_gtk_application_prefer_dark_theme() = true;
  {
    ThemeController controller(TenantThemes::lightTheme(Tenant::plattora),
                               TenantThemes::darkTheme(Tenant::plattora), ThemeMode::system);
    controller.watchSystemPreference();
    // The session bus of the test has no settings portal; the answer falls back to GTK.
    for (int i = 0; i < 200 && controller.brightness() != Brightness::dark; ++i) {
      WidgetTester::pump();
    }
    EXPECT_EQ(controller.brightness(), Brightness::dark);
    settings->property_gtk_application_prefer_dark_theme() = false;
    for (int i = 0; i < 200 && controller.brightness() != Brightness::light; ++i) {
      WidgetTester::pump();
    }
    EXPECT_EQ(controller.brightness(), Brightness::light);
  }
  // Replies that arrive after the controller is gone touch nothing.
  WidgetTester::pump();
}

TEST_F(ThemeControllerTest, EveryGeneratedStylesheetParsesCleanly) {
  for (Tenant tenant : {Tenant::orv, Tenant::plattora, Tenant::vik}) {
    for (Brightness b : {Brightness::light, Brightness::dark}) {
      auto provider = Gtk::CssProvider::create();
      std::vector<std::string> errors;
      provider->signal_parsing_error().connect(
          [&](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
            errors.push_back(std::to_string(section->get_start_line() + 1) + ": " + error.what());
          });
      try {
        provider->load_from_data(buildThemeStylesheet(TenantThemes::getTheme(tenant, b)));
      } catch (const Glib::Error& error) {
        errors.push_back(error.what());
      }
      EXPECT_TRUE(errors.empty()) << tenantName(tenant) << ": " << errors.front();
    }
  }
}

TEST(ThemeMode, FromStoredText) {
  EXPECT_EQ(themeModeFromString("light"), ThemeMode::light);
  EXPECT_EQ(themeModeFromString("dark"), ThemeMode::dark);
  EXPECT_EQ(themeModeFromString("system"), ThemeMode::system);
  EXPECT_EQ(themeModeFromString(""), ThemeMode::system);
}

}  // namespace
}  // namespace mensalo
