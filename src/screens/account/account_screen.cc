/*
 * Keeps an account page in step with its theme, provider, title and window width. onAttached()
 * runs start(), makes the frame, connects the watches and does the first build; from then on each
 * trigger leads to rebuild(), which empties the body and has the subclass's build() fill it again.
 * The frame itself is replaced only when the title text has changed. Widgets taken out are deleted
 * later, in a task posted to the scheduler.
 */
#include "src/screens/account/account_screen.h"

#include <gtkmm/window.h>

#include <vector>

#include "mensalo/async/scheduler.h"
#include "src/provider/service_provider.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr int kBodySpacing = 15;

// The name of the focused widget below root, empty when the focus lies elsewhere.
std::string focusedNameBelow(Gtk::Widget& root) {
  auto* window = dynamic_cast<Gtk::Window*>(root.get_toplevel());
  if (window == nullptr) return {};
  Gtk::Widget* focus = window->get_focus();
  if (focus == nullptr || !focus->is_ancestor(root)) return {};
  return focus->get_name();
}

// Searches depth first and returns the first match, so a control needs a name unique within the
// body to get its focus back.
Gtk::Widget* namedBelow(Gtk::Widget& root, const std::string& name) {
  if (root.get_name() == name) return &root;
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Widget* found = namedBelow(*child, name)) return found;
    }
  }
  return nullptr;
}

}  // namespace

AccountScreen::AccountScreen(std::string key, std::string headerImage)
    : Screen(std::move(key)), headerImage_(std::move(headerImage)) {}

AccountScreen::~AccountScreen() {
  // The handlers capture this, so they must not fire once the screen is going away.
  themeWatch_.disconnect();
  widthWatch_.disconnect();
  providerWatch_.disconnect();
}

int AccountScreen::windowWidth() const {
  const Gtk::Widget* top = get_toplevel();
  return top != nullptr && top->get_is_toplevel() ? top->get_allocated_width()
                                                  : get_allocated_width();
}

void AccountScreen::onAttached(ServiceProvider& provider) {
  // Comes before makeContent(), which already asks the subclass for its title().
  start(provider);
  makeContent();
  // Labels and cards take their colours when they are built.
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  providerWatch_ = ServiceProvider::dependOn(*this, [this]() { rebuild(); });
  std::weak_ptr<bool> alive = aliveToken();
  widthWatch_ = signal_size_allocate().connect([this, alive](Gtk::Allocation&) {
    // The pending flag folds a burst of allocations into one task. The task compares again: if the
    // class goes from 0 to 1 and back to 0 before it runs, nothing is rebuilt.
    if (relayoutPending_ || widthClass(windowWidth()) == builtWidthClass_) return;
    // Built again once the allocation has settled, never inside it.
    relayoutPending_ = true;
    Scheduler::current().post([this, alive]() {
      // The token is tested before any member is touched, since the screen may have been destroyed
      // while the task waited.
      if (alive.expired()) return;
      relayoutPending_ = false;
      if (widthClass(windowWidth()) != builtWidthClass_) rebuild();
    });
  });
  rebuild();
}

void AccountScreen::makeContent() {
  if (content_ != nullptr) {
    ContentScreen* old = content_;
    remove(*old);
    Scheduler::current().post([old]() { delete old; });
    content_ = nullptr;
  }
  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kBodySpacing);
  body_->set_name(key() + "_body");
  builtTitle_ = title();
  ContentScreenParams params;
  params.title = builtTitle_;
  if (!headerImage_.empty()) params.headerImage = headerImage_;
  params.scrollable = true;
  params.children = {body_};
  content_ = Gtk::manage(new ContentScreen(std::move(params)));
  pack_start(*content_, true, true);
  content_->show_all();
}

void AccountScreen::rebuild() {
  // There is no body before onAttached(), so an early call does nothing.
  if (body_ == nullptr) return;
  const std::string focused = focusedNameBelow(*this);
  // Must come after the focus is read and before the children are collected: a new frame brings a
  // new, empty body_, and the old children go with the old frame.
  if (title() != builtTitle_) makeContent();
  std::vector<Gtk::Widget*> old = body_->get_children();
  for (Gtk::Widget* child : old)
    body_->remove(*child);
  // A rebuild may start from a signal of one of these widgets: they go once it is over.
  if (!old.empty()) {
    Scheduler::current().post([old]() {
      for (Gtk::Widget* child : old)
        delete child;
    });
  }
  // Recorded before build(), so that later allocations are compared with the class this body was
  // built for.
  builtWidthClass_ = widthClass(windowWidth());
  ++builds_;
  build(*body_);
  body_->show_all();
  if (!focused.empty()) {
    if (Gtk::Widget* again = namedBelow(*body_, focused); again && again->get_can_focus()) {
      again->grab_focus();
    }
  }
}

}  // namespace mensalo
