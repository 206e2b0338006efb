/*
 * Takes an application view from project to window: a project names a library and its arguments,
 * the view made from it loads and starts that library, and the widget tree then shows the
 * library's page or the reason it did not start. The fixture holds the window of the current view,
 * and its teardown destroys what a case leaves open. The start error is what most cases turn on:
 * null after a start, otherwise the text that the view also shows in a label. The two project
 * cases at the end need no window.
 */
#include "mensalo/embedding/app_view.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/widget_tester.h"

namespace mensalo::embedding {
namespace {

using mensalo::test::WidgetTester;

class AppViewTest : public ::testing::Test {
 protected:
  void SetUp() override { WidgetTester::initGtk(); }
  void TearDown() override {
    // Null when a case made no window or has already destroyed its own. Destroying the toplevel
    // takes the view inside it along, and the pump then lets pending work run before the next
    // case.
    if (window_ != nullptr) gtk_widget_destroy(GTK_WIDGET(window_));
    WidgetTester::pump();
  }

  // Makes the view from a fresh project and leaves its window in window_ for TearDown. A null
  // library leaves the path unset, so that the project's default applies. A second call in one
  // case overwrites window_, so the first window has to be destroyed before it.
  MensaloAppView* startView(const char* library, std::vector<const char*> arguments) {
    g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
    if (library != nullptr) mensalo_app_project_set_library_path(project, library);
    // The setter reads up to a null pointer, so {"a", "b c"} is passed as "a", "b c", null. With
    // no arguments the array still holds the terminator and is an empty list, not a null one.
    arguments.push_back(nullptr);
    mensalo_app_project_set_entrypoint_arguments(project, const_cast<char**>(arguments.data()));
    MensaloAppView* view = mensalo_app_view_new(project);
    window_ = WidgetTester::showInWindow(GTK_WIDGET(view), 640, 360);
    return view;
  }

