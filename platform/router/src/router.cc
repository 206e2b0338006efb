/*
 * Keeps a stack of pages and shows the top one in a GTK box, inside a frame when its route belongs
 * to a shell. The public navigation calls only queue a Pending; flush() later hands each to
 * apply(), which resolves redirects, builds the page, changes the stack and calls show() to bring
 * the widgets in line with it. Entries own the pages and frames_ owns the frames, while the GTK
 * containers merely hold them, so a page is taken out of its container before either is destroyed.
 * Listeners of signalChanged() are told last, when stack and widgets agree.
 */
#include "mensalo/router/router.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <exception>
#include <set>

#include "mensalo/async/scheduler.h"

namespace mensalo {

namespace {

constexpr const char* kRouterKey = "mensalo-router";

Router*& defaultRouter() {
  static Router* router = nullptr;
  return router;
}

// Expects a leading "/", since the scan starts at index 1. Empty segments are skipped: "/a//b/"
// gives "a" and "b", and "/" gives nothing.
std::vector<std::string> segments(const std::string& path) {
  std::vector<std::string> out;
  std::size_t start = 1;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) out.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Both sides need the same number of segments. Plain segments are compared as written, without
// decoding, and case counts. A ":" segment takes whatever stands there, decoded:
// "/login/feedback/:id" against "/login/feedback/a%20b" gives id "a b".
bool matches(const std::string& pattern, const std::string& path,
             std::map<std::string, std::string>* params) {
  auto want = segments(pattern);
  auto have = segments(path);
  if (want.size() != have.size()) return false;
  // Collected aside, so that a pattern that fails halfway leaves the caller's map untouched.
  std::map<std::string, std::string> found;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (!want[i].empty() && want[i].front() == ':') {
      found[want[i].substr(1)] = percentDecode(have[i], false);
    } else if (want[i] != have[i]) {
      return false;
    }
  }
  if (params) *params = std::move(found);
  return true;
}

void detach(Gtk::Widget& widget) {
  if (Gtk::Container* parent = widget.get_parent()) parent->remove(widget);
}

}  // namespace

std::string normalizedPath(const std::string& path) {
  // The routes compare segments: empty ones (a trailing "/", a doubled "/") count for nothing.
  std::string p;
  // segments() skips the first character, so "login" without the added "/" would be read as
  // "ogin".
  const std::string rooted = path.empty() || path.front() != '/' ? "/" + path : path;
  for (const std::string& segment : segments(rooted))
    p += "/" + segment;
  return p.empty() ? "/" : p;
}

