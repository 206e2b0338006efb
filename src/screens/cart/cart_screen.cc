/*
 * Shows the caller's cart as a scrolling list of cards above a bar with the clear and order
 * buttons, or a single text when nothing is left to show. onAttached() builds the fixed widgets
 * once and then listens for cart and theme changes, both of which lead to rebuild(). rebuild()
 * compares the service's cart with the cards on screen and replaces only those whose content
 * differs. A swiped entry is hidden through removals_ before the service has answered, and returns
 * if the removal fails. Requests go to the service, and the list changes when its next cart event
 * arrives.
 */
#include "src/screens/cart/cart_screen.h"

#include <atk/atk.h>
#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/cart/cart_entry_card.h"
#include "src/services/calendar_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

using AL = AppLocalizations;

std::string text(const std::shared_ptr<const AppLocalizations>& l10n,
                 std::string (AppLocalizations::*get)() const, const char* fallback) {
  return l10n ? (l10n.get()->*get)() : std::string(fallback);
}

// Where the hint's sentence names the button: a character no text contains.
constexpr const char* kNamePlace = "\x1f";

// Quotation marks of the five languages and the no-break spaces French sets inside « ».
const std::string kQuoteMarks[] = {"„", "“", "”",  "«",      "»",     "‚",
                                   "‘", "’", "\"", "\u00a0", "\u202f"};

// Returns the byte length of the mark that ends just before the given position, or 0 if there is
// none. Lengths are in bytes because the marks take one to three bytes in UTF-8. The size test
// keeps the unsigned subtraction from wrapping near the start of the text.
std::size_t markEndingAt(const std::string& text, std::size_t end) {
  for (const auto& mark : kQuoteMarks) {
    if (end >= mark.size() && text.compare(end - mark.size(), mark.size(), mark) == 0)
      return mark.size();
  }
  return 0;
}

// Counterpart for the text after the name. A position equal to the text's length is allowed and
// simply matches nothing.
std::size_t markStartingAt(const std::string& text, std::size_t at) {
  for (const auto& mark : kQuoteMarks) {
    if (text.compare(at, mark.size(), mark) == 0) return mark.size();
  }
  return 0;
}

// The sentence as markup with the button's name in bold, together with the quotation marks the
// language sets around it.
std::string hintMarkup(const std::string& sentence, const std::string& name) {
  // A translation without the placeholder is shown as plain escaped text, without any bold part.
  const std::size_t place = sentence.find(kNamePlace);
  if (place == std::string::npos) return Glib::Markup::escape_text(sentence);
  std::size_t from = place;
  // Repeats because several marks can follow one another: in French a no-break space stands
  // between the guillemet and the name. An ordinary space is not in the list and ends the walk.
  while (std::size_t length = markEndingAt(sentence, from))
    from -= length;
  // The placeholder is a single byte. With a three-byte mark on either side of it, the bold part
  // runs from place - 3 to place + 4.
  std::size_t to = place + 1;
  while (std::size_t length = markStartingAt(sentence, to))
    to += length;
  const std::string quoted =
      sentence.substr(from, place - from) + name + sentence.substr(place + 1, to - place - 1);
  // The three pieces are escaped separately, so that only the bold tags added here act as markup.
  return Glib::Markup::escape_text(sentence.substr(0, from)) + "<b>" +
         Glib::Markup::escape_text(quoted) + "</b>" +
         Glib::Markup::escape_text(sentence.substr(to));
}

}  // namespace

CartScreen::CartScreen() : Screen("screen_cart") {}

// The theme signal outlives the screen and its handler uses a plain this.
CartScreen::~CartScreen() {
  themeChanged_.disconnect();
}

