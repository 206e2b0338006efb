/*
 * Loads help entries from the backend and shows them as cards whose answers slide open on a tap.
 * Attaching the screen, a theme change and a provider change all run loadHelp, which shows a
 * placeholder, awaits the reply, has entriesFrom check and sort it, and draws again. The open
 * state lives in helpEntries_, while answers_ and expandIcons_ point at the widgets of the current
 * drawing, so toggle can switch a card without rebuilding the list.
 */
#include "src/screens/help/help_screen.h"

#include <glib.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <algorithm>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/services/public_data_service.h"
#include "src/services/util_service.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/card_button.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kGap = 15;

// A missing title becomes an empty string, so untitled entries sort first. g_utf8_strdown takes
// the length in bytes and returns memory that must be released with g_free, which accepts null.
std::string lowerCased(const std::optional<std::string>& text) {
  if (!text) return {};
  char* lower = g_utf8_strdown(text->c_str(), static_cast<gssize>(text->size()));
  std::string out = lower != nullptr ? lower : *text;
  g_free(lower);
  return out;
}

}  // namespace

HelpScreen::HelpScreen() : Screen("screen_help") {}

HelpScreen::~HelpScreen() {
  themeWatch_.disconnect();
  providerWatch_.disconnect();
}

std::optional<std::vector<Help>> HelpScreen::entriesFrom(const Json& reply) {
  // The object test comes first because value() throws on other JSON types. Success must be the
  // boolean true; the number 1 or the string "true" counts as failure.
  if (!reply.is_object() || reply.value("success", Json()) != Json(true)) return std::nullopt;
  // Indexing a const JSON object with a missing key is undefined, hence contains() before each
  // access.
  const Json& data = reply.contains("data") ? reply["data"] : Json();
  if (!data.is_object() || !data.contains("models") || !data["models"].is_array()) {
    return std::nullopt;
  }
  std::vector<Help> entries;
  for (const Json& model : data["models"]) {
    // One malformed model is skipped and does not fail the reply. An empty array is a success with
    // no entries, unlike nullopt, which makes loadHelp report an error.
    if (!model.is_object()) continue;
    Help entry;
    entry.updateFromMap(model);
    entries.push_back(std::move(entry));
  }
  // Stable, so entries with equal titles keep the reply's order. The comparison goes by bytes, not
  // by language rules: a title starting with "ä" comes after one starting with "z".
  std::stable_sort(entries.begin(), entries.end(), [](const Help& a, const Help& b) {
    return lowerCased(a.title) < lowerCased(b.title);
  });
  return entries;
}

void HelpScreen::onAttached(ServiceProvider&) {
  ContentScreenParams params;
  auto l10n = AppLocalizations::of(*this);
  params.title = l10n ? l10n->navigation_drawer_label_help() : std::string("Hilfe");
  params.headerImage = "assets/images/header/help.jpg";
  params.scrollable = true;
  list_ = information::column(kGap);
  list_->set_name("help_list");
  params.children = {list_};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content, true, true);
  content->show_all();
  // The list follows the settings (and with them the language) and the theme.
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { unawaited(loadHelp()); });
  providerWatch_ = ServiceProvider::dependOn(*this, [this]() { unawaited(loadHelp()); });
  unawaited(loadHelp());
}

// Loads may overlap, as each trigger starts one without waiting for the last. Each takes a number
// from loads_: if load 2 starts before reply 1 arrives, reply 1 finds loads_ at 2 and is dropped,
// leaving the placeholder up until load 2 finishes. The alive token is taken before the await
// because the screen can be destroyed during it.
Future<void> HelpScreen::loadHelp() {
  std::weak_ptr<bool> alive = aliveToken();
  const std::uint64_t load = ++loads_;
  isLoading_ = true;
  rebuild();
  const Json kwargs = {{"target", "app"}, {"offset", 0}, {"count", kCount}};
  // The bridge puts the tenant's prefix before the name itself.
  const std::string procedure = "public.list.help";
  Future<Json> request = publicCall
                             ? publicCall(procedure, kwargs)
                             : PublicDataService::getContextInstance(*this)->get(procedure, kwargs);
  Json reply = co_await request;
  // Only the latest load decides what is shown.
  if (alive.expired() || load != loads_) co_return;
  if (auto entries = entriesFrom(reply)) {
    helpEntries_ = std::move(*entries);
  } else if (mounted()) {
    auto l10n = AppLocalizations::of(*this);
    unawaited(UtilService::showError(*this, l10n ? l10n->screen_help_error_title_could_not_load()
                                                 : std::string("Konnte Hilfe nicht laden!")));
  }
  // Reached after a failure too, so the placeholder gives way to the earlier entries. The error
  // dialog is not awaited and does not hold this up.
  isLoading_ = false;
  if (mounted()) rebuild();
}

