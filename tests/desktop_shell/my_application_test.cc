#include "desktop_shell/my_application.h"

#include <gtest/gtest.h>

#include <gdk/gdkx.h>

#include <functional>
#include <string>
#include <vector>

#include "desktop_shell/generated_plugin_registrant.h"
#include "mensalo/embedding/app_view.h"
#include "tests/support/widget_tester.h"

namespace {

using mensalo::test::WidgetTester;

std::vector<std::string> toVector(char** strv) {
  std::vector<std::string> out;
  for (char** s = strv; s != nullptr && *s != nullptr; ++s)
    out.emplace_back(*s);
  return out;
}

// Runs the application as main does. Once its window is up, `inspect` runs inside the main loop;
// then the windows close, which ends the run.
int runApplication(MyApplication* app, std::vector<const char*> argv,
                   const std::function<void(GtkWindow*)>& inspect) {
  struct Context {
    MyApplication* app;
    const std::function<void(GtkWindow*)>* inspect;
  } context{app, &inspect};
  gulong handler = g_signal_connect_after(
      app, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
        g_idle_add(
            [](gpointer data) -> gboolean {
              auto* c = static_cast<Context*>(data);
              WidgetTester::pump();
              GList* windows = gtk_application_get_windows(GTK_APPLICATION(c->app));
              EXPECT_EQ(g_list_length(windows), 1u);
              if (windows != nullptr) (*c->inspect)(GTK_WINDOW(windows->data));
              GList* copy = g_list_copy(gtk_application_get_windows(GTK_APPLICATION(c->app)));
              for (GList* l = copy; l != nullptr; l = l->next) {
                gtk_widget_destroy(GTK_WIDGET(l->data));
              }
              g_list_free(copy);
              return G_SOURCE_REMOVE;
            },
            data);
      }),
      &context);
  int status = g_application_run(G_APPLICATION(app), static_cast<int>(argv.size()),
                                 const_cast<char**>(argv.data()));
  g_signal_handler_disconnect(app, handler);
  WidgetTester::pump();
  return status;
}

class MyApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
  void TearDown() override {
    if (app_ != nullptr) g_object_unref(app_);
    WidgetTester::pump();
  }
  MyApplication* app_ = nullptr;
};

TEST_F(MyApplicationTest, KeepsTheArgumentsAfterTheProgramName) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> kept;
  };
  for (const Case& c :
       {Case{{"mensalo"}, {}}, Case{{"mensalo", "a", "b"}, {"a", "b"}}, Case{{}, {}}}) {
    app_ = my_application_new();
    EXPECT_EQ(my_application_get_entrypoint_arguments(app_), nullptr);
    int status = runApplication(app_, c.argv, [&](GtkWindow* window) {
      char** kept = my_application_get_entrypoint_arguments(app_);
      ASSERT_NE(kept, nullptr) << "an empty vector, not null";
      EXPECT_EQ(toVector(kept), c.kept);
      // The arguments reach the view's project as a copy.
      GtkWidget* view = gtk_bin_get_child(GTK_BIN(window));
      ASSERT_TRUE(MENSALO_IS_APP_VIEW(view));
      char** projected = mensalo_app_project_get_entrypoint_arguments(
          mensalo_app_view_get_project(MENSALO_APP_VIEW(view)));
      EXPECT_NE(projected, kept);
      EXPECT_EQ(toVector(projected), c.kept);
    });
    EXPECT_EQ(status, 0);
    g_object_unref(app_);
    app_ = nullptr;
  }
}

