// The baseline of the start-up benchmark: the least a GTK 3 program does to show a 1280x720
// window, reporting its first drawn frame the way the program does.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

// The same phase lines as the program's, so that both can be read side by side.
void reportPhase(const char* name) {
  std::fprintf(stdout, "minimal: phase %s %" G_GINT64_FORMAT "\n", name, g_get_monotonic_time());
  std::fflush(stdout);
}

gboolean reportFirstFrame(GtkWidget*, cairo_t*, gpointer data) {
  auto* reported = static_cast<bool*>(data);
  if (!*reported) {
    *reported = true;
    std::fprintf(stdout, "minimal: first frame\n");
    std::fflush(stdout);
  }
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  reportPhase("main");
  gtk_init(&argc, &argv);
  reportPhase("gtk initialised");
  bool reported = false;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 720);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  g_signal_connect_after(box, "draw", G_CALLBACK(reportFirstFrame), &reported);
  gtk_container_add(GTK_CONTAINER(window), box);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  reportPhase("window shown");
  gtk_main();
  return 0;
}
