#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mensalo/async/future.h"
#include "src/screens/screen.h"

namespace Gtk {
class ScrolledWindow;
}

namespace mensalo {

class DebouncedTextField;

// The search page of the registration, over items of any type: a search bar that reports its
// text after a pause in typing, and the results as tappable cards, with shimmering placeholders
// while a search runs. The item type lives in the template below.
class GenericSearchScreenBase : public Screen {
 public:
  using Search =
      std::function<Future<std::vector<std::any>>(Gtk::Widget& context, const std::string& text)>;
  using ItemBuilder = std::function<Gtk::Widget*(const std::any& item)>;
  using Selected = std::function<void(const std::any& item)>;

  ~GenericSearchScreenBase() override;

  const std::vector<std::any>& results() const { return results_; }
  bool isSearching() const { return isSearching_; }
  // Starts a search; the results of an earlier one that ends later are dropped.
  void runSearch(const std::string& text);
  DebouncedTextField* searchField() const { return field_; }

  // Cards built at once and on each approach to the end of the list.
  static constexpr std::size_t kCardBatch = 30;
  static constexpr int kPlaceholderCards = 10;

 protected:
  GenericSearchScreenBase(std::string key, Search search, ItemBuilder itemBuilder,
                          Selected onSelected, bool searchOnOpen);
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuildList();
  void appendCards();

  Search search_;
  ItemBuilder itemBuilder_;
  Selected onSelected_;
  bool searchOnOpen_;
  std::vector<std::any> results_;
  bool isSearching_ = false;
  std::uint64_t latestSearch_ = 0;
  std::size_t cardsBuilt_ = 0;
  DebouncedTextField* field_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Box* list_ = nullptr;
};

template <typename T>
class GenericSearchScreen : public GenericSearchScreenBase {
 public:
  struct Params {
    std::string key;
    std::function<Future<std::vector<T>>(Gtk::Widget&, const std::string&)> search;
    std::function<Gtk::Widget*(const T&)> itemBuilder;
    std::function<void(const T&)> onSelected;
    bool searchOnOpen = false;
  };

  explicit GenericSearchScreen(Params params)
      : GenericSearchScreenBase(
            std::move(params.key), erase(std::move(params.search)),
            [build = std::move(params.itemBuilder)](const std::any& item) {
              return build(std::any_cast<const T&>(item));
            },
            [select = std::move(params.onSelected)](const std::any& item) {
              select(std::any_cast<const T&>(item));
            },
            params.searchOnOpen) {}

 private:
  static Search erase(
      std::function<Future<std::vector<T>>(Gtk::Widget&, const std::string&)> typed) {
    return [typed = std::move(typed)](Gtk::Widget& context, const std::string& text) {
      Promise<std::vector<std::any>> items;
      typed(context, text).then([items](const Future<std::vector<T>>& found) mutable {
        if (found.hasError()) {
          items.setError(found.error());
          return;
        }
        std::vector<std::any> erased;
        for (const T& item : found.value())
          erased.emplace_back(item);
        items.setValue(std::move(erased));
      });
      return items.future();
    };
  }
};

}  // namespace mensalo
