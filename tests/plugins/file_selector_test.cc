#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtkmm/filechoosernative.h>

#include <filesystem>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/file_selector/file_selector.h"
#include "mensalo/plugins/arguments.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using embedding::Json;
using embedding::MethodResponse;

// Asks a filter about a file that need not exist. The contains flags tell GTK which fields are
// filled in; a flag without its field, or the reverse, would falsify the result.
bool filterAccepts(GtkFileFilter* filter, const char* name, const char* mimeType) {
  GtkFileFilterInfo info{};
  info.contains =
      static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_DISPLAY_NAME | GTK_FILE_FILTER_MIME_TYPE);
  info.display_name = name;
  info.mime_type = mimeType;
  return gtk_file_filter_filter(filter, &info);
}

// The caller owns the list nodes but not the filters, so only the list is freed. The returned
// pointers stay valid only as long as the chooser keeps its filters.
std::vector<GtkFileFilter*> filtersOf(GtkFileChooser* chooser) {
  GSList* list = gtk_file_chooser_list_filters(chooser);
  std::vector<GtkFileFilter*> filters;
  for (GSList* node = list; node != nullptr; node = node->next) {
    filters.push_back(GTK_FILE_FILTER(node->data));
  }
  g_slist_free(list);
  return filters;
}

// Takes ownership of a string allocated by GLib, and must not be given one that GTK still owns.
// Null becomes an empty string, which loadedFolder reads as "not there yet".
std::string takeText(gchar* text) {
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// The chooser takes up a folder asynchronously; this runs the main loop until it has.
std::string loadedFolder(GtkFileChooser* chooser) {
  // Each turn sleeps until the main loop has something to do. The loop ends only when a folder is
  // set, so use it only for a chooser that was given one.
  std::string folder;
  while ((folder = takeText(gtk_file_chooser_get_current_folder(chooser))).empty()) {
    g_main_context_iteration(nullptr, TRUE);
  }
  return folder;
}

const Json kPdfGroup = {
    {"label", "PDF"}, {"mimeTypes", {"application/pdf"}}, {"extensions", {"pdf"}}};

class FileSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // gtk_init_check reports a missing display instead of ending the process, and a fatal failure
    // in SetUp keeps the test body from running.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view = gtk_drawing_area_new();
    // The plugin is given only the view, so it has to reach the window through the widget tree;
    // the save dialog test checks that this window becomes the dialog's parent.
    gtk_container_add(GTK_CONTAINER(window), view);
    installHandler(
        registrar.messenger(), embedding::channels::kFileSelector,
        std::make_shared<FileSelectorPlugin>(
            view, [this](const Glib::RefPtr<Gtk::FileChooserNative>& chooser, FileDialogDone done) {
              // The lambda reads answer anew at each call, so a test may replace it after SetUp.
              // Keeping the chooser in seen lets it outlive the call for the checks that follow.
              ++dialogs;
              seen = chooser;
              answer(chooser, std::move(done));
            }));
  }
  // The chooser is let go before the window it is transient for. Destroying the window takes the
  // view with it, and the main loop then handles what is still queued.
  void TearDown() override {
    seen.reset();
    gtk_widget_destroy(window);
    plugin_test::pumpMainLoop();
  }
  MethodResponse call(const std::string& method, Json arguments) {
    return plugin_test::callAndWait(*registrar.messenger(), embedding::channels::kFileSelector,
                                    method, std::move(arguments));
  }
  // Borrowed from seen, so it may be used only after a call has reached the runner.
  GtkFileChooser* chooser() const { return GTK_FILE_CHOOSER(seen->gobj()); }

  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  plugin_test::TestRegistrar registrar;
  plugin_test::ScratchFolder folder;
  int dialogs = 0;
  Glib::RefPtr<Gtk::FileChooserNative> seen;
  // By default the user cancels. No value means cancelled, while an empty string means a place
  // without a local path; the plugin answers the two differently.
  std::function<void(const Glib::RefPtr<Gtk::FileChooserNative>&, FileDialogDone)> answer =
      [](const Glib::RefPtr<Gtk::FileChooserNative>&, FileDialogDone done) { done(std::nullopt); };
};