// Creates all widgets before subscribing, because the handlers, restyle() and rebuild() use them
// without creating any.
void CartScreen::onAttached(ServiceProvider& provider) {
  // A service given by the provider takes precedence over the shared instance.
  service_ = provider.calendarService ? provider.calendarService : &CalendarService::instance();
  auto l10n = AppLocalizations::of(*this);

  empty_ =
      Gtk::make_managed<Gtk::Label>(text(l10n, &AL::screen_cart_empty, "Ihr Warenkorb ist leer."));
  empty_->set_name("cart_empty");
  empty_->set_halign(Gtk::ALIGN_CENTER);
  empty_->set_valign(Gtk::ALIGN_CENTER);
  empty_->set_line_wrap(true);
  empty_->set_justify(Gtk::JUSTIFY_CENTER);
  empty_->set_vexpand(true);
  // Keeps a show_all() on a parent from revealing this text next to the list; only rebuild()
  // decides whether it is visible. The content below is treated the same way.
  empty_->set_no_show_all(true);
  pack_start(*empty_, true, true);

  // The list scrolls; the bar below it stays.
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  hint_ = Gtk::make_managed<Gtk::Label>();
  hint_->set_name("cart_finish_order_hint");
  hint_->set_xalign(0);
  hint_->set_line_wrap(true);
  // The hint names the order button as it reads: in capitals, in quotation marks, in bold.
  const std::string button = upperCaseLabel(
      text(l10n, &AL::screen_cart_button_label_order_cart, "Bestellung abschließen"));
  // The placeholder goes through the translation in place of the button's name, so its position in
  // the sentence is known in every language.
  const std::string sentence =
      l10n ? l10n->screen_cart_finish_order_hint(kNamePlace)
           : std::string(
                 "Überprüfen Sie bitte Ihre Bestellung und schließen Sie den Vorgang "
                 "durch „") +
                 kNamePlace + "“ ab.";
  hint_->set_markup(hintMarkup(sentence, button));
  column->pack_start(*hint_, false, false);
  list_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  list_->set_name("cart_entries");
  column->pack_start(*list_, false, false);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_name("cart_scroll_view");
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_vexpand(true);
  scroller->add(*column);

  bar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  bar_->set_name("cart_bottom_bar");
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->set_halign(Gtk::ALIGN_END);
  buttons->set_hexpand(true);
  clearButton_ = static_cast<Gtk::Button*>(makeFilledIconButton(
      icons::kDelete, text(l10n, &AL::screen_cart_button_label_clear_cart, "Warenkorb löschen")));
  clearButton_->set_name("cart_clear_button");
  clearButton_->get_style_context()->add_class("error");
  orderButton_ = static_cast<Gtk::Button*>(makeFilledIconButton(
      icons::kShoppingCartCheckout,
      text(l10n, &AL::screen_cart_button_label_order_cart, "Bestellung abschließen")));
  orderButton_->set_name("cart_order_button");
  // Weak, so holding it does not keep the screen alive; the cart listener below uses it to tell
  // whether the screen still exists.
  std::weak_ptr<bool> alive = aliveToken();
  // The outcome reaches the screen with the next cart event.
  clearButton_->signal_clicked().connect([this] { unawaited(service_->clearCallerCart(*this)); });
  orderButton_->signal_clicked().connect([this] { unawaited(service_->orderCallerCart(*this)); });
  buttons->pack_start(*clearButton_, false, false);
  buttons->pack_start(*orderButton_, false, false);
  bar_->pack_start(*buttons, true, true);

  ContentScreenParams params;
  params.title = text(l10n, &AL::screen_cart_title, "Warenkorb");
  params.scrollable = false;
  params.children = {scroller, bar_};
  content_ = Gtk::make_managed<ContentScreen>(std::move(params));
  content_->set_name("cart_content");
  // The list takes the height between the title and the bar (the scaffold packs its children at
  // their natural height).
  if (auto* column = dynamic_cast<Gtk::Box*>(scroller->get_parent())) {
    column->child_property_expand(*scroller) = true;
    column->child_property_fill(*scroller) = true;
  }
  content_->set_no_show_all(true);
  pack_start(*content_, true, true);

  cartSubscription_ = service_->onCartChange().listen([this, alive](const Cart&) {
    if (alive.expired()) return;
    // The cart as the backend now has it: entries whose removal it took are gone from it.
    std::erase_if(removals_, [](const auto& r) { return r.second == Removal::taken; });
    rebuild();
  });
  // Cards are built anew here, not merely compared, because their content texts do not change with
  // the theme and would all count as equal.
  themeChanged_ = WidgetTheme::signalChanged().connect([this] {
    restyle();
    rebuild(true);
  });
  restyle();
  rebuild();
}

