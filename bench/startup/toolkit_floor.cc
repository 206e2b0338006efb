// The floor of the start-up benchmark: the least a program on this toolkit stack does to show
// text, a gtkmm application (non-unique, registered like the program) whose 1280x720 window
// holds one label and one button. What the program takes beyond this is its own; what this takes
// beyond the minimal GTK window is the stack's (loading the C++ bindings, registering the
// application, loading fonts).
#include <gtkmm/application.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <glib.h>

#include <cstdio>
#include <memory>

namespace {

// The same phase lines as the program's, so that both can be read side by side.
void reportPhase(const char* name) {
  std::fprintf(stdout, "floor: phase %s %" G_GINT64_FORMAT "\n", name, g_get_monotonic_time());
  std::fflush(stdout);
}

class FloorWindow : public Gtk::Window {
 public:
  FloorWindow() {
    set_title("Floor");
    set_default_size(1280, 720);
    box_.pack_start(label_, false, false);
    box_.pack_start(button_, false, false);
    box_.signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          if (!reported_) {
            reported_ = true;
            std::printf("floor: first frame\n");
            std::fflush(stdout);
          }
          return false;
        },
        true);
    add(box_);
    show_all();
    reportPhase("window shown");
  }

 private:
  Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 0};
  Gtk::Label label_{"Kundennummer"};
  Gtk::Button button_{"Anmelden"};
  bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  reportPhase("main");
  auto app = Gtk::Application::create("org.example.StartupFloor", Gio::APPLICATION_NON_UNIQUE);
  std::unique_ptr<FloorWindow> window;
  app->signal_startup().connect([] { reportPhase("application registered"); });
  app->signal_activate().connect([&] {
    window = std::make_unique<FloorWindow>();
    app->add_window(*window);
  });
  return app->run(argc, argv);
}
