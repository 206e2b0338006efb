/*
 * Runs a text search through the caller's function and shows what it finds as a list of cards that
 * grows as the user scrolls. onAttached builds the search bar and the scroller. Each text the
 * field reports goes to runSearch, which swaps the list for placeholders and stores the results
 * once the future completes. rebuildList and appendCards then turn the stored results into cards,
 * batch by batch, sharing results_, cardsBuilt_ and isSearching_. The count in latestSearch_ tells
 * the current search from those it has replaced.
 */
#include "src/screens/registration/generic_search_screen.h"
#include "src/extensions/icon_glyphs.h"
#include "src/widgets/discard_widget.h"

#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/viewport.h>

#include "mensalo/async/scheduler.h"
#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/widgets/card_button.h"
#include "src/widgets/debounced_text_field.h"
#include "src/widgets/shimmer_loading.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {
namespace {

constexpr int kSearchGap = 15;

}  // namespace

GenericSearchScreenBase::GenericSearchScreenBase(std::string key, Search search,
                                                 ItemBuilder itemBuilder, Selected onSelected,
                                                 bool searchOnOpen)
    : Screen(std::move(key)),
      search_(std::move(search)),
      itemBuilder_(std::move(itemBuilder)),
      onSelected_(std::move(onSelected)),
      searchOnOpen_(searchOnOpen) {}

GenericSearchScreenBase::~GenericSearchScreenBase() = default;

void GenericSearchScreenBase::onAttached(ServiceProvider&) {
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  auto l10n = AppLocalizations::of(*this);
  const std::string hint = l10n ? l10n->screen_generic_search_default_hint() : std::string();

  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  bar->set_name(key() + "_search_bar");
  bar->property_margin() = 0;
  setWidgetCss(*bar, "background-color:" + scheme.primary.withAlpha(130).toCss() + ";");
  bar->get_style_context()->add_class("on-primary-tint");
  field_ = Gtk::make_managed<DebouncedTextField>(
      key() + "_search", DebouncedTextField::Decoration{hint, icons::kSearch, hint},
      [this](const std::string& text) { runSearch(text); });
  field_->property_margin() = 4;
  bar->pack_start(*field_, false, false);
  pack_start(*bar, false, false);

  scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller_->set_name(key() + "_results");
  scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller_->set_vexpand(true);
  // The results are the stops, not the list around them: without any, Tab stays on the field.
  scroller_->set_can_focus(false);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kSearchGap);
  list_->property_margin_start() = kSearchGap;
  list_->property_margin_end() = kSearchGap;
  list_->property_margin_top() = kSearchGap;
  list_->property_margin_bottom() = kSearchGap;
  scroller_->add(*list_);
  // Within a page of the end (also when the cards do not fill the page): the next cards.
  auto nearEnd = [this]() {
    auto adjustment = scroller_->get_vadjustment();
    // At value 600 with a page of 500, 600 + 2 * 500 reaches an upper bound of 1600, so the next
    // cards are built while a full page is still below the view.
    if (adjustment->get_value() + 2 * adjustment->get_page_size() >= adjustment->get_upper()) {
      appendCards();
    }
  };
  scroller_->get_vadjustment()->signal_value_changed().connect(nearEnd);
  // A layout that changes the height of the list or of the page emits this signal, not
  // value_changed. Each added batch is thus checked again until the end is far enough away or the
  // results run out.
  scroller_->get_vadjustment()->signal_changed().connect(nearEnd);
  pack_start(*scroller_, true, true);

  // Escape leaves the search without a choice, as the way back does.
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if (event->keyval != GDK_KEY_Escape) return false;
        if (Router* router = Router::of(*this); router != nullptr && router->canPop()) {
          router->pop();
          return true;
        }
        return false;
      },
      false);
  show_all();
  rebuildList();
  field_->entry().grab_focus();

  if (searchOnOpen_) {
    std::weak_ptr<bool> alive = aliveToken();
    // After the first frame, so that the page is on screen before the call.
    Scheduler::current().post([this, alive]() {
      if (alive.expired() || !mounted()) return;
      runSearch("");
    });
  }
}

void GenericSearchScreenBase::runSearch(const std::string& text) {
  // The number is taken before the call, so the order of completion does not matter: if "a" got 1
  // and "ab" got 2, the end of search 1 finds 1 != 2 and leaves the placeholders up for search 2.
  const std::uint64_t search = ++latestSearch_;
  isSearching_ = true;
  rebuildList();
  std::weak_ptr<bool> alive = aliveToken();
  search_(*this, text).then([this, alive, search](const Future<std::vector<std::any>>& found) {
    if (alive.expired() || !mounted()) return;
    // A newer search is running: its results will be shown, not these.
    if (search != latestSearch_) return;
    isSearching_ = false;
    // A failed search ends like one without matches, with an empty list.
    results_ = found.hasValue() ? found.value() : std::vector<std::any>{};
    rebuildList();
  });
}

void GenericSearchScreenBase::rebuildList() {
  if (list_ == nullptr) return;
  discardChildren(*list_);
  // cardsBuilt_ is the index of the next result to build, so it has to go back to 0 whenever the
  // cards are discarded.
  cardsBuilt_ = 0;
  if (isSearching_) {
    const Color color = WidgetTheme::current().colorScheme.surfaceContainerLow;
    for (int i = 0; i < kPlaceholderCards; ++i) {
      auto* shimmer = ShimmerLoading::withBodyText(color, 2);
      shimmer->property_margin_start() = 15;
      shimmer->property_margin_end() = 15;
      shimmer->property_margin_top() = 20;
      shimmer->property_margin_bottom() = 20;
      auto* card = Gtk::make_managed<CardButton>(shimmer);
      card->set_name(key() + "_placeholder");
      list_->pack_start(*card, false, false);
    }
    list_->show_all();
    return;
  }
  // Setting 0 emits nothing if the list is already at the top, so the first batch is asked for
  // directly.
  scroller_->get_vadjustment()->set_value(0);
  appendCards();
}

void GenericSearchScreenBase::appendCards() {
  // The scroll signals also arrive during a search, when results_ still holds the items of the
  // previous one.
  if (isSearching_ || cardsBuilt_ >= results_.size()) return;
  // 70 results are built in steps that end at 30, 60 and 70.
  const std::size_t end = std::min(results_.size(), cardsBuilt_ + kCardBatch);
  for (std::size_t i = cardsBuilt_; i < end; ++i) {
    Gtk::Widget* content = itemBuilder_(results_[i]);
    content->property_margin() = 15;
    // The card keeps its own copy of the item, because the next search replaces results_.
    std::any item = results_[i];
    auto* card = Gtk::make_managed<CardButton>(content, [this, item]() {
      if (onSelected_) onSelected_(item);
    });
    card->set_name(key() + "_result");
    list_->pack_start(*card, false, false);
    card->show_all();
  }
  cardsBuilt_ = end;
}

}  // namespace mensalo
