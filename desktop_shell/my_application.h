#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// The application identifier (MY_APPLICATION_ID) comes from the build, one per tenant: it is also
// the program name, the icon name and the name of the desktop entry.
#ifndef MY_APPLICATION_ID
#error "MY_APPLICATION_ID is set by the build"
#endif
// The product's display name, the window title.
#define MY_APPLICATION_TITLE "Mensalo"

MyApplication* my_application_new(void);

// Opens the default display as the application's start would, but without GDK's GL probe: the
// first GTK program on an X display otherwise loads the whole GL stack (tens of megabytes kept
// resident) to pick visuals that suit GL, and nothing this program draws uses GL. A GDK_GL set by
// the user is kept; else it is left empty (no switch). Call it before any thread starts;
// while_opening (may be null) runs before the display opens and may start threads. False when no
// display could be opened (the application's start then reports it).
gboolean my_application_open_display(void (*while_opening)(void));

// The arguments kept by local_command_line (owned by the application; null before it ran and
// after dispose).
char** my_application_get_entrypoint_arguments(MyApplication* self);

// Whether the window gets a header bar with a close button (TRUE) or only a plain title set on the
// window manager's own decoration (FALSE): the plain title only on an X11 screen whose window
// manager is not exactly "GNOME Shell".
gboolean my_application_use_header_bar(gboolean has_screen, gboolean is_x11,
                                       const char* window_manager_name);

G_END_DECLS
