#pragma once

#include <gtkmm/box.h>
#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/config/navigation.h"

namespace Gtk {
class Button;
class ScrolledWindow;
}  // namespace Gtk

namespace mensalo {

class PinnedScrollbarOverlay;
class Router;

// The navigation drawer of both areas and of the login screen: the destinations of the area's
// entries (first the contract-change notice when the signed-in user has one to show), then the
// legal links. It highlights the destination of the page shown and rebuilds when it moves.
class AppDrawer : public Gtk::Box {
 public:
  AppDrawer(double topPadding, std::string basePath, std::vector<Navigation> entries);
  ~AppDrawer() override;

  // Where an entry leads in a drawer with this base path.
  static std::string destinationPath(Navigation entry, const std::string& basePath);
  // Labels fit the drawer's width less the destination's insets and icon; a width that leaves
  // nothing keeps the drawer's width.
  static int labelWidth(int availableWidth);
  static constexpr int kDrawerWidth = 304;

  // The width the drawer may take (its panel's); without it the drawer goes by its allocation.
  void setAvailableWidth(int width);

  // Builds the drawer again for the page shown, the width and the contract-change notice.
  void rebuild();

  const std::vector<Navigation>& mainEntries() const { return mainEntries_; }
  const std::vector<Navigation>& legalEntries() const { return legalEntries_; }
  bool showsChangeContract() const { return showsChangeContract_; }
  // Position of the highlighted destination (contract-change destination counted), or none.
  std::optional<std::size_t> highlightedIndex() const { return highlighted_; }
  // Position of the highlighted legal link, or none.
  std::optional<std::size_t> highlightedLink() const { return highlightedLink_; }
  // The destination buttons and the legal links, in order.
  const std::vector<Gtk::Button*>& destinations() const { return destinations_; }
  const std::vector<Gtk::Button*>& legalLinks() const { return legalLinks_; }

  double topPadding() const { return topPadding_; }
  const std::string& basePath() const { return basePath_; }

 protected:
  void on_hierarchy_changed(Gtk::Widget* previousTopLevel) override;
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void tapDestination(std::size_t index, std::optional<Navigation> entry);
  void tapLegal(Navigation entry);
  std::string currentPattern() const;
  void followRouter();

  double topPadding_;
  std::string basePath_;
  std::vector<Navigation> entries_;
  std::vector<Navigation> mainEntries_;
  std::vector<Navigation> legalEntries_;
  bool showsChangeContract_ = false;
  std::optional<std::size_t> highlighted_;
  std::optional<std::size_t> highlightedLink_;
  std::vector<Gtk::Button*> destinations_;
  std::vector<Gtk::Button*> legalLinks_;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  PinnedScrollbarOverlay* scrollbar_ = nullptr;
  Gtk::Box* content_ = nullptr;
  int builtWidth_ = -1;
  int availableWidth_ = 0;
  std::string builtPattern_;
  bool built_ = false;
  Router* followed_ = nullptr;
  sigc::connection routerConnection_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