  GtkWindow* window_ = nullptr;
};

TEST_F(AppViewTest, StartsTheLibraryWithTheArgumentsAndItsMessenger) {
  MensaloAppView* view = startView(EMBEDDING_TEST_APP_PATH, {"a", "b c"});
  EXPECT_EQ(mensalo_app_view_get_start_error(view), nullptr);
  // The test library puts each argument in brackets of its own, so "[b c]" shows that an argument
  // with a space arrives as one.
  GtkWidget* label = WidgetTester::findByText(GTK_WIDGET(view), "arguments: [a] [b c]");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(WidgetTester::isShown(label));

  std::optional<MethodResponse> reply;
  // The library set this handler on the messenger its host gave it, so an answer here shows that
  // the view's getter returns a messenger connected to the same handlers.
  mensalo_app_view_get_messenger(view)->invokeMethod("test/echo", "hello", {{"x", 1}},
                                                     [&](const MethodResponse& r) { reply = r; });
  // The reply comes through the main loop. The bound of 1000 rounds turns a lost reply into a
  // failure at the next assertion instead of a hang.
  for (int i = 0; i < 1000 && !reply; ++i)
    WidgetTester::pump();
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->result, (Json{{"method", "hello"}, {"arguments", {{"x", 1}}}}));
  WidgetTester::writePng(GTK_WIDGET(window_), "embedding_view_started");
}

TEST_F(AppViewTest, ShowsWhyTheLibraryCouldNotBeLoaded) {
  MensaloAppView* view = startView("/nonexistent/libmensalo_app.so", {});
  const char* error = mensalo_app_view_get_start_error(view);
  ASSERT_NE(error, nullptr);
  EXPECT_NE(std::string(error).find("could not be loaded"), std::string::npos) << error;
  EXPECT_NE(std::string(error).find("/nonexistent/libmensalo_app.so"), std::string::npos) << error;
  GtkWidget* label = WidgetTester::findByName(GTK_WIDGET(view), "app_view_start_error");
  ASSERT_NE(label, nullptr);
  // The getter and the label must carry the same text, so that the user sees what the host can
  // read.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), error);
  EXPECT_TRUE(WidgetTester::isShown(label));
  WidgetTester::writePng(GTK_WIDGET(window_), "embedding_view_load_error");
}

TEST_F(AppViewTest, ShowsALibraryWithoutEntryPointAndAFailedStart) {
  struct Case {
    const char* library;
    const char* argument;
    const char* expected;
  };
  // The embedding library can be loaded but is no application, so the entry point is what it
  // lacks. The test library returns 3 when its first argument is "fail", and that number must
  // appear in the message.
  for (const Case& c : {Case{EMBEDDING_LIBRARY_PATH, "x", "has no entry point"},
                        Case{EMBEDDING_TEST_APP_PATH, "fail", "failed to start (status 3)"}}) {
    MensaloAppView* view = startView(c.library, {c.argument});
    const char* error = mensalo_app_view_get_start_error(view);
    ASSERT_NE(error, nullptr) << c.expected;
    EXPECT_NE(std::string(error).find(c.expected), std::string::npos) << error;
    EXPECT_NE(WidgetTester::findByName(GTK_WIDGET(view), "app_view_start_error"), nullptr);
    // Each round shows a window of its own, so this one goes before the next replaces the pointer.
    // The null keeps TearDown from destroying it a second time after the last round.
    gtk_widget_destroy(GTK_WIDGET(window_));
    window_ = nullptr;
  }
}

// The application library of this build, found beside the embedding library, loads with all its
// symbols resolved and shows its page.
TEST_F(AppViewTest, LoadsTheBuiltApplicationLibraryByDefault) {
  MensaloAppView* view = startView(nullptr, {});
  EXPECT_EQ(mensalo_app_view_get_start_error(view), nullptr)
      << mensalo_app_view_get_start_error(view);
  EXPECT_NE(WidgetTester::findByName(GTK_WIDGET(view), "app_root"), nullptr);
}

// A view made while a worker still loads its library waits for that load and starts it; one
// whose library the worker could not load shows why.
TEST_F(AppViewTest, StartsALibraryThatAWorkerPreloads) {
  struct Case {
    const char* library;
    const char* error;  // part of the start error, or null for a start
  };
  for (const Case& c : {Case{EMBEDDING_TEST_APP_PATH, nullptr},
                        Case{"/nonexistent/libmensalo_app.so", "could not be loaded"}}) {
    g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
    mensalo_app_project_set_library_path(project, c.library);
    mensalo_app_project_preload_library(project);
    // Nothing waits between the preload and this call, so the view may meet the load still in
    // progress.
    MensaloAppView* view = mensalo_app_view_new(project);
    window_ = WidgetTester::showInWindow(GTK_WIDGET(view), 640, 360);
    const char* error = mensalo_app_view_get_start_error(view);
    if (c.error == nullptr) {
      EXPECT_EQ(error, nullptr) << error;
      // No arguments were set, so the label of the test library is the bare prefix.
      EXPECT_NE(WidgetTester::findByText(GTK_WIDGET(view), "arguments:"), nullptr);
    } else {
      ASSERT_NE(error, nullptr);
      EXPECT_NE(std::string(error).find(c.error), std::string::npos) << error;
    }
    gtk_widget_destroy(GTK_WIDGET(window_));
    window_ = nullptr;
  }
}

// The host's word that the toolkit has started reaches a library that asks for it, loading it
// if nothing did; a library that cannot be loaded is left to the view to report.
TEST_F(AppViewTest, TellsTheLibraryThatTheToolkitHasStarted) {
  g_autoptr(MensaloAppProject) missing = mensalo_app_project_new();
  mensalo_app_project_set_library_path(missing, "/nonexistent/libmensalo_app.so");
  // Nothing is checked after this call: the case only has to get past a library that cannot be
  // loaded.
  mensalo_app_project_toolkit_started(missing);

  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  mensalo_app_project_set_library_path(project, EMBEDDING_TEST_APP_PATH);
  mensalo_app_project_toolkit_started(project);
  // The library is loaded: by the call, or by a view of an earlier case in this process.
  void* library = dlopen(EMBEDDING_TEST_APP_PATH, RTLD_LAZY | RTLD_NOLOAD);
  // RTLD_NOLOAD only finds a library that is already in the process, so null would mean that the
  // call above loaded nothing. The handle it gives counts as a reference, which dlclose returns at
  // the end.
  ASSERT_NE(library, nullptr) << dlerror();
  auto* calls =
      reinterpret_cast<int (*)()>(dlsym(library, "mensalo_test_app_toolkit_started_calls"));
  ASSERT_NE(calls, nullptr);
  // The counter is a static variable of the test library and is not reset between cases. Another
  // case that sends this word to the same library in this process would change the expected 1.
  EXPECT_EQ(calls(), 1);
  dlclose(library);
}

TEST_F(AppViewTest, HandsOutOneRegistrarPerPluginName) {
  MensaloAppView* view = startView(EMBEDDING_TEST_APP_PATH, {});
  PluginRegistry* registry = mensalo_app_view_get_registry(view);
  PluginRegistrar* a = registry->registrarForPlugin("FileSelectorPlugin");
  PluginRegistrar* b = registry->registrarForPlugin("UrlLauncherPlugin");
  // Asking the view by name must lead to the registrar the registry already made, hence the
  // comparison of pointers.
  EXPECT_EQ(a, mensalo_app_view_get_registrar_for_plugin(view, "FileSelectorPlugin"));
  EXPECT_NE(a, b);
  EXPECT_EQ(a->messenger(), mensalo_app_view_get_messenger(view));
  EXPECT_EQ(b->messenger(), mensalo_app_view_get_messenger(view));
  EXPECT_EQ(a->view(), GTK_WIDGET(view));
  EXPECT_EQ(gtk_widget_get_toplevel(a->view()), GTK_WIDGET(window_));
}

TEST(AppProjectTest, CopiesTheArguments) {
  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  EXPECT_EQ(mensalo_app_project_get_entrypoint_arguments(project), nullptr);
  char first[] = "one";
  char* arguments[] = {first, nullptr};
  mensalo_app_project_set_entrypoint_arguments(project, arguments);
  // Changing both the text and the pointer exposes a copy that is shallow at either level: the
  // project must still hold "one".
  first[0] = 'X';
  arguments[0] = nullptr;
  char** kept = mensalo_app_project_get_entrypoint_arguments(project);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(g_strv_length(kept), 1u);
  EXPECT_STREQ(kept[0], "one");
  // Null clears the list, and the getter returns null again as on a new project.
  mensalo_app_project_set_entrypoint_arguments(project, nullptr);
  EXPECT_EQ(mensalo_app_project_get_entrypoint_arguments(project), nullptr);
}

TEST(AppProjectTest, FindsTheApplicationLibraryBesideTheEmbeddingLibrary) {
  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  g_autofree char* path = mensalo_app_project_dup_library_path(project);
  // The expected path keeps the folder of the embedding library and swaps the file name:
  // /x/libe.so would give /x/libmensalo_app.so.
  g_autofree char* folder = g_path_get_dirname(EMBEDDING_LIBRARY_PATH);
  g_autofree char* expected = g_build_filename(folder, "libmensalo_app.so", nullptr);
  EXPECT_STREQ(path, expected);
}

}  // namespace
}  // namespace mensalo::embedding
