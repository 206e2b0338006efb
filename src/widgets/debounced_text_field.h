#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <string>

#include "mensalo/async/broadcast.h"

namespace Gtk {
class Entry;
}

namespace mensalo {

// A one-line search field that reports its text only once typing has paused for 400 ms: of a
// burst of changes only the last text is passed on.
class DebouncedTextField : public Gtk::Box {
 public:
  static constexpr std::int64_t kDebounceMs = 400;

  struct Decoration {
    std::string hintText;
    // A leading icon of the icon font, none when 0.
    char32_t prefixIcon = 0;
    std::string accessibleName;
  };

  DebouncedTextField(const std::string& name, Decoration decoration,
                     std::function<void(const std::string&)> onDebouncedChange);
  ~DebouncedTextField() override;

  Gtk::Entry& entry() { return *entry_; }

 private:
  Gtk::Entry* entry_ = nullptr;
  Broadcast<std::string> changes_;
  Subscription onChangeSubscription_;
};

}  // namespace mensalo