namespace {

// All that a card shows of its entry: equal texts, equal cards.
std::string shownOf(const CartEntry& entry, const std::string& language) {
  auto sectionsOf = [](const std::vector<TextSection>& from) {
    Json out = Json::array();
    for (const TextSection& section : from) {
      out.push_back({section.text.value_or(""), section.color.value_or(-1),
                     section.bold.value_or(false), section.superscript.value_or(false),
                     section.iconDataUrl.value_or(""), section.tooltip.value_or("")});
    }
    return out;
  };
  Json sections = Json::array();
  Json translations = Json::object();
  if (entry.dishDescription) {
    sections = sectionsOf(entry.dishDescription->textSections);
    for (const auto& [code, text] : entry.dishDescription->translations)
      translations[code] = text;
    // The prefix keeps a language's sections apart from its plain translation, which is stored
    // under the bare code in the same object.
    for (const auto& [code, translated] : entry.dishDescription->translatedTextSections)
      translations["sections " + code] = sectionsOf(translated);
  }
  const Json shown = {language,
                      entry.deliveryDate.value_or(-1),
                      entry.amount.value_or(Json()),
                      entry.selectedArticles.value_or(std::vector<std::string>{}),
                      entry.isCanceled.value_or(false),
                      entry.isChanged.value_or(false),
                      entry.dishDescription.has_value(),
                      sections,
                      translations};
  return shown.dump();
}

}  // namespace

std::string CartScreen::dateLanguage() {
  return displayLanguageOf(*this);
}

// Needs the hint, the empty text and the bar to exist, so onAttached() calls it only after
// creating them.
void CartScreen::restyle() {
  const Theme& theme = WidgetTheme::current();
  TextStyle body = theme.textTheme.bodyMedium;
  if (!body.fontFamily) body.fontFamily = theme.fontFamily;
  body.color = theme.colorScheme.onSurface;
  setWidgetCss(*hint_, textStyleCss(body));
  TextStyle large = theme.textTheme.titleMedium;
  if (!large.fontFamily) large.fontFamily = theme.fontFamily;
  large.color = theme.colorScheme.onSurface;
  setWidgetCss(*empty_, textStyleCss(large));
  setWidgetStylesheet(
      *bar_, "box { background-color: " + theme.colorScheme.primary.withAlpha(130).toCss() +
                 "; padding: 10px 15px; border-radius: 12px; }");
}

// Walks the list's children and not the map, because the map is sorted by id while the children
// are in the order shown.
std::vector<std::string> CartScreen::shownDishIds() const {
  std::vector<std::string> ids;
  if (list_ == nullptr || showsEmpty_) return ids;
  for (Gtk::Widget* child : list_->get_children()) {
    for (const auto& [id, card] : cards_) {
      if (card.first == child) ids.push_back(id);
    }
  }
  return ids;
}

// Null when the dish has no card. The pointer is valid only until a rebuild replaces or drops that
// card.
CartEntryCard* CartScreen::cardFor(const std::string& dishId) const {
  auto found = cards_.find(dishId);
  return found == cards_.end() ? nullptr : found->second.first;
}