TEST_F(FileSelectorTest, SaveDialogOffersTheTypeTheNameAndTheFolderAndAnswersThePath) {
  const std::string chosen = folder.file("chosen.pdf");
  // The chosen name differs from the suggested one, so an answer pieced together from the
  // arguments would not pass.
  answer = [&](const Glib::RefPtr<Gtk::FileChooserNative>&, FileDialogDone done) { done(chosen); };
  auto response = call("getSavePath", {{"acceptedTypeGroups", {kPdfGroup}},
                                       {"suggestedName", "Rechnung-2024-17.pdf"},
                                       {"initialDirectory", folder.path()},
                                       {"confirmButtonText", "Speichern"}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(response.result, chosen);

  ASSERT_EQ(dialogs, 1);
  EXPECT_EQ(gtk_file_chooser_get_action(chooser()), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser()));
  EXPECT_EQ(takeText(gtk_file_chooser_get_current_name(chooser())), "Rechnung-2024-17.pdf");
  EXPECT_EQ(loadedFolder(chooser()), folder.path());
  EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(seen->gobj())), "Save File");
  EXPECT_STREQ(gtk_file_chooser_native_get_accept_label(GTK_FILE_CHOOSER_NATIVE(seen->gobj())),
               "Speichern");
  EXPECT_TRUE(gtk_native_dialog_get_modal(GTK_NATIVE_DIALOG(seen->gobj())));
  EXPECT_EQ(gtk_native_dialog_get_transient_for(GTK_NATIVE_DIALOG(seen->gobj())),
            GTK_WINDOW(window));

  auto filters = filtersOf(chooser());
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_STREQ(gtk_file_filter_get_name(filters[0]), "PDF");
  // Name and MIME type must each be enough alone: "plan.pdf" passes by its extension despite the
  // generic type, "PLAN" has no extension and passes by its type, and "notes.txt" matches neither.
  EXPECT_TRUE(filterAccepts(filters[0], "plan.pdf", "application/octet-stream"));
  EXPECT_TRUE(filterAccepts(filters[0], "PLAN", "application/pdf"));
  EXPECT_FALSE(filterAccepts(filters[0], "notes.txt", "text/plain"));
}

TEST_F(FileSelectorTest, ASlashInTheSuggestedNameCannotLeadIntoAnotherFolder) {
  call("getSavePath", {{"acceptedTypeGroups", {kPdfGroup}}, {"suggestedName", "../2024/17.pdf"}});
  ASSERT_EQ(dialogs, 1);
  // Each slash becomes an underscore and the dots stay, so "../2024/17.pdf" turns into one plain
  // file name.
  EXPECT_EQ(takeText(gtk_file_chooser_get_current_name(chooser())), ".._2024_17.pdf");
}

TEST_F(FileSelectorTest, CancellingAnswersNoPath) {
  for (const char* method : {"getSavePath", "openFile"}) {
    auto response = call(method, {{"acceptedTypeGroups", {kPdfGroup}}});
    ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
    // Cancelling is a success with a null result, which callers can tell apart from an error.
    EXPECT_TRUE(response.result.is_null()) << method;
  }
}

TEST_F(FileSelectorTest, OpenDialogOffersEachTypeGroupInOrder) {
  answer = [](const Glib::RefPtr<Gtk::FileChooserNative>&, FileDialogDone done) {
    done("/tmp/picked.png");
  };
  auto response =
      call("openFile", {{"acceptedTypeGroups",
                         {kPdfGroup, {{"label", "Bilder"}, {"extensions", {".png", "jpg"}}}}}});
  ASSERT_EQ(response.kind, MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(response.result, "/tmp/picked.png");
  EXPECT_EQ(gtk_file_chooser_get_action(chooser()), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(seen->gobj())), "Open File");
  auto filters = filtersOf(chooser());
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_STREQ(gtk_file_filter_get_name(filters[1]), "Bilder");
  // This group has no MIME types, so its extensions decide. One was sent as ".png" and the other
  // as "jpg": the leading dot is optional.
  EXPECT_TRUE(filterAccepts(filters[1], "a.png", "image/png"));
  EXPECT_TRUE(filterAccepts(filters[1], "b.jpg", "image/jpeg"));
  EXPECT_FALSE(filterAccepts(filters[1], "c.pdf", "application/pdf"));
}