TEST_F(MyApplicationTest, OpensOneWindowAt1280By720WithTheFocusOnAControlOfTheView) {
  app_ = my_application_new();
  int status = runApplication(app_, {"mensalo"}, [&](GtkWindow* window) {
    int width = 0, height = 0;
    gtk_window_get_default_size(window, &width, &height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(gtk_widget_get_allocated_width(GTK_WIDGET(window)), 1280);
    EXPECT_EQ(gtk_widget_get_allocated_height(GTK_WIDGET(window)), 720);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
    EXPECT_STREQ(gtk_window_get_icon_name(window), MY_APPLICATION_ID);
    EXPECT_STREQ(g_get_prgname(), MY_APPLICATION_ID);
    EXPECT_STREQ(g_application_get_application_id(G_APPLICATION(app_)), MY_APPLICATION_ID);
    EXPECT_TRUE(g_application_get_flags(G_APPLICATION(app_)) & G_APPLICATION_NON_UNIQUE);

    GtkWidget* view = gtk_bin_get_child(GTK_BIN(window));
    ASSERT_TRUE(MENSALO_IS_APP_VIEW(view));
    // The view is a container: given the focus, it hands it to its first control, so that the
    // keyboard works from the start and Tab goes on from there.
    EXPECT_FALSE(gtk_widget_get_can_focus(view));
    // The view hands the focus on once its root is built after the first frame; on a machine
    // busy with many test programs that may take some seconds.
    for (int frame = 0; frame < 500 && gtk_window_get_focus(window) == nullptr; ++frame) {
      // Other test programs' windows on the shared display may hold the keyboard: this one is
      // the window the user works in.
      WidgetTester::activate(window);
      WidgetTester::waitForEvent(20);
      WidgetTester::pump();
    }
    GtkWidget* focus = gtk_window_get_focus(window);
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(gtk_widget_is_ancestor(focus, view));
    EXPECT_FALSE(GTK_IS_BOX(focus)) << G_OBJECT_TYPE_NAME(focus);
    EXPECT_EQ(mensalo_app_view_get_start_error(MENSALO_APP_VIEW(view)), nullptr);
    EXPECT_NE(WidgetTester::findByName(view, "app_root"), nullptr);
    WidgetTester::writePng(GTK_WIDGET(window), "shell_window");
  });
  EXPECT_EQ(status, 0);
}

// What the window showed as its icon when it drew its first frame.
struct FirstFrameIcon {
  bool drawn = false;
  std::string icon;

  static gboolean onDraw(GtkWidget* window, cairo_t*, gpointer data) {
    auto* seen = static_cast<FirstFrameIcon*>(data);
    if (seen->drawn) return FALSE;
    seen->drawn = true;
    const char* icon = gtk_window_get_icon_name(GTK_WINDOW(window));
    seen->icon = icon != nullptr ? icon : "";
    return FALSE;
  }
  // Runs after the shell's activate, which creates the window, and before its first frame.
  static void onActivate(GApplication* app, gpointer data) {
    GList* windows = gtk_application_get_windows(GTK_APPLICATION(app));
    if (windows != nullptr) g_signal_connect(windows->data, "draw", G_CALLBACK(onDraw), data);
  }
};

// The icon comes from the icon theme, whose first lookup reads its index files: the window gets it
// after its first frame, not before.
TEST_F(MyApplicationTest, TheWindowGetsItsIconAfterItsFirstFrame) {
  app_ = my_application_new();
  FirstFrameIcon seen;
  gulong handler =
      g_signal_connect_after(app_, "activate", G_CALLBACK(FirstFrameIcon::onActivate), &seen);
  int status = runApplication(app_, {"mensalo"}, [&](GtkWindow* window) {
    EXPECT_TRUE(seen.drawn);
    EXPECT_EQ(seen.icon, "");
    EXPECT_STREQ(gtk_window_get_icon_name(window), MY_APPLICATION_ID);
    EXPECT_STREQ(gtk_window_get_default_icon_name(), MY_APPLICATION_ID);
  });
  g_signal_handler_disconnect(app_, handler);
  EXPECT_EQ(status, 0);
}

// GDK reads GDK_GL as the display opens: the shell's own switch holds for that moment only (what
// the program's children inherit switches nothing), and a value of the user's own stays.
TEST(OpenDisplayTest, LeavesNoGdkGlSwitchBehind) {
  WidgetTester::initGtk();
  struct Case {
    const char* before;
    const char* after;
  };
  for (const Case& c : {Case{nullptr, ""}, Case{"gles", "gles"}}) {
    if (c.before != nullptr) {
      g_setenv("GDK_GL", c.before, TRUE);
    } else {
      g_unsetenv("GDK_GL");
    }
    static std::string seenWhileOpening;
    seenWhileOpening.clear();
    EXPECT_TRUE(my_application_open_display([] { seenWhileOpening = g_getenv("GDK_GL"); }));
    EXPECT_EQ(seenWhileOpening, c.before != nullptr ? c.before : "disable");
    EXPECT_STREQ(g_getenv("GDK_GL"), c.after);
  }
  g_unsetenv("GDK_GL");
}

// The decoration follows the rule for the screen the window is on; under Xvfb without a window
// manager that is the plain title.
TEST_F(MyApplicationTest, DecoratesTheWindowByTheRuleForItsScreen) {
  app_ = my_application_new();
  runApplication(app_, {"mensalo"}, [&](GtkWindow* window) {
    GdkScreen* screen = gtk_window_get_screen(window);
    bool x11 = GDK_IS_X11_SCREEN(screen);
    const char* manager = x11 ? gdk_x11_screen_get_window_manager_name(screen) : nullptr;
    GtkWidget* titlebar = gtk_window_get_titlebar(window);
    if (my_application_use_header_bar(TRUE, x11, manager)) {
      ASSERT_TRUE(GTK_IS_HEADER_BAR(titlebar));
      EXPECT_STREQ(gtk_header_bar_get_title(GTK_HEADER_BAR(titlebar)), "Mensalo");
      EXPECT_TRUE(gtk_header_bar_get_show_close_button(GTK_HEADER_BAR(titlebar)));
      EXPECT_TRUE(gtk_widget_get_visible(titlebar));
    } else {
      EXPECT_EQ(titlebar, nullptr);
      EXPECT_STREQ(gtk_window_get_title(window), "Mensalo");
    }
  });
}

TEST_F(MyApplicationTest, DisposingTwiceFreesTheArgumentsOnce) {
  app_ = my_application_new();
  ASSERT_EQ(runApplication(app_, {"mensalo", "x"}, [](GtkWindow*) {}), 0);
  g_object_run_dispose(G_OBJECT(app_));
  EXPECT_EQ(my_application_get_entrypoint_arguments(app_), nullptr);
  g_object_run_dispose(G_OBJECT(app_));
  EXPECT_EQ(my_application_get_entrypoint_arguments(app_), nullptr);
}

// A second application with the same identifier in the same process cannot export its objects on
// the bus: it warns, creates no window and ends with status 1.
TEST_F(MyApplicationTest, FailedRegistrationWarnsAndEndsWithStatusOne) {
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) GTEST_SKIP() << "needs a session bus (./test provides one)";
  app_ = my_application_new();
  std::vector<std::string> warnings;
  int secondStatus = -1;
  int secondWindows = -1;
  runApplication(app_, {"mensalo"}, [&](GtkWindow*) {
    guint handler = g_log_set_handler(
        nullptr, static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING),
        [](const char*, GLogLevelFlags, const char* message, gpointer data) {
          static_cast<std::vector<std::string>*>(data)->emplace_back(message);
        },
        &warnings);
    MyApplication* second = my_application_new();
    const char* argv[] = {"mensalo", nullptr};
    secondStatus = g_application_run(G_APPLICATION(second), 1, const_cast<char**>(argv));
    secondWindows =
        static_cast<int>(g_list_length(gtk_application_get_windows(GTK_APPLICATION(second))));
    g_log_remove_handler(nullptr, handler);
    g_object_unref(second);
  });
  EXPECT_EQ(secondStatus, 1);
  EXPECT_EQ(secondWindows, 0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Failed to register: ", 0), 0u) << warnings[0];
}

