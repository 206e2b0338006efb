/*
 * Builds a navigation drawer: main destinations on top, legal links below a divider, with the
 * entry of the current route highlighted. The constructor only sorts the entries and sets up the
 * scrolling frame; the first rebuild() comes when the drawer enters a window. After that a changed
 * route, width or contract entry leads to another rebuild(), which replaces the contents and
 * records the width and route it used, so that later events can tell whether anything differs.
 * Taps go to RouterService for destinations and straight to the router for legal links. Callbacks
 * that may run late check the alive_ token first.
 */
#include "src/screens/shell/app_drawer.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/shell/app_scaffold.h"
#include "src/screens/shell/drawer_label.h"
#include "src/screens/shell/shell_parts.h"
#include "src/services/authentication_service.h"
#include "src/services/router_service.h"
#include "src/services/util_service.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "src/widgets/selectable_button.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr char32_t kChangeContractIcon = icons::kBalance;
constexpr int kIconSize = 24;
// Used for the button margins and again in labelWidth, which have to agree for the labels to fit.
constexpr int kDestinationInset = 12;

// A drawer built before it is placed under a provider shows no such entry yet.
bool showsChangeContractAt(Gtk::Widget& widget) {
  ServiceProvider* provider = ServiceProvider::maybeOf(widget);
  if (provider == nullptr) return false;
  AuthenticationService& service = provider->service<AuthenticationService>();
  return service.changeContract && service.changeContract->showChangeDialogInOrderSystem;
}

}  // namespace

AppDrawer::AppDrawer(double topPadding, std::string basePath, std::vector<Navigation> entries)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      topPadding_(topPadding),
      basePath_(std::move(basePath)),
      entries_(std::move(entries)) {
  set_name("app_drawer");
  // The split keeps the given order within both lists; positions in mainEntries_ later serve to
  // find the highlighted entry.
  for (Navigation entry : entries_) {
    (NavigationExtention::isLegal(entry) ? legalEntries_ : mainEntries_).push_back(entry);
  }
  set_vexpand(true);
  // A drawer taller than the window scrolls, with the program's scrollbar showing that it does.
  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  // The external policy lets the content scroll without GTK drawing a scrollbar of its own; the
  // overlay below works on the same vertical adjustment instead. Horizontally nothing scrolls, so
  // the labels have to fit the width.
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  scroller_->set_propagate_natural_width(true);
  scroller_->set_vexpand(true);
  stack->add(*scroller_);
  scrollbar_ = Gtk::make_managed<PinnedScrollbarOverlay>(scroller_->get_vadjustment(), 10);
  scrollbar_->set_name("app_drawer_scrollbar");
  scrollbar_->set_halign(Gtk::ALIGN_END);
  scrollbar_->setShowArrows(false);
  stack->add_overlay(*scrollbar_);
  // Without pass-through the scrollbar receives the pointer events over it, rather than the
  // entries underneath.
  stack->set_overlay_pass_through(*scrollbar_, false);
  pack_start(*stack, true, true);
  // Its entries are built once it is in a window: only then are the width it is given and the
  // route it highlights known, and a drawer built before was built again for each.
}

AppDrawer::~AppDrawer() {
  // The router's handler captures this without a token, so it must be cut before the drawer is
  // gone.
  routerConnection_.disconnect();
}

// Home and login ignore the base path. For other entries it is put in front: a base of "/x" and an
// entry path of "/y" give "/x/y". Highlighting compares this result with the router's pattern, so
// both have to be formed alike.
std::string AppDrawer::destinationPath(Navigation entry, const std::string& basePath) {
  if (entry == Navigation::home) return "/";
  if (entry == Navigation::login) return NavigationExtention::path(Navigation::login);
  return basePath + NavigationExtention::path(entry);
}