void CartScreen::rebuild(bool anew) {
  if (list_ == nullptr) return;
  // A card stays where its entry shows the same: a cart event rebuilds only what changed.
  std::map<std::string, std::pair<CartEntryCard*, std::string>> built;
  // Moves the old cards aside as candidates for reuse. With anew set there are none, so the loop
  // below clears the whole list.
  if (!anew) built = std::move(cards_);
  // Drops children that the map does not know. Entries sharing an id are such a case: two with id
  // "7" get two cards, but the map keeps only the second, and the first is dropped here at the
  // next rebuild.
  for (Gtk::Widget* child : list_->get_children()) {
    bool keep = false;
    for (const auto& [id, card] : built)
      keep = keep || card.first == child;
    if (keep) continue;
    list_->remove(*child);
    // gtkmm's remove() keeps a managed widget alive so that it can be added elsewhere; the delete
    // is what frees it.
    delete child;
  }
  cards_.clear();
  std::vector<const CartEntry*> shown;
  if (service_->cart() && service_->cart()->entries) {
    for (const CartEntry& entry : *service_->cart()->entries) {
      // Entries being removed are skipped although the service's cart may still list them.
      if (removals_.count(entry.dishId.value_or("")) == 0) shown.push_back(&entry);
    }
  }
  // Decided after the filter, so swiping away the last card shows the empty text at once. Exactly
  // one of the two widgets is visible.
  showsEmpty_ = shown.empty();
  empty_->set_visible(showsEmpty_);
  content_->set_visible(!showsEmpty_);
  const std::string language = dateLanguage();
  int position = 0;
  for (const CartEntry* entry : shown) {
    const std::string id = entry->dishId.value_or("");
    const std::string look = shownOf(*entry, language);
    CartEntryCard* card = nullptr;
    // Reuse needs the same id and the same content. A reused card leaves the candidates, so the
    // final loop does not delete it.
    if (auto found = built.find(id); found != built.end() && found->second.second == look) {
      card = found->second.first;
      built.erase(found);
    } else {
      CartEntryCard::Actions actions;
      // The id is captured by value: the entry pointer leads into the service's cart and must not
      // be used after this rebuild.
      actions.onDelete = [this, id] { unawaited(service_->removeCallerCartEntry(*this, id)); };
      // The card posts this action to the main loop, so the screen may be gone by the time it
      // runs.
      actions.onSwiped = [this, id, alive = aliveToken()] {
        if (!alive.expired()) removeSwiped(id);
      };
      card = Gtk::make_managed<CartEntryCard>(*entry, language, std::move(actions));
      list_->pack_start(*card, false, false);
    }
    // New cards are packed at the end and then moved into cart order. With A, B, C shown and B
    // changed, A takes 0, the new B 1 and C 2, which pushes the old B to 3, where the loop below
    // removes it.
    list_->reorder_child(*card, position++);
    cards_[id] = {card, look};
  }
  // Cards of entries that changed or left the cart.
  for (const auto& [id, card] : built) {
    list_->remove(*card.first);
    delete card.first;
  }
  list_->show_all();
}

// Runs from the main loop after the card's gesture has ended, so the rebuild may delete the swiped
// card.
void CartScreen::removeSwiped(const std::string& dishId) {
  // The card leaves at once.
  removals_[dishId] = Removal::running;
  rebuild();
  std::weak_ptr<bool> alive = aliveToken();
  lastRemoval_ = service_->removeCallerCartEntry(*this, dishId);
  lastRemoval_.then([this, alive, dishId](const Future<bool>& done) {
    // The answer may come after the screen is gone; no member may be touched before this test.
    if (alive.expired()) return;
    auto found = removals_.find(dishId);
    if (found == removals_.end()) return;
    if (!done.hasError() && done.value()) {
      // Stays marked and not erased, because the cart held by the service may still list the
      // entry. The next cart event clears the mark, so the same dish can be shown again if it is
      // ordered later.
      found->second = Removal::taken;
    } else {
      // Refused or never sent: the entry comes back.
      removals_.erase(found);
    }
    // After a failure the entry gets a new card at rest, since the swiped one was deleted by the
    // first rebuild.
    rebuild();
  });
}

}  // namespace mensalo