// The registry hands the plug-ins their registrars in the fixed order.
class RecordingRegistry final : public mensalo::embedding::PluginRegistry {
 public:
  explicit RecordingRegistry(mensalo::embedding::PluginRegistry* inner) : inner_(inner) {}
  mensalo::embedding::PluginRegistrar* registrarForPlugin(const char* name) override {
    names.emplace_back(name);
    return inner_->registrarForPlugin(name);
  }
  std::vector<std::string> names;

 private:
  mensalo::embedding::PluginRegistry* inner_;
};

TEST(PluginRegistrantTest, RegistersThePluginsInTheirOrder) {
  WidgetTester::initGtk();
  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  MensaloAppView* view = mensalo_app_view_new(project);
  g_object_ref_sink(view);
  RecordingRegistry registry(mensalo_app_view_get_registry(view));
  fl_register_plugins(&registry);
  std::vector<std::string> expected;
#ifdef MENSALO_HAS_FILE_SELECTOR_PLUGIN
  expected.push_back("FileSelectorPlugin");
#endif
#ifdef MENSALO_HAS_SECURE_STORAGE_PLUGIN
  expected.push_back("SecureStoragePlugin");
#endif
#ifdef MENSALO_HAS_FILE_SAVER_PLUGIN
  expected.push_back("FileSaverPlugin");
#endif
#ifdef MENSALO_HAS_PRINTING_PLUGIN
  expected.push_back("PrintingPlugin");
#endif
#ifdef MENSALO_HAS_URL_LAUNCHER_PLUGIN
  expected.push_back("UrlLauncherPlugin");
#endif
  EXPECT_EQ(registry.names, expected);
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
  WidgetTester::pump();
}

}  // namespace