std::optional<std::string> LocationState::pathParameter(const std::string& name) const {
  auto it = pathParameters.find(name);
  if (it == pathParameters.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> LocationState::queryParameter(const std::string& name) const {
  auto params = uri.queryParameters();
  auto it = params.find(name);
  if (it == params.end()) return std::nullopt;
  return it->second;
}

struct Router::Entry {
  LocationState state;
  int shell = -1;
  std::unique_ptr<Gtk::Widget> page;
  // Set for a page pushed for a result; completed when the entry leaves the stack.
  std::shared_ptr<Promise<std::any>> result;
  // Filled only by a pop. An entry that leaves through go, replace or refresh completes its result
  // with an empty value.
  std::any resultValue;
  // The page is built anew when it is next on top.
  bool stale = false;

  ~Entry() {
    if (result && !result->isCompleted()) result->setValue(std::move(resultValue));
  }
};

struct Router::Frame {
  std::unique_ptr<Gtk::Widget> widget;
  // Made with Gtk::manage, so the container it is packed into owns it; use it only while the
  // frame's widget lives.
  Gtk::Box* navigator = nullptr;
  std::string shownLocation;
};

struct Router::Resolved {
  LocationState state;
  int shell = -1;
  const Route* route = nullptr;
  std::optional<std::string> error;
};

Router::Router(RouterConfig config) : config_(std::move(config)) {
  initial_.uri = Uri::parse(config_.initialLocation);
  initial_.matchedLocation = normalizedPath(initial_.uri.path);
}

Router::~Router() {
  *alive_ = false;
  // Router::of must not hand out this router once it is gone.
  if (defaultRouter() == this) defaultRouter() = nullptr;
  // Pages are owned by their entries: take them out of the frames before either goes.
  for (auto& entry : stack_) {
    if (entry->page) detach(*entry->page);
  }
  stack_.clear();
  for (auto& [index, frame] : frames_) {
    if (frame->widget) detach(*frame->widget);
  }
  frames_.clear();
  if (view_) {
    // The mark goes first, so that no lookup from a widget finds the router through a view about
    // to be deleted.
    g_object_set_data(G_OBJECT(view_->gobj()), kRouterKey, nullptr);
    detach(*view_);
    delete view_;
  }
}

void Router::go(const std::string& location, std::any extra) {
  schedule({Op::go, location, std::move(extra), {}});
}
void Router::push(const std::string& location, std::any extra) {
  schedule({Op::push, location, std::move(extra), {}});
}
void Router::replace(const std::string& location, std::any extra) {
  schedule({Op::replace, location, std::move(extra), {}});
}
Future<std::any> Router::pushForResult(const std::string& location, std::any extra) {
  auto result = std::make_shared<Promise<std::any>>();
  schedule({Op::push, location, std::move(extra), result});
  return result->future();
}
void Router::pop() {
  schedule({Op::pop, {}, {}, {}});
}
void Router::pop(std::any result) {
  schedule({Op::pop, {}, std::move(result), {}});
}
void Router::refresh() {
  schedule({Op::refresh, {}, {}, {}});
}
void Router::renew() {
  schedule({Op::renew, {}, {}, {}});
}

bool Router::canPop() const {
  return stack_.size() > 1;
}

const LocationState& Router::state() const {
  return stack_.empty() ? initial_ : stack_.back()->state;
}

Gtk::Widget* Router::currentPage() const {
  return stack_.empty() ? nullptr : stack_.back()->page.get();
}

Gtk::Widget& Router::view() {
  if (!view_) {
    view_ = new Gtk::Box(Gtk::ORIENTATION_VERTICAL);
    view_->set_name("router_view");
    view_->set_hexpand(true);
    view_->set_vexpand(true);
    view_->show();
    g_object_set_data(G_OBJECT(view_->gobj()), kRouterKey, this);
    // A navigation requested before the view was first asked for takes the place of the initial
    // one. The box stays empty until the scheduler's next turn.
    if (stack_.empty() && pending_.empty()) go(config_.initialLocation);
  }
  return *view_;
}

Router* Router::of(const Gtk::Widget& context) {
  // Walks up the parents to the nearest marked view. A page lower in the stack has been taken out
  // of its container, so a lookup from it ends at the default router.
  for (const Gtk::Widget* w = &context; w != nullptr; w = w->get_parent()) {
    if (gpointer router = g_object_get_data(G_OBJECT(w->gobj()), kRouterKey)) {
      return static_cast<Router*>(router);
    }
  }
  return defaultRouter();
}

void Router::setDefault(Router* router) {
  defaultRouter() = router;
}

// Several calls within one turn share a single posted flush and are applied in the order they were
// made. The weak pointer expires with the router, so a flush still waiting then does nothing.
void Router::schedule(Pending pending) {
  pending_.push_back(std::move(pending));
  if (flushScheduled_) return;
  flushScheduled_ = true;
  std::weak_ptr<bool> alive = alive_;
  Scheduler::current().post([this, alive] {
    if (alive.expired()) return;
    flush();
  });
}

void Router::flush() {
  flushScheduled_ = false;
  // The batch is moved out first: a navigation requested while a page is being built lands in the
  // new pending_ and gets its own turn, and the loop's vector stays unchanged.
  auto work = std::move(pending_);
  pending_.clear();
  for (auto& pending : work) {
    try {
      // Go, push and replace build the new page before they touch the stack, so if a builder
      // throws, the old pages stay. The rest of the batch still runs.
      apply(std::move(pending));
    } catch (const std::exception& error) {
      // A page that fails to build must not take the main loop down with it.
      lastError_ = error.what();
    } catch (...) {
      lastError_ = "unknown error";
    }
  }
}

// The first match in table order wins, so "/login/new" must stand before "/login/:id" to be
// reached. The shell is the index into config_.routes, or -1 for a route without a frame; it is
// left as it was when nothing matches. The pointer refers into config_ and lives as long as the
// router.
const Route* Router::findRoute(const std::string& path, int* shell,
                               std::map<std::string, std::string>* params) const {
  for (std::size_t i = 0; i < config_.routes.size(); ++i) {
    const RouteEntry& entry = config_.routes[i];
    if (const Route* route = std::get_if<Route>(&entry)) {
      if (matches(route->path, path, params)) {
        *shell = -1;
        return route;
      }
    } else {
      for (const Route& route : std::get<ShellRoute>(entry).routes) {
        if (matches(route.path, path, params)) {
          *shell = static_cast<int>(i);
          return &route;
        }
      }
    }
  }
  return nullptr;
}

std::optional<LocationState> Router::match(const std::string& location, std::any extra) const {
  LocationState state;
  state.uri = Uri::parse(location);
  state.matchedLocation = normalizedPath(state.uri.path);
  state.extra = std::move(extra);
  int shell = -1;
  const Route* route = findRoute(state.matchedLocation, &shell, &state.pathParameters);
  if (!route) return std::nullopt;
  state.fullPath = route->path;
  return state;
}

// Follows redirects until a location stays put. Failure is not thrown but returned as an error
// text, which build() turns into the error page.
Router::Resolved Router::resolve(std::string location, std::any extra) {
  std::set<std::string> seen;
  int redirects = 0;
  while (true) {
    Resolved resolved;
    LocationState& state = resolved.state;
    state.uri = Uri::parse(location);
    state.matchedLocation = normalizedPath(state.uri.path);
    state.extra = extra;
    resolved.route = findRoute(state.matchedLocation, &resolved.shell, &state.pathParameters);
    if (resolved.route) state.fullPath = resolved.route->path;

    std::optional<std::string> target;
    if (config_.redirect) target = config_.redirect(state);
    // The route's own redirect is asked only when the global one has no other target; answering
    // the current location counts as staying.
    if ((!target || *target == location) && resolved.route && resolved.route->redirect) {
      target = resolved.route->redirect(state);
    }
    if (target && *target != location) {
      // With the limit of 5, the sixth redirect ends on the error page. A circle ends sooner: when
      // A leads to B and B back to A, A is already in the set the second time.
      if (++redirects > config_.redirectLimit || !seen.insert(location).second) {
        resolved.route = nullptr;
        resolved.error = "too many redirects at " + location;
        return resolved;
      }
      location = *target;
      // A redirect starts a new navigation: the extra object stays with the first location.
      extra.reset();
      continue;
    }
    if (!resolved.route) resolved.error = "no route for " + location;
    return resolved;
  }
}

std::unique_ptr<Gtk::Widget> Router::makePage(const Route* route, const LocationState& state,
                                              const std::optional<std::string>& error) {
  std::unique_ptr<Gtk::Widget> page;
  if (error || route == nullptr) {
    auto label = std::make_unique<Gtk::Label>();
    label->set_text("Page not found: " + state.location());
    label->set_name(config_.errorKey);
    page = std::move(label);
  } else if (route->builder) {
    page = route->builder(state);
  }
  // A route without a builder, or whose builder returned null, gets an empty box, so the page made
  // here is never null.
  if (!page) page = std::make_unique<Gtk::Box>();
  if (!error && route != nullptr) page->set_name(route->key);
  page->set_hexpand(true);
  page->set_vexpand(true);
  page->show();
  return page;
}

std::unique_ptr<Router::Entry> Router::build(Resolved resolved) {
  auto entry = std::make_unique<Entry>();
  entry->state = resolved.state;
  // An error page stands without a frame, even when the location that failed belongs to a shell.
  entry->shell = resolved.error ? -1 : resolved.shell;
  // Set on each build, so a navigation that succeeds clears the error of an earlier one.
  lastError_ = resolved.error;
  entry->page = makePage(resolved.route, entry->state, resolved.error);
  return entry;
}

void Router::rebuildIfStale(Entry& entry, std::vector<std::unique_ptr<Gtk::Widget>>& retired) {
  if (!entry.stale) return;
  entry.stale = false;
  int shell = -1;
  std::map<std::string, std::string> params;
  // Only the route is looked up again, by the stored path; redirects do not run, so the entry
  // keeps its location.
  const Route* route = findRoute(entry.state.matchedLocation, &shell, &params);
  // An error page stays one.
  const bool error = route == nullptr || shell != entry.shell;
  if (error) entry.shell = -1;
  if (entry.page) {
    // The old page is handed to the caller instead of being destroyed here, so it outlives the
    // change of widgets in show().
    detach(*entry.page);
    retired.push_back(std::move(entry.page));
  }
  entry.page = makePage(error ? nullptr : route, entry.state,
                        error ? std::optional<std::string>("no route") : std::nullopt);
}

void Router::apply(Pending pending) {
  std::vector<std::unique_ptr<Entry>> retired;
  std::vector<std::unique_ptr<Gtk::Widget>> retiredPages;
  switch (pending.op) {
    case Op::go: {
      auto entry = build(resolve(pending.location, std::move(pending.extra)));
      retired = std::move(stack_);
      stack_.clear();
      stack_.push_back(std::move(entry));
      break;
    }
    case Op::push: {
      stack_.push_back(build(resolve(pending.location, std::move(pending.extra))));
      stack_.back()->result = std::move(pending.result);
      break;
    }
    case Op::replace: {
      auto entry = build(resolve(pending.location, std::move(pending.extra)));
      if (!stack_.empty()) {
        retired.push_back(std::move(stack_.back()));
        stack_.pop_back();
      }
      stack_.push_back(std::move(entry));
      break;
    }
    case Op::pop: {
      // The last page cannot be popped; the call is dropped and no change is signalled.
      if (stack_.size() < 2) return;
      stack_.back()->resultValue = std::move(pending.extra);
      retired.push_back(std::move(stack_.back()));
      stack_.pop_back();
      // A page below the top was only marked by an earlier renew and is built anew now that it
      // comes back.
      rebuildIfStale(*stack_.back(), retiredPages);
      break;
    }
    case Op::renew: {
      if (stack_.empty()) return;
      for (auto& entry : stack_)
        entry->stale = true;
      rebuildIfStale(*stack_.back(), retiredPages);
      // The frames go with their pages taken out; show() builds the one on top anew.
      for (auto& [index, frame] : frames_) {
        // Pages belong to entries, so they leave the navigator before the frame that holds it is
        // destroyed.
        for (Gtk::Widget* child : frame->navigator->get_children())
          frame->navigator->remove(*child);
        if (frame->widget) detach(*frame->widget);
      }
      frames_.clear();
      break;
    }
    case Op::refresh: {
      if (stack_.empty()) return;
      const LocationState& current = stack_.back()->state;
      std::string location = current.location();
      Resolved resolved = resolve(location, current.extra);
      // Nothing changed: the page keeps its widgets and no signal is sent. The error is checked
      // too because a circle of redirects can end at the very address it began with. Otherwise the
      // whole stack gives way to the one new entry.
      if (resolved.state.location() == location && !resolved.error) return;
      auto entry = build(std::move(resolved));
      retired = std::move(stack_);
      stack_.clear();
      stack_.push_back(std::move(entry));
      break;
    }
  }
  for (auto& entry : retired) {
    if (entry->page) detach(*entry->page);
  }
  show();
  // Destroying an entry completes its pushForResult. That waits until the new page is in place,
  // yet comes before the listeners are told.
  retired.clear();
  retiredPages.clear();
  changed_.emit();
}

// Works from the stack alone, so apply() can call it after any change. Without a view it still
// builds frames and fills navigators; only the last step, placing them in the view, is left out.
void Router::show() {
  if (stack_.empty() || !view_) {
    if (stack_.empty()) return;
  }
  Entry& top = *stack_.back();
  for (auto& entry : stack_) {
    if (entry.get() != &top && entry->page && entry->page->get_parent()) detach(*entry->page);
  }
  Gtk::Widget* shown = top.page.get();
  if (top.shell >= 0) {
    // One frame for each shell, kept under its index in config_.routes. Moving between two pages
    // of a shell finds the same frame again and only exchanges the navigator's child.
    auto& slot = frames_[top.shell];
    const ShellRoute& shell = std::get<ShellRoute>(config_.routes[top.shell]);
    bool fresh = !slot;
    if (fresh) {
      slot = std::make_unique<Frame>();
      slot->navigator = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
      slot->navigator->set_name(shell.navigatorLabel);
      slot->navigator->set_hexpand(true);
      slot->navigator->set_vexpand(true);
      slot->navigator->show();
      if (shell.builder) slot->widget = shell.builder(*slot->navigator, top.state);
      if (!slot->widget) {
        auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
        box->pack_start(*slot->navigator, true, true);
        slot->widget = std::move(box);
      }
      slot->widget->set_name(shell.key);
      slot->widget->show();
    }
    if (top.page->get_parent() != slot->navigator) {
      for (Gtk::Widget* child : slot->navigator->get_children())
        slot->navigator->remove(*child);
      slot->navigator->pack_start(*top.page, true, true);
    }
    std::string location = top.state.location();
    // A fresh frame got the location through its builder, so only one that was already there is
    // told, and only when the location differs.
    if (!fresh && slot->shownLocation != location) {
      if (auto* frame = dynamic_cast<ShellFrame*>(slot->widget.get())) {
        frame->locationChanged(top.state);
      }
    }
    slot->shownLocation = location;
    shown = slot->widget.get();
  }
  if (view_) {
    for (Gtk::Widget* child : view_->get_children()) {
      if (child != shown) view_->remove(*child);
    }
    // A widget already in the view is left where it is, so a frame stays on screen without being
    // packed again.
    if (shown->get_parent() != view_) {
      detach(*shown);
      view_->pack_start(*shown, true, true);
    }
  }
  // A frame no page of the stack uses any more leaves with its pages taken out.
  std::set<int> used;
  // A frame used only by a page further down the stack is kept too, so that popping back finds it.
  // Pages without a shell add -1, which matches no frame.
  for (auto& entry : stack_)
    used.insert(entry->shell);
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (used.count(it->first)) {
      ++it;
      continue;
    }
    for (Gtk::Widget* child : it->second->navigator->get_children()) {
      it->second->navigator->remove(*child);
    }
    if (it->second->widget) detach(*it->second->widget);
    it = frames_.erase(it);
  }
}

}  // namespace mensalo
