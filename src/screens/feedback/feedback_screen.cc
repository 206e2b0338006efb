/*
 * Draws the caller's feedback threads as a column of tappable tiles below one that opens the
 * dialog for new feedback. Lists from the service's stream are stored in shownFeedbacks_ and drawn
 * by rebuild; a theme change runs rebuild too and forces new tiles. For each thread, rebuild
 * compares a string of what its tile would show with the one kept in tiles_, and so decides
 * between reusing and building. The static helpers derive colours, icon, title, subtitle and route
 * from a thread; both that string and the tile itself are made from them, so the two agree.
 */
#include "src/screens/feedback/feedback_screen.h"

#include <gtkmm/label.h>
#include <pangomm/attrlist.h>

#include "mensalo/router/router.h"
#include "mensalo/ui/fonts.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/date_format.h"
#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/extensions/tz_date_time_extension.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/feedback/feedback_add_dialog.h"
#include "src/screens/feedback/feedback_stars.h"
#include "src/services/feedback_service.h"
#include "src/services/public_data_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/card_button.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kGap = 15;
constexpr int kStarSize = 20;

std::string utf8Of(char32_t codepoint) {
  // g_unichar_to_utf8 writes at most six bytes and no terminator, so the zeroed buffer is what
  // ends the string.
  char text[8] = {};
  g_unichar_to_utf8(static_cast<gunichar>(codepoint), text);
  return text;
}

// The topic names in the title style with icon-font chevrons between them, as one line that
// ends in an ellipsis when it is too long; the texts go in as attributes, never as markup.
Gtk::Label* titleLabel(const std::vector<FeedbackScreen::TitlePart>& parts, const TextStyle& style,
                       Color color) {
  std::string text;
  // Byte ranges of the chevrons in the UTF-8 text, end exclusive, as Pango counts attribute
  // indices. For the topics App and Login the chevron starts at byte 3 and ends at 3 plus its
  // encoded length. Counting characters instead would misplace the ranges after an umlaut.
  std::vector<std::pair<unsigned, unsigned>> chevrons;
  const std::string chevron = utf8Of(icons::kChevronRight);
  for (const auto& part : parts) {
    text += part.text;
    if (part.chevronAfter) {
      const auto start = static_cast<unsigned>(text.size());
      text += chevron;
      chevrons.emplace_back(start, static_cast<unsigned>(text.size()));
    }
  }
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name("feedback_tile_title");
  label->set_xalign(0);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_single_line_mode(true);
  TextStyle s = style;
  s.color = color;
  setWidgetCss(*label, textStyleCss(s));
  Pango::AttrList attributes;
  for (const auto& [start, end] : chevrons) {
    // Each attribute needs both indices: without them it covers the entire label, and the topic
    // names would be drawn in the icon font too.
    auto family = Pango::Attribute::create_attr_family(ui::kIconFontFamily);
    family.set_start_index(start);
    family.set_end_index(end);
    attributes.insert(family);
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
    weight.set_start_index(start);
    weight.set_end_index(end);
    attributes.insert(weight);
    // Two pixels lower, to sit on the text's baseline.
    auto rise = Pango::Attribute::create_attr_rise(-2 * PANGO_SCALE);
    rise.set_start_index(start);
    rise.set_end_index(end);
    attributes.insert(rise);
  }
  label->set_attributes(attributes);
  return label;
}

}  // namespace

FeedbackScreen::FeedbackScreen() : Screen("screen_feedback") {}

// The theme handler captures a bare this and tests no alive token, so disconnecting here is what
// keeps it from running on a destroyed screen.
FeedbackScreen::~FeedbackScreen() {
  themeWatch_.disconnect();
  feedbacksSubscription_.cancel();
}

// The state is tested in the order done, unread, other, so a done thread keeps the muted colours
// even if it has unread messages. A tile theme may lack a text style or the style may lack a
// colour; either way the colour scheme fills in.
FeedbackStatusColors FeedbackScreen::statusColors(const Theme& theme, const Feedback& thread) {
  const ColorScheme& scheme = theme.colorScheme;
  const auto& tiles = theme.listTileTheme;
  const Color subtitle = tiles.subtitleTextStyle && tiles.subtitleTextStyle->color
                             ? *tiles.subtitleTextStyle->color
                             : scheme.onSurfaceVariant;
  const Color title = tiles.titleTextStyle && tiles.titleTextStyle->color
                          ? *tiles.titleTextStyle->color
                          : scheme.onSurface;
  if (thread.done) return {scheme.onSurfaceVariant, scheme.onSurfaceVariant, scheme.surface};
  if (thread.hasUnreadReceiverMessages) {
    return {subtitle, theme.brandColor ? theme.brandColor->secondaryTextColor : scheme.secondary,
            scheme.onSecondary};
  }
  return {subtitle, title, scheme.onPrimary};
}

// Tests the states in the same order as statusColors, so icon and colours describe the same state.
char32_t FeedbackScreen::statusIcon(const Feedback& thread) {
  if (thread.done) return icons::kMarkChatRead;
  if (thread.hasUnreadReceiverMessages) return icons::kFeedback;
  return icons::kChat;
}

