/*
 * Runs the desktop program as a GtkApplication whose activation builds a window around the view
 * hosting the application library. The display is opened by a separate call made before the run.
 * The run then enters the local command line, which keeps the arguments, registers the application
 * and activates it. Registration runs startup, where the library's preload begins, and activation
 * passes the kept arguments to the view's project, so this order has to hold.
 */
#include "desktop_shell/my_application.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "desktop_shell/generated_plugin_registrant.h"
#include "mensalo/embedding/app_project.h"
#include "mensalo/embedding/app_view.h"
#include "mensalo/embedding/startup_phases.h"

struct _MyApplication {
  GtkApplication parent_instance;
  char** entrypoint_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

gboolean my_application_use_header_bar(gboolean has_screen, gboolean is_x11,
                                       const char* window_manager_name) {
  // g_strcmp0 accepts a null name, which counts as different: an X11 screen with no known window
  // manager gets the plain title.
  if (has_screen && is_x11) return g_strcmp0(window_manager_name, "GNOME Shell") == 0;
  return TRUE;
}

// The icon comes from the icon theme, whose first lookup reads the theme's index files: the
// window gets it once it has drawn its first frame.
static gboolean my_application_set_icon_after_first_frame(GtkWidget* window, cairo_t*, gpointer) {
  // Disconnects itself so that it runs once; the match is on function and data, so the null here
  // must equal the data given when connecting.
  g_signal_handlers_disconnect_by_func(
      window, reinterpret_cast<gpointer>(my_application_set_icon_after_first_frame), nullptr);
  // The idle priority lets pending redraws go first. The source holds a reference to the window,
  // so closing it before the callback runs leaves a valid object; removing the source drops it.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        gtk_window_set_default_icon_name(MY_APPLICATION_ID);
        gtk_window_set_icon_name(GTK_WINDOW(data), MY_APPLICATION_ID);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(window), g_object_unref);
  return FALSE;
}

gboolean my_application_open_display(void (*while_opening)(void)) {
  // GDK reads GDK_GL once, as the display opens. Set before any thread runs, the variable is
  // afterwards only given another value, never removed: a thread reading the environment
  // meanwhile finds it either way, and the program's children inherit an empty switch.
  const gboolean own_setting = g_getenv("GDK_GL") == nullptr;
  if (own_setting) g_setenv("GDK_GL", "disable", TRUE);
  if (while_opening != nullptr) while_opening();
  // Unlike gtk_init, this returns FALSE instead of ending the process, so the variable is reset on
  // failure too.
  const gboolean opened = gtk_init_check(nullptr, nullptr);
  if (own_setting) g_setenv("GDK_GL", "", TRUE);
  return opened;
}

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));
  // Connected after the default handler, so the window's contents are drawn by the time it runs.
  g_signal_connect_after(window, "draw", G_CALLBACK(my_application_set_icon_after_first_frame),
                         nullptr);

  GdkScreen* screen = gtk_window_get_screen(window);
  gboolean is_x11 = FALSE;
  const char* window_manager_name = nullptr;
#ifdef GDK_WINDOWING_X11
  // Checked at run time, as a build with X11 support may also run on Wayland; then the defaults
  // above stand and the header bar is chosen.
  if (screen != nullptr && GDK_IS_X11_SCREEN(screen)) {
    is_x11 = TRUE;
    window_manager_name = gdk_x11_screen_get_window_manager_name(screen);
  }
#endif
  if (my_application_use_header_bar(screen != nullptr, is_x11, window_manager_name)) {
    GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(header_bar));
    gtk_header_bar_set_title(header_bar, MY_APPLICATION_TITLE);
    gtk_header_bar_set_show_close_button(header_bar, TRUE);
    // A custom title bar has to be set before the window is realized, hence before it is shown
    // below.
    gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
  } else {
    gtk_window_set_title(window, MY_APPLICATION_TITLE);
  }

  gtk_window_set_default_size(window, 1280, 720);
  // The window is shown still empty, before the view is made. This does not show children, so the
  // header bar and the view are each shown on their own.
  gtk_widget_show(GTK_WIDGET(window));
  mensalo_report_startup_phase("window shown");

  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  mensalo_app_project_set_entrypoint_arguments(project, self->entrypoint_arguments);

  MensaloAppView* view = mensalo_app_view_new(project);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  fl_register_plugins(mensalo_app_view_get_registry(view));
  mensalo_report_startup_phase("plug-ins registered");

  // Focus can be taken only once the view is inside the window.
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

// Replaces GApplication's own option handling: {"app", "--demo"} keeps {"--demo"} for the entry
// point, and options such as --help are passed on as well. Returning TRUE marks the command line
// as handled, so the run uses exit_status.
static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // An empty argv (argc 0) has no program name to skip.
  char** after_program_name = (*arguments)[0] != nullptr ? *arguments + 1 : *arguments;
  g_strfreev(self->entrypoint_arguments);
  self->entrypoint_arguments = g_strdupv(after_program_name);

  g_autoptr(GError) error = nullptr;
  mensalo_report_startup_phase("arguments kept");
  // Emits startup before it returns, so the toolkit is ready when activation builds the window.
  const gboolean registered = g_application_register(application, nullptr, &error);
  mensalo_report_startup_phase("application registered");
  if (!registered) {
    g_log(nullptr, G_LOG_LEVEL_WARNING, "Failed to register: %s", error->message);
    *exit_status = 1;
    // Ends the run with status 1 and no window.
    return TRUE;
  }

  // Only builds the window; the main loop starts after this function returns and lasts while the
  // application has a window.
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_startup(GApplication* application) {
  // The application library loads on a worker while the toolkit reads its theme. It starts here,
  // after the bus connection has started its threads: a thread started while the library loads
  // waits for the load.
  g_autoptr(MensaloAppProject) project = mensalo_app_project_new();
  // Must precede the chain-up, which initializes GTK, for the two to overlap; the notice after it
  // needs the toolkit's settings to exist.
  mensalo_app_project_preload_library(project);
  G_APPLICATION_CLASS(my_application_parent_class)->startup(application);
  mensalo_app_project_toolkit_started(project);
}

static void my_application_shutdown(GApplication* application) {
  G_APPLICATION_CLASS(my_application_parent_class)->shutdown(application);
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  // Dispose may run more than once; clearing the pointer makes a second pass harmless.
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_APPLICATION_CLASS(klass)->startup = my_application_startup;
  G_APPLICATION_CLASS(klass)->shutdown = my_application_shutdown;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

// GObject zeroes the instance, so the arguments start as null, which g_strfreev accepts.
static void my_application_init(MyApplication*) {}

// The program name is set before the display opens, when GDK reads it. Being non-unique, each
// start runs its own instance instead of activating one already running.
MyApplication* my_application_new() {
  g_set_prgname(MY_APPLICATION_ID);
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id", MY_APPLICATION_ID,
                                     "flags", G_APPLICATION_NON_UNIQUE, nullptr));
}

char** my_application_get_entrypoint_arguments(MyApplication* self) {
  g_return_val_if_fail(MY_IS_APPLICATION(self), nullptr);
  return self->entrypoint_arguments;
}