// Gives the width left for a destination's text. A width of 0 means not known yet and counts as
// the full drawer width; a larger one is capped to it.
int AppDrawer::labelWidth(int availableWidth) {
  int width = kDrawerWidth;
  if (availableWidth > 0 && availableWidth < width) width = availableWidth;
  // The fixed parts take 76: two insets of 12, the 24 icon, the row spacing of 12 and a further
  // 16. A drawer 200 wide leaves 124 for the text. At 76 or less nothing would remain, so the
  // whole width is returned to keep the result positive.
  const int label = width - 2 * kDestinationInset - 16 - 12 - kIconSize;
  return label > 0 ? label : width;
}

std::string AppDrawer::currentPattern() const {
  Router* router = Router::of(*this);
  return router != nullptr ? router->state().fullPath : std::string();
}

// Moves the change handler to the router now above the drawer. The early return for the same
// router prevents a second connection, and the old one is cut before the new router is recorded.
void AppDrawer::followRouter() {
  Router* router = Router::of(*this);
  if (router == followed_) return;
  routerConnection_.disconnect();
  followed_ = router;
  if (router == nullptr) return;
  routerConnection_ = router->signalChanged().connect([this]() {
    // The signal can fire without the pattern changing; rebuilding only on a difference spares the
    // buttons and their focus.
    if (currentPattern() != builtPattern_) rebuild();
  });
}

// A positive width set here takes precedence over the one GTK allocates. Before the first build it
// is only stored, and rebuild() picks it up later.
void AppDrawer::setAvailableWidth(int width) {
  if (width == availableWidth_) return;
  availableWidth_ = width;
  if (built_) rebuild();
}