// Compares by text, not by position: for App, Login the chevron follows App, and an earlier topic
// with the same text as the last one gets none. Missing or empty topics give no parts, which
// leaves the title label empty.
std::vector<FeedbackScreen::TitlePart> FeedbackScreen::titleParts(const Feedback& thread) {
  std::vector<TitlePart> parts;
  if (!thread.topics || thread.topics->empty()) return parts;
  const std::string& last = thread.topics->back();
  for (const std::string& name : *thread.topics)
    parts.push_back({name, name != last});
  return parts;
}

// A thread without messages, or whose first message has no text, yields a line that ends after the
// comma. The day is the one in Berlin, whatever the device's time zone, and a missing creation
// time is formatted as 0.
std::string FeedbackScreen::subtitleLine(const Feedback& thread, const std::string& prefix,
                                         const std::string& language) {
  std::string first;
  if (thread.messages && !thread.messages->empty()) {
    first = trimmed(thread.messages->front().message.value_or(""));
  }
  return prefix + " " +
         formatDateSkeleton(thread.createdAt.value_or(0), berlinZone(), "yMMMMd", language) + ", " +
         first;
}

// Also the key of tiles_, so it has to stay the same for a thread from one rebuild to the next.
// Threads without a key share the bare prefix as their route.
std::string FeedbackScreen::routeOf(const Feedback& thread) {
  return "/login/feedback/" + PublicDataService::percentEncode(thread.key.value_or(""));
}

void FeedbackScreen::onAttached(ServiceProvider& provider) {
  feedbackService_ =
      provider.feedbackService ? provider.feedbackService : &FeedbackService::instance();
  auto l10n = AppLocalizations::of(*this);
  // The list must exist before the subscription and the theme handler are set up, because rebuild
  // returns without drawing while list_ is null.
  list_ = information::column(kGap);
  list_->set_name("feedback_list");
  ContentScreenParams params;
  params.title = l10n ? l10n->navigation_drawer_label_feedback() : std::string("Feedback");
  params.headerImage = "assets/images/header/feedback.jpg";
  params.scrollable = true;
  params.children = {list_};
  auto* content = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content, true, true);
  content->show_all();

  std::weak_ptr<bool> alive = aliveToken();
  // The token is tested before a member is touched, since the callback holds only a bare this. The
  // stored list shares ownership of the threads, so they stay valid for later rebuilds that no
  // delivery triggers, such as a theme change.
  feedbacksSubscription_ =
      feedbackService_->feedbacks().listen([this, alive](const FeedbackList& list) {
        if (alive.expired()) return;
        shownFeedbacks_ = list;
        rebuild();
      });
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(true); });
  unawaited(feedbackService_->getCallerFeedback(this));
  // Draws at once instead of waiting for the first delivery, so the add tile is there from the
  // start.
  rebuild();
}

void FeedbackScreen::rebuild(bool anew) {
  if (list_ == nullptr) return;
  // A thread's tile stays while it shows the same: an event builds only the tiles it changed.
  std::map<std::string, std::pair<Gtk::Widget*, std::string>> built;
  // Tiles left in built are candidates for reuse. With anew it stays empty, so the loop below
  // deletes every child and all tiles are made with the new theme.
  if (!anew) built = std::move(tiles_);
  // A moved-from map has no guaranteed content, hence the explicit clear.
  tiles_.clear();
  // Deletes the children that are not in built: the previous add tile, a loading placeholder and,
  // with anew, the thread tiles. The kept tiles stay in the box, so they need no packing again.
  for (Gtk::Widget* child : list_->get_children()) {
    bool keep = false;
    for (const auto& [route, tile] : built)
      keep = keep || tile.first == child;
    if (keep) continue;
    list_->remove(*child);
    delete child;
  }
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  CardButtonListTileParams add;
  add.listTileKey = "feedback_add";
  add.icon = icons::kChat;
  add.titleText = l10n ? l10n->screen_feedback_button_title_add() : "Feedback abgeben";
  add.subtitleText = l10n ? l10n->screen_feedback_button_sub_title_add() : "";
  std::weak_ptr<bool> alive = aliveToken();
  add.onTap = [this, alive]() {
    if (!alive.expired()) unawaited(FeedbackAddDialog::show(*this));
  };
  CardButton* addTile = CardButton::listTile(std::move(add));
  addTile->set_name("feedback_add");
  list_->pack_start(*addTile, false, false);
  // pack_start appends behind the kept tiles, so the add tile has to be moved to the front.
  list_->reorder_child(*addTile, 0);
  // While loading, no tile is taken out of built, so the last loop removes all thread tiles and
  // only the add tile and the placeholder remain.
  if (feedbackService_->isLoading) {
    list_->pack_start(*information::placeholderTile(
                          theme, icons::kHelp, 4, icons::kKeyboardArrowDown, "feedback_loading",
                          l10n ? l10n->navigation_drawer_label_feedback() : "Feedback"),
                      false, false);
  } else {
    for (std::size_t i = 0; i < shownFeedbacks_.size(); ++i) {
      const Feedback& thread = *shownFeedbacks_[i];
      const std::string route = routeOf(thread);
      const std::string look = tileShown(theme, thread);
      Gtk::Widget* tile = nullptr;
      // Reuse needs the same route and the same look. The look is compared as text because the
      // threads are shared objects whose fields can change behind an unchanged pointer. Erasing
      // the entry protects the tile from the deletion at the end; a tile with an outdated look
      // stays in built and is deleted there.
      if (auto found = built.find(route); found != built.end() && found->second.second == look) {
        tile = found->second.first;
        built.erase(found);
      } else {
        tile = buildThreadTile(thread, i);
        list_->pack_start(*tile, false, false);
      }
      // A reused tile may have moved, so its name and place are set again. Thread i sits at i + 1
      // because the add tile holds position 0: the first thread is child 1.
      tile->set_name("feedback_thread_" + std::to_string(i));
      list_->reorder_child(*tile, static_cast<int>(i) + 1);
      // If two threads share a route, the later one replaces the earlier entry. The earlier tile
      // stays on screen but is no longer tracked, so the next rebuild deletes it as an unknown
      // child and builds it again.
      tiles_[route] = {tile, look};
    }
  }
  // What is left belongs to threads that are gone or that got a new tile above.
  for (const auto& [route, tile] : built) {
    list_->remove(*tile.first);
    delete tile.first;
  }
  list_->show_all();
}

