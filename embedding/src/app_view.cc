/*
 * Builds a box that loads the application library and runs its start function during construction,
 * handing it the project's arguments, the messenger and the box itself in an AppHost. The parts
 * that others point to live in one heap-allocated core, made in init and deleted in finalize.
 * Plug-ins get the same messenger through their registrars, so their handlers and the
 * application's calls meet there. A failed start becomes a label in the box and the start error
 * text, and the view is still returned. Focus given to the view goes on to its first control,
 * after a layout if none has happened yet.
 */
#include "mensalo/embedding/app_view.h"

#include <gmodule.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "mensalo/embedding/app_host.h"
#include "mensalo/embedding/main_loop_messenger.h"
#include "mensalo/embedding/startup_phases.h"

namespace {

using mensalo::embedding::AppHost;
using mensalo::embedding::BinaryMessenger;
using mensalo::embedding::MainLoopMessenger;
using mensalo::embedding::PluginRegistrar;
using mensalo::embedding::PluginRegistry;

// Both pointers are borrowed: the registrar sits in the core of the view it points to and goes
// with it.
class ViewRegistrar final : public PluginRegistrar {
 public:
  ViewRegistrar(BinaryMessenger* messenger, GtkWidget* view) : messenger_(messenger), view_(view) {}
  BinaryMessenger* messenger() override { return messenger_; }
  GtkWidget* view() override { return view_; }

 private:
  BinaryMessenger* messenger_;
  GtkWidget* view_;
};

class ViewRegistry final : public PluginRegistry {
 public:
  ViewRegistry(BinaryMessenger* messenger, GtkWidget* view) : messenger_(messenger), view_(view) {}
  PluginRegistrar* registrarForPlugin(const char* name) override {
    // A null name is replaced first, since a std::string cannot be built from it. The map owns
    // each registrar through a pointer, so its address stays fixed as more names are added.
    auto& slot = registrars_[name == nullptr ? "" : name];
    if (!slot) slot = std::make_unique<ViewRegistrar>(messenger_, view_);
    return slot.get();
  }

 private:
  BinaryMessenger* messenger_;
  GtkWidget* view_;
  std::map<std::string, std::unique_ptr<ViewRegistrar>> registrars_;
};

// The order of the members matters: the registry takes the messenger's address, so it is built
// after the messenger and destroyed before it.
struct ViewCore {
  explicit ViewCore(GtkWidget* view) : registry(&messenger, view) {}
  MainLoopMessenger messenger;
  ViewRegistry registry;
  AppHost host;
  std::string startError;
  // Becomes true only after the start function has returned 0.
  bool started = false;
  bool firstFrameReported = false;
  // True from a focus request that came before layout until the idle callback has moved the focus.
  bool focusPending = false;
};

}  // namespace

struct _MensaloAppView {
  GtkBox parent_instance;
  MensaloAppProject* project;
  ViewCore* core;
};

G_DEFINE_TYPE(MensaloAppView, mensalo_app_view, GTK_TYPE_BOX)

namespace {

void mensaloAppViewDispose(GObject* object) {
  auto* self = MENSALO_APP_VIEW(object);
  // Dispose may run more than once; clearing the pointer keeps a second run from dropping the
  // reference again. The core is left for finalize, because "destroy" handlers run during dispose
  // and may still need the messenger.
  g_clear_object(&self->project);
  G_OBJECT_CLASS(mensalo_app_view_parent_class)->dispose(object);
}

void mensaloAppViewFinalize(GObject* object) {
  auto* self = MENSALO_APP_VIEW(object);
  delete self->core;
  self->core = nullptr;
  G_OBJECT_CLASS(mensalo_app_view_parent_class)->finalize(object);
}

// The start-up benchmark measures until this line: the first frame the view has drawn.
gboolean reportFirstFrame(GtkWidget* widget, cairo_t*, gpointer) {
  auto* self = MENSALO_APP_VIEW(widget);
  // "draw" comes with every repaint, so the flag limits the report to the first.
  if (self->core != nullptr && !self->core->firstFrameReported) {
    self->core->firstFrameReported = true;
    std::fprintf(stdout, "mensalo: first frame\n");
    std::fflush(stdout);
  }
  return FALSE;
}

void showStartError(MensaloAppView* self, const std::string& reason) {
  self->core->startError = reason;
  GtkWidget* label = gtk_label_new(reason.c_str());
  gtk_widget_set_name(label, "app_view_start_error");
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_CENTER);
  gtk_widget_set_margin_start(label, 24);
  gtk_widget_set_margin_end(label, 24);
  gtk_widget_set_vexpand(label, TRUE);
  gtk_widget_set_hexpand(label, TRUE);
  gtk_widget_show(label);
  gtk_box_pack_start(GTK_BOX(self), label, TRUE, TRUE, 0);
}