TEST_F(FileSelectorTest, WithoutTypeGroupsEveryFileIsOffered) {
  // An empty object is valid, as all the arguments are optional.
  call("openFile", Json::object());
  ASSERT_EQ(dialogs, 1);
  EXPECT_TRUE(filtersOf(chooser()).empty());
}

TEST_F(FileSelectorTest, APlaceWithoutLocalPathIsAnError) {
  answer = [](const Glib::RefPtr<Gtk::FileChooserNative>&, FileDialogDone done) { done(""); };
  auto response = call("getSavePath", Json::object());
  ASSERT_EQ(response.kind, MethodResponse::Kind::error);
  EXPECT_EQ(response.code, "unsupported_location");
}

TEST_F(FileSelectorTest, MalformedArgumentsAreRefusedWithoutADialog) {
  // The cases are an array in place of the object, groups given as text, MIME types given as text
  // instead of a list, a number as extension, and a name and a folder of the wrong type.
  for (const Json& arguments :
       {Json::array(), Json{{"acceptedTypeGroups", "PDF"}},
        Json{{"acceptedTypeGroups", {{{"label", "PDF"}, {"mimeTypes", "application/pdf"}}}}},
        Json{{"acceptedTypeGroups", {{{"label", "PDF"}, {"extensions", {1}}}}}},
        Json{{"suggestedName", 5}}, Json{{"initialDirectory", false}}}) {
    auto response = call("getSavePath", arguments);
    EXPECT_EQ(response.kind, MethodResponse::Kind::error) << arguments.dump();
    EXPECT_EQ(response.code, "invalid_arguments") << arguments.dump();
  }
  // The count runs over the whole loop, so zero shows that each refusal came before the runner was
  // called.
  EXPECT_EQ(dialogs, 0);
  EXPECT_EQ(call("pickFolder", Json::object()).kind, MethodResponse::Kind::notImplemented);
}