// Whatever buildThreadTile makes visible from the thread has to be part of this string; a value
// left out would keep an old tile on screen after it changed. Fonts and other theme styles are not
// included, as a theme change rebuilds with anew. The language takes effect through the subtitle
// line.
std::string FeedbackScreen::tileShown(const Theme& theme, const Feedback& thread) {
  auto l10n = AppLocalizations::of(*this);
  const FeedbackStatusColors colors = statusColors(theme, thread);
  Json topics = Json::array();
  // Each part becomes a pair such as ["App", true]. The JSON form keeps the fields apart, so text
  // moving from one topic to the next cannot produce an equal string.
  for (const auto& part : titleParts(thread))
    topics.push_back({part.text, part.chevronAfter});
  return Json::array(
             {routeOf(thread), topics,
              subtitleLine(thread,
                           l10n ? l10n->screen_feedback_button_sub_title_date_prefix() : "vom",
                           displayLanguageOf(*this)),
              thread.rating, colors.status.value, colors.line.value, colors.icon.value,
              static_cast<std::uint32_t>(statusIcon(thread))})
      .dump();
}

// The tile is returned unpacked; rebuild places it and records its look. The index only goes into
// the widget name, which rebuild renews when the tile moves.
Gtk::Widget* FeedbackScreen::buildThreadTile(const Feedback& thread, std::size_t index) {
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  const FeedbackStatusColors colors = statusColors(theme, thread);
  const auto& tiles = theme.listTileTheme;
  const TextStyle titleStyle =
      information::styled(theme, tiles.titleTextStyle.value_or(theme.textTheme.titleMedium), {});
  const TextStyle subtitleStyle = information::styled(
      theme, tiles.subtitleTextStyle.value_or(theme.textTheme.bodyMedium), colors.line);

  auto* subtitle = information::column(4);
  const std::string line =
      subtitleLine(thread, l10n ? l10n->screen_feedback_button_sub_title_date_prefix() : "vom",
                   displayLanguageOf(*this));
  auto* first = Gtk::make_managed<Gtk::Label>(line);
  first->set_name("feedback_tile_subtitle");
  first->set_xalign(0);
  first->set_ellipsize(Pango::ELLIPSIZE_END);
  first->set_single_line_mode(true);
  setWidgetCss(*first, textStyleCss(subtitleStyle));
  subtitle->pack_start(*first, false, false);
  auto* stars = Gtk::make_managed<FeedbackStars>(thread.rating, kStarSize, colors.status);
  stars->set_halign(Gtk::ALIGN_START);
  subtitle->pack_start(*stars, false, false);

  std::string topics;
  for (const auto& part : titleParts(thread))
    topics += (topics.empty() ? "" : " / ") + part.text;
  CardButtonListTileParams p;
  p.listTileKey = thread.id.value_or("");
  p.leading = information::avatar(statusIcon(thread), colors.status, colors.icon);
  p.title = titleLabel(titleParts(thread), titleStyle, colors.status);
  p.subtitle = subtitle;
  p.trailing = information::glyph(icons::kChevronRight, 24, colors.status);
  std::weak_ptr<bool> alive = aliveToken();
  // Copied into the handler because thread is only a reference, while the tile can stay through
  // many rebuilds.
  const std::string route = routeOf(thread);
  p.onTap = [this, alive, route]() {
    if (alive.expired()) return;
    if (Router* router = Router::of(*this)) router->push(route);
  };
  CardButton* tile = CardButton::listTile(std::move(p));
  tile->set_name("feedback_thread_" + std::to_string(index));
  // The title's chevrons are icon-font characters, so the accessible name joins the topics with
  // slashes instead, for example "App / Login", followed by the subtitle line.
  setAccessibleName(*tile, topics + ", " + line);
  return tile;
}

}  // namespace mensalo