void HelpScreen::toggle(std::size_t index) {
  if (index >= helpEntries_.size()) return;
  Help& entry = helpEntries_[index];
  entry.expanded = !entry.expanded;
  // While the placeholder is shown answers_ is empty, so only the flag changes and the next
  // drawing picks it up. One bounds check serves both vectors because buildEntry appends to them
  // together.
  if (index < answers_.size()) {
    answers_[index]->set_reveal_child(entry.expanded);
    expandIcons_[index]->setCodepoint(entry.expanded ? icons::kExpandLess : icons::kExpandMore);
  }
}

void HelpScreen::rebuild() {
  if (list_ == nullptr) return;
  for (Gtk::Widget* child : list_->get_children()) {
    list_->remove(*child);
    delete child;
  }
  // These pointers refer to widgets just deleted, so they must go before toggle or buildEntry uses
  // the vectors again.
  answers_.clear();
  expandIcons_.clear();
  if (isLoading_) {
    const Theme theme = ServiceProvider::theme(*this);
    auto l10n = AppLocalizations::of(*this);
    list_->pack_start(*information::placeholderTile(
                          theme, icons::kHelp, 4, icons::kExpandMore, "help_loading",
                          l10n ? l10n->navigation_drawer_label_help() : std::string("Hilfe")),
                      false, false);
  } else {
    // Ascending order matters: buildEntry appends its widgets, and toggle expects them at the
    // entry's own index.
    for (std::size_t i = 0; i < helpEntries_.size(); ++i)
      list_->pack_start(*buildEntry(i), false, false);
  }
  list_->show_all();
}

Gtk::Widget* HelpScreen::buildEntry(std::size_t index) {
  const Help& entry = helpEntries_[index];
  const Theme theme = ServiceProvider::theme(*this);
  const ColorScheme& scheme = theme.colorScheme;
  auto l10n = AppLocalizations::of(*this);
  const ListTileThemeData& tiles = theme.listTileTheme;

  auto* title = information::label(
      entry.title.value_or(""),
      information::styled(theme, tiles.titleTextStyle.value_or(theme.textTheme.titleMedium),
                          scheme.onSurface),
      "help_title");
  auto* body = information::column(0);
  const TextStyle text = information::styled(
      theme, tiles.subtitleTextStyle.value_or(theme.textTheme.bodyMedium), scheme.onSurface);
  body->pack_start(*information::label(entry.question.value_or(""), text, "help_question"), false,
                   false);
  auto* answer = information::column(0);
  answer->property_margin_top() = kGap;
  answer->pack_start(
      *information::label(l10n ? l10n->screen_help_sub_title_prefix_answer() : "Antwort:",
                          information::styled(theme, text, std::nullopt, 700)),
      false, false);
  answer->pack_start(*information::label(entry.answer.value_or(""), text, "help_answer"), false,
                     false);
  auto* revealer = Gtk::make_managed<Gtk::Revealer>();
  revealer->set_name("help_answer_section");
  revealer->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  revealer->set_transition_duration(kAnswerTransitionMs);
  revealer->add(*answer);
  // Takes over the stored state, so an answer that was open is open again after a rebuild.
  revealer->set_reveal_child(entry.expanded);
  body->pack_start(*revealer, false, false);
  answers_.push_back(revealer);

  auto* trailing = information::glyph(entry.expanded ? icons::kExpandLess : icons::kExpandMore, 24,
                                      scheme.primary);
  trailing->set_name("help_expand_icon");
  expandIcons_.push_back(trailing);

  CardButtonListTileParams tile;
  tile.listTileKey = entry.id.value_or("");
  tile.icon = icons::kHelp;
  tile.title = title;
  tile.subtitle = body;
  tile.trailing = trailing;
  // Captures the index rather than the entry, because a later load replaces the whole vector and
  // would leave a reference dangling.
  tile.onTap = [this, index]() { toggle(index); };
  CardButton* card = CardButton::listTile(std::move(tile));
  card->set_name("help_entry_" + std::to_string(index));
  setAccessibleName(*card, entry.title.value_or("") + ", " + entry.question.value_or(""));
  return card;
}

}  // namespace mensalo
