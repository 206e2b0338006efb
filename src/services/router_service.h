#pragma once

#include <sigc++/signal.h>

#include <optional>
#include <string>

namespace mensalo {

// The owner of navigation; the route table and the redirect are added with the router.
class RouterService {
 public:
  static RouterService& instance();

  // The role of the current profile as the router last saw it.
  std::optional<std::string> lastRole;
  // The last path the router evaluated.
  std::optional<std::string> currentPath;

  // Told whenever the redirect should be evaluated again (and the home page rebuilt).
  sigc::signal<void()>& signalChanged() { return changed_; }
  void notifyListeners() { changed_.emit(); }

 protected:
  RouterService() = default;

 private:
  sigc::signal<void()> changed_;
};

}  // namespace mensalo