void AppDrawer::rebuild() {
  built_ = true;
  // GTK reports a width of 1 for a widget that has not been allocated, so only larger values
  // count; 0 stands for unknown.
  const int allocated = availableWidth_ > 0         ? availableWidth_
                        : get_allocated_width() > 1 ? get_allocated_width()
                                                    : 0;
  const int available = allocated > 0 ? allocated : kDrawerWidth;
  // The unknown width is recorded as 0 rather than as the fallback, so the first real allocation
  // differs from it and triggers a rebuild with fitting labels.
  builtWidth_ = allocated;
  builtPattern_ = currentPattern();
  showsChangeContract_ = showsChangeContractAt(*this);

  // The entry that has the keyboard focus keeps it across the rebuild.
  std::optional<std::pair<bool, std::size_t>> focused;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) {
    Gtk::Widget* focus = window->get_focus();
    for (std::size_t i = 0; i < destinations_.size(); ++i)
      if (destinations_[i] == focus) focused = {{false, i}};
    for (std::size_t i = 0; i < legalLinks_.size(); ++i)
      if (legalLinks_[i] == focus) focused = {{true, i}};
  }
  // These lists only point at widgets owned by content_, so they are emptied before its children
  // are discarded and the pointers go stale.
  destinations_.clear();
  legalLinks_.clear();
  highlighted_.reset();
  highlightedLink_.reset();

  const Theme theme = shell::themeAt(*this);
  const ColorScheme& colors = theme.colorScheme;
  auto l10n = AppLocalizations::of(*this);
  const int labelW = labelWidth(allocated);

  // The box is created once and later only emptied, so the scroller keeps its child and the focus
  // adjustment needs setting just once.
  if (content_ == nullptr) {
    content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    // An entry reached by Tab below the fold scrolls into view.
    content_->set_focus_vadjustment(scroller_->get_vadjustment());
    scroller_->add(*content_);
  } else {
    discardChildren(*content_);
  }
  auto* spacer = Gtk::make_managed<Gtk::Box>();
  spacer->set_size_request(-1, static_cast<int>(std::lround(topPadding_)));
  content_->pack_start(*spacer, false, false);

  // The first match wins, so at most one destination is highlighted even if two entries lead to
  // the same path.
  std::optional<std::size_t> selected;
  for (std::size_t i = 0; i < mainEntries_.size(); ++i) {
    if (destinationPath(mainEntries_[i], basePath_) == builtPattern_) {
      selected = i;
      break;
    }
  }
  // The contract entry sits in front of the main entries and shifts their buttons by one: a match
  // at main entry 2 highlights button 3 when it is shown, otherwise button 2.
  if (selected) highlighted_ = *selected + (showsChangeContract_ ? 1 : 0);

  auto addDestination = [&](char32_t icon, bool mirrored, const std::string& text,
                            std::optional<Navigation> entry) {
    // The index is taken before the button is appended, so it equals the button's position in
    // destinations_ and can be compared with highlighted_.
    const std::size_t index = destinations_.size();
    const bool highlighted = highlighted_ && *highlighted_ == index;
    auto* button = Gtk::make_managed<SelectableButton>(highlighted);
    button->set_name("app_drawer_destination");
    shell::makeFlat(*button);
    button->set_margin_start(kDestinationInset);
    button->set_margin_end(kDestinationInset);
    button->get_style_context()->add_class("drawer-destination");
    if (highlighted) button->get_style_context()->add_class("current");
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, kIconSize);
    glyph->setColor(toRgba(highlighted ? colors.onPrimary : colors.onSurfaceVariant));
    // Only icons marked as mirrored follow a right-to-left layout; the others keep their shape.
    if (mirrored && get_direction() == Gtk::TEXT_DIR_RTL) glyph->set_direction(Gtk::TEXT_DIR_RTL);
    row->pack_start(*glyph, false, false);
    auto* label = Gtk::make_managed<DrawerLabel>(text, labelW);
    const Color textColor = highlighted ? colors.onPrimary : colors.onSurfaceVariant;
    // The label takes components from 0 to 1, so a channel of 51 becomes 0.2.
    label->setTextColor(textColor.red() / 255.0, textColor.green() / 255.0,
                        textColor.blue() / 255.0);
    row->pack_start(*label, false, false);
    button->add(*row);
    std::weak_ptr<bool> alive = alive_;
    // The index and the entry are captured by value because the handler outlives this call, unlike
    // the surrounding lambda, which refers to locals of rebuild().
    button->signal_clicked().connect([this, alive, index, entry]() {
      if (!alive.expired()) tapDestination(index, entry);
    });
    content_->pack_start(*button, false, false);
    destinations_.push_back(button);
  };

  // This has to be added before the loop so that it takes index 0, as the highlight offset
  // assumes. It has no Navigation value, so the tap handler receives an empty entry.
  if (showsChangeContract_) {
    addDestination(kChangeContractIcon, false,
                   l10n ? l10n->navigation_drawer_label_change_contract() : std::string(),
                   std::nullopt);
  }
  for (Navigation entry : mainEntries_) {
    addDestination(NavigationExtention::icon(entry), NavigationExtention::isIconMirrored(entry),
                   NavigationExtention::getDrawerLabel(entry, l10n.get()), entry);
  }

  if (!legalEntries_.empty()) {
    auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
    divider->set_margin_top(8);
    divider->set_margin_bottom(8);
    divider->set_margin_start(28);
    divider->set_margin_end(28);
    content_->pack_start(*divider, false, false);
    // With 300 available the links get 270; the lower bound of 1 keeps a very narrow drawer from
    // yielding a zero or negative width.
    const int legalWidth = std::max(1, available - 30);
    for (Navigation entry : legalEntries_) {
      const bool highlighted = destinationPath(entry, basePath_) == builtPattern_;
      // The size before appending is the position this link is about to take.
      if (highlighted) highlightedLink_ = legalLinks_.size();
      auto* link = Gtk::make_managed<SelectableButton>(highlighted);
      link->set_name("app_drawer_legal_link");
      shell::makeFlat(*link);
      link->set_halign(Gtk::ALIGN_START);
      link->set_margin_start(12);
      link->get_style_context()->add_class("drawer-link");
      if (highlighted) link->get_style_context()->add_class("current");
      auto* text = Gtk::make_managed<DrawerLabel>(
          NavigationExtention::getDrawerLabel(entry, l10n.get()), legalWidth);
      setWidgetCss(*text, "font-size: 12px; color: " +
                              (highlighted ? colors.onPrimary : colors.onSurfaceVariant).toCss() +
                              ";");
      link->add(*text);
      std::weak_ptr<bool> alive = alive_;
      link->signal_clicked().connect([this, alive, entry]() {
        if (!alive.expired()) tapLegal(entry);
      });
      content_->pack_start(*link, false, false);
      legalLinks_.push_back(link);
    }
  }
  auto* closing = Gtk::make_managed<Gtk::Box>();
  closing->set_size_request(-1, 16);
  content_->pack_start(*closing, false, false);

  // New GTK widgets start hidden, and a hidden button cannot take the focus, so showing comes
  // before the focus is restored.
  scroller_->show_all();
  if (focused) {
    const auto& buttons = focused->first ? legalLinks_ : destinations_;
    // The new list can be shorter than the old one, for instance when the contract entry has gone,
    // so the position is checked first.
    if (focused->second < buttons.size()) buttons[focused->second]->grab_focus();
  }
}