void startApplication(MensaloAppView* self) {
  mensalo_report_startup_phase("view created");
  g_autofree char* path = mensalo_app_project_dup_library_path(self->project);
  // The library stays loaded for the life of the process: its widgets and callbacks may outlive
  // any one view. Its functions are bound when first called, not all before the first frame. It is
  // opened through GModule, like every module of the process, so that a preload on a worker
  // (mensalo_app_project_preload_library) takes the same locks in the same order.
  GModule* library =
      g_module_open(path, static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
  if (library == nullptr) {
    // Read at once, before a further GModule call can replace the text.
    const char* reason = g_module_error();
    showStartError(self, std::string("The application could not be loaded: ") +
                             (reason != nullptr ? reason : path));
    return;
  }
  mensalo_report_startup_phase("application library loaded");
  gpointer entry = nullptr;
  if (!g_module_symbol(library, mensalo::embedding::kAppStartSymbol, &entry) || entry == nullptr) {
    showStartError(self, std::string("The application library has no entry point: ") + path);
    return;
  }
  auto start = reinterpret_cast<mensalo::embedding::AppStartFunction>(entry);
  // The host is part of the core, so its address stays valid after the start function returns,
  // until the view is finalized.
  AppHost& host = self->core->host;
  host.arguments.clear();
  if (char** args = mensalo_app_project_get_entrypoint_arguments(self->project)) {
    for (char** a = args; *a != nullptr; ++a)
      host.arguments.emplace_back(*a);
  }
  host.messenger = &self->core->messenger;
  host.container = GTK_CONTAINER(self);
  int status = 0;
  // Exceptions end here and become label text, so that mensalo_app_view_new can still return a
  // view to a caller that expects a plain C function.
  try {
    status = start(&host);
  } catch (const std::exception& e) {
    showStartError(self, std::string("The application failed to start: ") + e.what());
    return;
  } catch (...) {
    showStartError(self, "The application failed to start.");
    return;
  }
  // The number is passed on to the user: 2, which the application returns for an incomplete host,
  // reads "The application failed to start (status 2)."
  if (status != 0) {
    showStartError(self,
                   "The application failed to start (status " + std::to_string(status) + ").");
    return;
  }
  self->core->started = true;
  mensalo_report_startup_phase("application started");
}

}  // namespace

namespace {

bool focusInside(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  // For a view not yet in a window, the toplevel is just its topmost ancestor, which may be no
  // window and then has no focus to ask for.
  GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
  return focus != nullptr && gtk_widget_is_ancestor(focus, widget);
}

void focusFirstControl(GtkWidget* widget) {
  // Moving forward while a control inside already has the focus would go on to the next one, so a
  // repeated request must leave it alone.
  if (!focusInside(widget)) gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
}

void focusAfterLayout(GtkWidget* widget, GdkRectangle*, gpointer) {
  auto* self = MENSALO_APP_VIEW(widget);
  // One layout is enough. The null data has to match the null given when the handler was
  // connected, or the handler would stay.
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(focusAfterLayout),
                                       nullptr);
  if (self->core == nullptr || !self->core->focusPending) return;
  // Reading order needs the allocations: the focus moves once this layout is done.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* view = MENSALO_APP_VIEW(data);
        // Checked again because the callback runs later. The reference taken for it keeps the view
        // alive until then, and GLib drops it once the source is removed.
        if (view->core != nullptr && view->core->focusPending) {
          view->core->focusPending = false;
          focusFirstControl(GTK_WIDGET(view));
        }
        return G_SOURCE_REMOVE;
      },
      g_object_ref(self), g_object_unref);
}