// The dialog GTK shows for the native chooser on this desktop, answered as a user would.
class NativeFileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

  // runner: the native one unless given; looked: sees the dialog once it is drawn.
  std::optional<std::string> runAndAnswer(int response, const char* screenshot,
                                          FileDialogRunner runner = nativeDialogRunner(),
                                          std::function<void(GtkWidget*)> looked = {},
                                          GtkWindow* parent = nullptr) {
    auto chooser = buildFileChooser(true,
                                    {{"acceptedTypeGroups", {kPdfGroup}},
                                     {"suggestedName", "Speiseplan.pdf"},
                                     {"initialDirectory", folder.path()}},
                                    parent);
    // The callback writes to these locals by reference, so the function may not return before it
    // has run; the last loop ensures that.
    bool done = false;
    std::optional<std::string> answer;
    runner(chooser, [&](std::optional<std::string> path) {
      done = true;
      answer = std::move(path);
    });
    GtkWidget* dialog = nullptr;
    while ((dialog = shownDialog(parent)) == nullptr)
      g_main_context_iteration(nullptr, TRUE);
    // Answered once it is drawn and has read its folder, as a user would: a dialog gone while it
    // still reads leaves GTK's reading to finish on freed parts of it (a critical in a later case).
    bool drawn = false;
    // Connecting after the default handler sets the flag only once GTK has drawn the dialog. The
    // plus turns the lambda into the plain function pointer a C callback needs, and returning
    // FALSE lets the drawing go on.
    gulong handler = g_signal_connect_after(
        dialog, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer flag) -> gboolean {
          *static_cast<bool*>(flag) = true;
          return FALSE;
        }),
        &drawn);
    // The first drawing may have happened before the handler was connected; without a new request
    // the loop could wait forever.
    gtk_widget_queue_draw(dialog);
    while (!drawn)
      g_main_context_iteration(nullptr, TRUE);
    // The handler holds the address of a local variable, so it must not outlive this function.
    g_signal_handler_disconnect(dialog, handler);
    plugin_test::pumpMainLoop();
    // The picture and the check come before the response, while the dialog is still on screen.
    if (screenshot != nullptr) saveDialogPicture(dialog, screenshot);
    if (looked) looked(dialog);
    g_signal_emit_by_name(chooser->gobj(), "response", response);
    while (!done)
      g_main_context_iteration(nullptr, TRUE);
    return answer;
  }

  // The file dialog GTK has mapped for the native chooser, if any.
  static GtkWidget* shownDialog(GtkWindow* parent) {
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* node = toplevels; node != nullptr; node = node->next) {
      // GTK also lists toplevels that are not shown, hence the test for mapped. The parent must
      // match too, where null stands for a dialog without one.
      if (GTK_IS_FILE_CHOOSER_DIALOG(node->data) && gtk_widget_get_mapped(GTK_WIDGET(node->data)) &&
          gtk_window_get_transient_for(GTK_WINDOW(node->data)) == parent) {
        found = GTK_WIDGET(node->data);
      }
    }
    g_list_free(toplevels);
    return found;
  }

  // Needs a dialog that is already drawn. It returns void because ASSERT_NE requires that; a
  // failure there leaves only this function, and runAndAnswer still answers the dialog.
  static void saveDialogPicture(GtkWidget* dialog, const char* fileName) {
    GdkWindow* gdkWindow = gtk_widget_get_window(dialog);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(
        gdkWindow, 0, 0, gdk_window_get_width(gdkWindow), gdk_window_get_height(gdkWindow));
    ASSERT_NE(picture, nullptr);
    gdk_pixbuf_save(picture, plugin_test::testOutputPath(fileName).c_str(), "png", nullptr,
                    nullptr);
    g_object_unref(picture);
  }

  plugin_test::ScratchFolder folder;
};

TEST_F(NativeFileDialogTest, AcceptingAnswersTheFolderAndTheSuggestedName) {
  // Nothing is typed or selected, so the answer must be the initial folder joined with the
  // suggested name.
  auto path = runAndAnswer(GTK_RESPONSE_ACCEPT, "plugins_file_selector_save_dialog.png");
  EXPECT_EQ(path, folder.file("Speiseplan.pdf"));
}

TEST_F(NativeFileDialogTest, CancellingAnswersNothing) {
  EXPECT_EQ(runAndAnswer(GTK_RESPONSE_CANCEL, nullptr), std::nullopt);
}

// On a 1280 x 800 screen the dialog, whose own default height is taller, fits with its buttons.
TEST_F(NativeFileDialogTest, TheDialogStaysInsideASmallScreen) {
  const GdkRectangle screen{0, 0, 1280, 800};
  // The runner is told the screen area, so the outcome does not hang on the size of the real
  // monitor.
  auto runner = nativeDialogRunner([screen](GtkWindow*) { return screen; });
  GtkWidget* parent = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(parent), 1280, 720);
  gtk_widget_show(parent);
  runAndAnswer(
      GTK_RESPONSE_CANCEL, "plugins_file_selector_small_screen.png", runner,
      [&](GtkWidget* dialog) {
        GdkWindow* window = gtk_widget_get_window(dialog);
        int x = 0, y = 0;
        // The origin is in root window coordinates, like the screen rectangle starting at 0, 0. A
        // dialog at y 100 with height 650 ends at 750 and fits; with height 720 it would end at
        // 820 and fail.
        gdk_window_get_origin(window, &x, &y);
        const int height = gdk_window_get_height(window);
        EXPECT_GE(y, 0);
        EXPECT_LE(y + height, screen.height) << "height " << height;
        EXPECT_LE(x + gdk_window_get_width(window), screen.width);
      },
      GTK_WINDOW(parent));
  // The parent must live until runAndAnswer has returned, since the dialog is transient for it and
  // shownDialog compares against it.
  gtk_widget_destroy(parent);
  plugin_test::pumpMainLoop();
}

}  // namespace
}  // namespace mensalo::plugins