// Leaves the navigation to RouterService, passing the button's position, which counts the contract
// entry when shown, along with the entry itself. Only a failed outcome is handled here, and only
// while the drawer still exists to show it.
void AppDrawer::tapDestination(std::size_t index, std::optional<Navigation> entry) {
  AuthenticationService& service = ServiceProvider::serviceOf<AuthenticationService>(*this);
  std::weak_ptr<bool> alive = alive_;
  RouterService::onNavigationEntryTaped(service, basePath_, *this, mainEntries_, index, entry)
      .then([this, alive](const Future<void>& outcome) {
        if (!outcome.hasError() || alive.expired()) return;
        // A failed sign-out leaves the user where they are; the backend's reason is shown.
        UtilService::showWampErrorOrFallback(*this, outcome.error(), std::nullopt);
      });
}

void AppDrawer::tapLegal(Navigation entry) {
  const std::string target = destinationPath(entry, basePath_);
  // Tapping the link of the current page does nothing and leaves the drawer open.
  if (target == currentPattern()) return;
  // Both lookups may find nothing: without a frame there is no drawer to close, and without a
  // router no navigation takes place.
  if (DrawerFrame* frame = DrawerFrame::of(*this)) frame->closeEndDrawer();
  if (Router* router = Router::of(*this)) router->go(target);
}

// Runs whenever the drawer is attached, detached or moved along with a parent. The router is
// looked up again first, since a different one may now be above it.
void AppDrawer::on_hierarchy_changed(Gtk::Widget* previousTopLevel) {
  Gtk::Box::on_hierarchy_changed(previousTopLevel);
  followRouter();
  // get_toplevel() returns the topmost ancestor even if that is no window, hence the extra test;
  // until a real window is reached the first build waits.
  if (!built_ && !get_toplevel()->get_is_toplevel()) return;
  if (!built_ || currentPattern() != builtPattern_ ||
      showsChangeContractAt(*this) != showsChangeContract_) {
    rebuild();
  }
}

void AppDrawer::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // A width set from outside makes the allocation irrelevant, and an allocation equal to the built
  // width needs nothing. The second test also ends the cycle, as the rebuild itself causes a new
  // allocation.
  if (availableWidth_ > 0 || allocation.get_width() == builtWidth_) return;
  std::weak_ptr<bool> alive = alive_;
  const int width = allocation.get_width();
  // Labels are cut to the width, but parts may not change while GTK allocates.
  Glib::signal_idle().connect_once([this, alive, width]() {
    // The state may have moved on by the time this runs. If 280 and then 300 are allocated
    // beforehand, the callback for 280 finds 300 and does nothing, and the one for 300 rebuilds
    // once.
    if (!alive.expired() && width != builtWidth_ && get_allocated_width() == width) rebuild();
  });
}

}  // namespace mensalo