// The view is the application's container, not a control of its own: giving it the focus gives
// the focus to its first control, so that Tab goes on from there in reading order.
void mensaloAppViewGrabFocus(GtkWidget* widget) {
  auto* self = MENSALO_APP_VIEW(widget);
  // GTK reports a width of 1 for a widget that has no allocation yet, so 1 means "not laid out"
  // and 800 means the controls have positions to order them by. The view must also be visible and
  // mapped.
  if (gtk_widget_get_allocated_width(widget) > 1 && gtk_widget_is_drawable(widget)) {
    focusFirstControl(widget);
    return;
  }
  // A second request while one is waiting adds no second handler.
  if (self->core == nullptr || self->core->focusPending) return;
  self->core->focusPending = true;
  g_signal_connect(widget, "size-allocate", G_CALLBACK(focusAfterLayout), nullptr);
}

}  // namespace

static void mensalo_app_view_class_init(MensaloAppViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = mensaloAppViewDispose;
  G_OBJECT_CLASS(klass)->finalize = mensaloAppViewFinalize;
  // Replaces the inherited handler without calling it, so the view itself does not take the focus.
  GTK_WIDGET_CLASS(klass)->grab_focus = mensaloAppViewGrabFocus;
}

static void mensalo_app_view_init(MensaloAppView* self) {
  self->core = new ViewCore(GTK_WIDGET(self));
  gtk_orientable_set_orientation(GTK_ORIENTABLE(self), GTK_ORIENTATION_VERTICAL);
  // Otherwise Tab could stop at the box itself before reaching a control inside it.
  gtk_widget_set_can_focus(GTK_WIDGET(self), FALSE);
  gtk_widget_set_hexpand(GTK_WIDGET(self), TRUE);
  gtk_widget_set_vexpand(GTK_WIDGET(self), TRUE);
  const char* report = std::getenv("MENSALO_REPORT_FIRST_FRAME");
  if (report != nullptr && g_strcmp0(report, "1") == 0) {
    // Connected after the default handler, which draws the children, so the report follows their
    // painting.
    g_signal_connect_after(self, "draw", G_CALLBACK(reportFirstFrame), nullptr);
  }
}

MensaloAppView* mensalo_app_view_new(MensaloAppProject* project) {
  g_return_val_if_fail(MENSALO_IS_APP_PROJECT(project), nullptr);
  auto* self = MENSALO_APP_VIEW(g_object_new(mensalo_app_view_get_type(), nullptr));
  // The project must be set before the start, which reads the library path and the arguments from
  // it.
  self->project = MENSALO_APP_PROJECT(g_object_ref(project));
  startApplication(self);
  return self;
}

MensaloAppProject* mensalo_app_view_get_project(MensaloAppView* view) {
  g_return_val_if_fail(MENSALO_IS_APP_VIEW(view), nullptr);
  // Borrowed from the view, and null once the view has been disposed.
  return view->project;
}

PluginRegistry* mensalo_app_view_get_registry(MensaloAppView* view) {
  g_return_val_if_fail(MENSALO_IS_APP_VIEW(view), nullptr);
  return &view->core->registry;
}

PluginRegistrar* mensalo_app_view_get_registrar_for_plugin(MensaloAppView* view, const char* name) {
  g_return_val_if_fail(MENSALO_IS_APP_VIEW(view), nullptr);
  return view->core->registry.registrarForPlugin(name);
}

BinaryMessenger* mensalo_app_view_get_messenger(MensaloAppView* view) {
  g_return_val_if_fail(MENSALO_IS_APP_VIEW(view), nullptr);
  return &view->core->messenger;
}

const char* mensalo_app_view_get_start_error(MensaloAppView* view) {
  g_return_val_if_fail(MENSALO_IS_APP_VIEW(view), nullptr);
  if (view->core->started) return nullptr;
  // Points into the core's string, so it must not be freed or used after the view is gone.
  return view->core->startError.c_str();
}
