#pragma once

#include <sigc++/signal.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "mensalo/async/future.h"
#include "mensalo/router/uri.h"

namespace Gtk {
class Widget;
class Box;
}  // namespace Gtk

namespace mensalo {

// What the router knows about one location.
struct LocationState {
  Uri uri;
  // The path the routes matched: normalizedPath of the location's path.
  std::string matchedLocation;
  // The pattern of the route that matched, such as "/login/feedback/:id"; empty when none did.
  std::string fullPath;
  std::map<std::string, std::string> pathParameters;
  // An object handed along with a navigation, not part of the location.
  std::any extra;

  std::string location() const { return uri.toString(); }
  std::optional<std::string> pathParameter(const std::string& name) const;
  std::optional<std::string> queryParameter(const std::string& name) const;
};

// The path as the routes match it: "/" first, no empty segment (a trailing or doubled "/"), so
// "/login/" is "/login". Redirects compare this form, or "/login/" would pass them as another page.
std::string normalizedPath(const std::string& path);

// Answers the location to go to instead, or none to stay.
using RouteRedirect = std::function<std::optional<std::string>(const LocationState&)>;
using PageBuilder = std::function<std::unique_ptr<Gtk::Widget>(const LocationState&)>;

struct Route {
  std::string path;
  // Becomes the widget name of the page.
  std::string key;
  // May be empty for a route that only redirects.
  PageBuilder builder;
  RouteRedirect redirect;
};

// Implemented by a frame widget that wants to hear of each new location shown inside it.
class ShellFrame {
 public:
  virtual ~ShellFrame() = default;
  virtual void locationChanged(const LocationState& state) = 0;
};

// A frame that stays on screen while the user moves between its pages.
struct ShellRoute {
  // Becomes the widget name of the frame.
  std::string key;
  // Name of the navigator widget that holds the frame's pages.
  std::string navigatorLabel;
  // Builds the frame around the navigator (the router places the pages in it).
  std::function<std::unique_ptr<Gtk::Widget>(Gtk::Widget& navigator, const LocationState&)> builder;
  std::vector<Route> routes;
};

using RouteEntry = std::variant<Route, ShellRoute>;

struct RouterConfig {
  std::string initialLocation = "/";
  std::vector<RouteEntry> routes;
  // Runs for every location evaluated, before the route's own redirect.
  RouteRedirect redirect;
  int redirectLimit = 5;
  // Name of the router's own page for unknown locations and redirect loops.
  std::string errorKey = "router_error_page";
};

// A declarative router: a flat table of routes, some framed by shells, a stack of pages, a global
// and per-route redirect and a refresh trigger. Navigations apply on the scheduler's next turn, so
// a page may start one from its own event handlers.
class Router {
 public:
  explicit Router(RouterConfig config);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Replaces the stack by the location.
  void go(const std::string& location, std::any extra = {});
  // Lays the location over the current page; pop returns to it.
  void push(const std::string& location, std::any extra = {});
  // As push; completes with the value the page is popped with, or empty when it is popped
  // without one or leaves the stack any other way.
  Future<std::any> pushForResult(const std::string& location, std::any extra = {});
  // Replaces the top page.
  void replace(const std::string& location, std::any extra = {});
  void pop();
  // Pops the top page and completes its pushForResult with the value.
  void pop(std::any result);
  bool canPop() const;
  // Evaluates the redirects for the current location again.
  void refresh();
  // Builds the pages and their frames anew where they stand (after a change that every page shows,
  // such as the language): the frame and the page on top at once, each page below when it comes
  // back on top. Locations, extras and pending results stay as they are.
  void renew();

  // The location on top; the initial location before the first navigation has applied.
  const LocationState& state() const;
  bool started() const { return !stack_.empty(); }
  // The page's widget on top of the stack, or null.
  Gtk::Widget* currentPage() const;
  // Why the last navigation ended on the error page, or none.
  const std::optional<std::string>& lastError() const { return lastError_; }
  // Emitted after the shown page changed.
  sigc::signal<void()>& signalChanged() { return changed_; }

  // The widget that shows the router's pages; the first call starts the initial navigation.
  Gtk::Widget& view();

  // Matches a location against the table, without redirects; none when no route matches.
  std::optional<LocationState> match(const std::string& location, std::any extra = {}) const;
  // Applies pending navigations now (tests).
  void flush();

  // The router whose view holds the widget, else the default router.
  static Router* of(const Gtk::Widget& context);
  static void setDefault(Router* router);

 private:
  enum class Op { go, push, replace, pop, refresh, renew };
  struct Pending {
    Op op;
    std::string location;
    std::any extra;
    std::shared_ptr<Promise<std::any>> result;
  };
  struct Entry;
  struct Frame;
  struct Resolved;

  void schedule(Pending pending);
  void apply(Pending pending);
  Resolved resolve(std::string location, std::any extra);
  std::unique_ptr<Entry> build(Resolved resolved);
  // The page of a route (or of the error page) for a location.
  std::unique_ptr<Gtk::Widget> makePage(const Route* route, const LocationState& state,
                                        const std::optional<std::string>& error);
  // Builds the entry's page anew for its location, if it waits for that; the old page is retired.
  void rebuildIfStale(Entry& entry, std::vector<std::unique_ptr<Gtk::Widget>>& retired);
  void show();
  const Route* findRoute(const std::string& path, int* shell,
                         std::map<std::string, std::string>* params) const;

  RouterConfig config_;
  std::vector<std::unique_ptr<Entry>> stack_;
  std::map<int, std::unique_ptr<Frame>> frames_;
  std::vector<Pending> pending_;
  bool flushScheduled_ = false;
  LocationState initial_;
  std::optional<std::string> lastError_;
  Gtk::Box* view_ = nullptr;
  sigc::signal<void()> changed_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
