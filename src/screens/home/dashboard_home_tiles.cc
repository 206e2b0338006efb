// The customer home's tiles, shared by both layouts, and the single-column layout of narrow
// windows.
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/separator.h>

#include <cmath>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/config/navigation.h"
#include "src/extensions/display_language.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/dish_text_spans.h"
#include "src/provider/service_provider.h"
#include "src/screens/home/dashboard_home_parts.h"
#include "src/screens/home/dashboard_screen.h"
#include "src/services/authentication_service.h"
#include "src/services/feedback_service.h"
#include "src/widgets/accessibility.h"
#include "src/widgets/card_button.h"
#include "src/widgets/cart_bar.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/image_carousel.h"
#include "src/widgets/text_line_height.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using AL = AppLocalizations;

namespace home {

// Calls the catalogue's getter through a member pointer. The fallback stands in only for a missing
// catalogue: a message that is itself empty comes back empty.
std::string text(const std::shared_ptr<const AppLocalizations>& l10n,
                 std::string (AppLocalizations::*message)() const, const std::string& fallback) {
  return l10n ? (l10n.get()->*message)() : fallback;
}

// Takes the style by value, so filling in the theme's font leaves the caller's copy alone. The
// content is shown as plain text, so characters such as < and & are not read as markup.
Gtk::Label* line(const std::string& content, const std::string& name, TextStyle style,
                 bool ellipsize) {
  auto* label = Gtk::make_managed<Gtk::Label>(content);
  label->set_name(name);
  label->set_xalign(0);
  // Ellipsizing lets the label shrink below the width of its text, so a long title cannot force
  // its column wider. Wrapped labels may break inside a word for the same reason.
  if (ellipsize) {
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
  } else {
    label->set_line_wrap(true);
    label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  }
  if (!style.fontFamily) style.fontFamily = WidgetTheme::current().fontFamily;
  styleLabel(*label, style);
  return label;
}

Gtk::Widget* circleIcon(char32_t icon, double radius, int iconSize, Color circle,
                        Color foreground) {
  auto* area = Gtk::make_managed<Gtk::DrawingArea>();
  // A radius of 20 asks for a 40 by 40 area, which the circle around (radius, radius) just fills.
  const int side = static_cast<int>(std::lround(radius * 2));
  area->set_size_request(side, side);
  area->signal_draw().connect([circle, radius](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->arc(radius, radius, radius, 0, 2 * M_PI);
    setSourceColor(cr, circle);
    cr->fill();
    return false;
  });
  auto* holder = Gtk::make_managed<Gtk::Overlay>();
  holder->add(*area);
  auto* glyph = Gtk::make_managed<ui::IconGlyph>(icon, iconSize);
  glyph->setColor(toRgba(foreground));
  glyph->set_halign(Gtk::ALIGN_CENTER);
  glyph->set_valign(Gtk::ALIGN_CENTER);
  holder->add_overlay(*glyph);
  // Without centring, a taller row would stretch the area. The circle is drawn from the area's top
  // left corner while the glyph is centred, so the two would drift apart.
  holder->set_valign(Gtk::ALIGN_CENTER);
  holder->set_halign(Gtk::ALIGN_CENTER);
  return holder;
}

CardButtonVariant actionVariant(Tenant tenant) {
  return tenant == Tenant::orv ? CardButtonVariant::primary : CardButtonVariant::secondary;
}

std::string newsLabel(const std::shared_ptr<const AppLocalizations>& l10n) {
  std::string label = NavigationExtention::getDrawerLabel(Navigation::news, l10n.get());
  if (!label.empty()) return label;
  return l10n ? l10n->navigation_drawer_label_news() : std::string();
}

// Each entry keeps its own copy of the item, its position and its finished route, so it stays
// valid after the caller replaces the list. The position is the item's place in this list, counted
// from 0.
std::vector<ImageCarouselEntry> carouselEntries(const std::vector<News>& list,
                                                std::function<void(const std::string&)> open) {
  std::vector<ImageCarouselEntry> entries;
  for (std::size_t i = 0; i < list.size(); ++i) {
    ImageCarouselEntry entry;
    entry.image = newsImageText(list[i].imageBase64);
    const std::string route = newsRoute(&list[i], static_cast<int>(i));
    entry.tap = [open, route]() { open(route); };
    entry.news = NewsEntry{list[i], i};
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Describes the cards as plain data, which gridCard turns into widgets. Routes are stored without
// the /login prefix that gridCard adds, and gridCard swaps /news for the current news route.
std::vector<DashboardCardData> dashboardCards(const std::shared_ptr<const AppLocalizations>& l10n,
                                              bool allCards) {
  const AppLocalizations* texts = l10n.get();
  auto drawer = [texts](Navigation n) { return NavigationExtention::getDrawerLabel(n, texts); };
  std::vector<DashboardCardData> cards{
      {"/profiles", icons::kGroup, text(l10n, &AL::navigation_tab_label_profiles, ""),
       text(l10n, &AL::screen_dashboard_card_button_sub_title_profile, "")},
      {"/invoicing", icons::kPayments,
       text(l10n, &AL::screen_dashboard_card_button_title_invoice, ""),
       text(l10n, &AL::screen_dashboard_action_download, "")},
  };
  // narrowMetrics sets this from four raw columns on: at a width of 630 there are eight cards,
  // below it two.
  if (allCards) {
    cards.push_back({"/customer_data", icons::kPerson, drawer(Navigation::customerData),
                     text(l10n, &AL::screen_dashboard_card_button_sub_title_customer_data, "")});
    cards.push_back({"/news", icons::kNewspaper, drawer(Navigation::news),
                     text(l10n, &AL::screen_dashboard_card_button_sub_title_news, "")});
    cards.push_back({"/settings", icons::kSettings, drawer(Navigation::settings),
                     text(l10n, &AL::screen_dashboard_card_button_sub_title_settings, "")});
    cards.push_back({"/help", icons::kHelp, drawer(Navigation::help),
                     text(l10n, &AL::screen_dashboard_card_button_sub_title_help, ""), true});
    cards.push_back({"/feedback", icons::kFeedback, drawer(Navigation::feedback),
                     text(l10n, &AL::screen_dashboard_card_button_sub_title_feedback, "")});
    // The sign-out card, always last, has no route.
    cards.push_back({"", icons::kLogout,
                     text(l10n, &AL::screen_dashboard_card_button_title_logout, ""),
                     text(l10n, &AL::screen_dashboard_card_button_sub_title_logout, ""), true});
  }
  return cards;
}

}  // namespace home

using home::line;
using home::text;

void DashboardScreen::push(const std::string& route) {
  // Without a router above this screen the call has no effect.
  if (Router* router = Router::of(*this)) router->push(route);
}

// Logs out, then goes to the login page. The screen may be destroyed while the logout is awaited,
// so the token is taken before the wait and checked after it.
Future<void> DashboardScreen::signOut() {
  std::weak_ptr<bool> alive = aliveToken();
  std::shared_ptr<Settings> settings = ServiceProvider::settingsOf(*this);
  if (!settings) settings = state_.authenticationService->settings;
  co_await state_.authenticationService->logout(settings);
  // The token is asked first: mounted() reads this object, so it may run only while the object
  // still exists.
  if (alive.expired() || !mounted()) co_return;
  if (Router* router = Router::of(*this)) router->go("/login");
}

// Returns an empty box and registers a refresher that fills it. The box has no content until
// refreshers_ is run, and each run builds the content anew from the state at that moment. The
// refresher holds the box by bare pointer, so it must not run once the box is destroyed.
Gtk::Box* DashboardScreen::refillable(const std::string& name,
                                      std::function<Gtk::Widget*()> content) {
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  slot->set_name(name);
  refreshers_.push_back([slot, content = std::move(content)]() {
    discardChildren(*slot);
    if (Gtk::Widget* child = content()) {
      slot->pack_start(*child, true, true);
      child->show_all();
    }
    // content() may return null, as orderList does for a day without groups. Hiding the box then
    // matters: GTK puts spacing around visible children, so an empty but visible box would leave a
    // double gap in the list.
    slot->set_visible(!slot->get_children().empty());
  });
  return slot;
}

std::string DashboardScreen::newsLanguage() const {
  return displayLanguageOf(*this);
}

// Takes the translation for the display language and lets newsTitleText choose from there. Without
// a catalogue the last resort is the literal word News.
std::string DashboardScreen::newsTitleOf(const News& item) const {
  auto l10n = AppLocalizations::of(*this);
  const NewsTranslation content = item.contentFor(newsLanguage());
  return home::newsTitleText(content.title,
                             NavigationExtention::getDrawerLabel(Navigation::news, l10n.get()),
                             l10n ? l10n->navigation_drawer_label_news() : std::string("News"));
}

Gtk::Widget* DashboardScreen::orderButton() {
  auto l10n = AppLocalizations::of(*this);
  CardButtonListTileParams p;
  p.variant = home::actionVariant(ServiceProvider::tenantOf(*this));
  p.icon = icons::kRestaurant;
  p.titleText = text(l10n, &AL::screen_dashboard_card_button_title_my_meals, "");
  p.subtitleText = text(l10n, &AL::screen_dashboard_card_button_sub_title_my_meals, "");
  p.onTap = [this]() { push("/login/calendar"); };
  CardButton* card = CardButton::listTile(std::move(p));
  card->set_name("Current-FoodDay-Link");
  return card;
}

Gtk::Widget* DashboardScreen::mealPlanTileNarrow() {
  auto l10n = AppLocalizations::of(*this);
  const Theme& theme = WidgetTheme::current();
  TextStyle titleStyle = theme.listTileTheme.titleTextStyle.value_or(theme.textTheme.titleMedium);
  titleStyle.color = theme.colorScheme.primary;
  TextStyle subtitleStyle =
      theme.listTileTheme.subtitleTextStyle.value_or(theme.textTheme.bodyMedium);
  const std::string title = text(l10n, &AL::screen_dashboard_meal_plan_title, "");
  const std::string subtitle = text(l10n, &AL::screen_dashboard_action_download, "");
  CardButtonListTileParams p;
  p.icon = icons::kDownload;
  p.title = line(title, "card_button_title", titleStyle, true);
  p.subtitle = line(subtitle, "card_button_subtitle", subtitleStyle, true);
  p.onTap = [this]() { unawaited(onMealPlanDownloadTap()); };
  CardButton* card = CardButton::listTile(std::move(p));
  card->set_name("dashboard_meal_plan_tile");
  // Title and subtitle are passed as finished labels rather than texts, so the accessible name is
  // put together here.
  a11y::setName(*card, title + ", " + subtitle);
  return card;
}

// Builds the card for unread feedback: an icon circle with a count badge at its upper corner. The
// count is read once, so a change shows only when the card is built again. In the narrow layout a
// refillable slot does that and drops the card when nothing is unread.
Gtk::Widget* DashboardScreen::feedbackInformation(bool onSurface) {
  auto l10n = AppLocalizations::of(*this);
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const std::int64_t count = state_.feedbackService->unreadMessageCount;

  auto* leading = Gtk::make_managed<Gtk::Overlay>();
  auto* circle = home::circleIcon(icons::kFeedback, 20, 24, scheme.primary, scheme.onPrimary);
  // The margin widens the 40 by 40 circle to an area of 52 by 52, so the badge in the corner
  // reaches past the circle's edge.
  circle->property_margin() = 6;
  leading->add(*circle);
  const std::string countText = std::to_string(count);
  auto* badgeText = Gtk::make_managed<Gtk::Label>(countText);
  badgeText->set_name("dashboard_feedback_badge_count");
  TextStyle badgeStyle = WidgetTheme::current().textTheme.labelSmall;
  badgeStyle.fontWeight = 700;
  badgeStyle.color = scheme.onSecondary;
  if (!badgeStyle.fontFamily) badgeStyle.fontFamily = WidgetTheme::current().fontFamily;
  styleLabel(*badgeText, badgeStyle);
  // The drawing area is the overlay's main child and gives the badge its size. The label on top
  // does not count in that, so its width is carried over in the allocation handler below.
  auto* badge = Gtk::make_managed<Gtk::Overlay>();
  auto* badgeCircle = Gtk::make_managed<Gtk::DrawingArea>();
  badgeCircle->set_size_request(20, 20);
  badgeCircle->signal_draw().connect(
      [badgeCircle, color = scheme.secondary](const Cairo::RefPtr<Cairo::Context>& cr) {
        const double w = badgeCircle->get_allocated_width();
        const double h = badgeCircle->get_allocated_height();
        // At 20 by 20 the radius is 10 and both arcs share one centre, which makes a circle. At 26
        // by 20 the centres lie at 10 and 16, and straight edges join the arcs.
        const double r = std::min(w, h) / 2;
        // A pill once the count needs more room than the circle.
        cr->arc(r, h / 2, r, M_PI / 2, 3 * M_PI / 2);
        cr->arc(w - r, h / 2, r, 3 * M_PI / 2, M_PI / 2);
        cr->close_path();
        setSourceColor(cr, color);
        cr->fill();
        return false;
      });
  badge->add(*badgeCircle);
  badgeText->property_margin_start() = 4;
  badgeText->property_margin_end() = 4;
  badge->add_overlay(*badgeText);
  badge->set_overlay_pass_through(*badgeText, true);
  badgeText->set_halign(Gtk::ALIGN_CENTER);
  badgeText->set_valign(Gtk::ALIGN_CENTER);
  // The label sets the pill's width.
  badgeText->signal_size_allocate().connect([badgeCircle](Gtk::Allocation& a) {
    // The 8 covers the label's two margins of 4: a label 18 wide makes the pill 26, while one 6
    // wide leaves it at 20.
    const int width = std::max(20, a.get_width() + 8);
    // A new size request queues another layout pass, so one is made only when the width differs.
    if (badgeCircle->get_width() != width) badgeCircle->set_size_request(width, 20);
  });
  badge->set_halign(Gtk::ALIGN_END);
  badge->set_valign(Gtk::ALIGN_START);
  badge->set_name("dashboard_feedback_badge");
  leading->add_overlay(*badge);

  const std::string title =
      l10n ? l10n->screen_dashboard_card_button_title_new_message(count) : countText;
  const std::string subtitle =
      l10n ? l10n->screen_dashboard_card_button_sub_title_new_message(count) : std::string();
  CardButtonListTileParams p;
  p.variant = onSurface ? CardButtonVariant::onSurface : CardButtonVariant::none;
  p.leading = leading;
  p.titleText = title;
  p.subtitleText = subtitle;
  p.onTap = [this]() { push("/login/feedback"); };
  CardButton* card = CardButton::listTile(std::move(p));
  card->set_name("New-Messages-Link");
  return card;
}

// Tells what was ordered from the group today. With no order it is a wrapped line naming the
// group; otherwise it is rich text with the prefix and the description of each ordered dish that
// has one.
Gtk::Widget* DashboardScreen::orderListSubtitle(const MealGroup& group) {
  auto l10n = AppLocalizations::of(*this);
  const Theme& theme = WidgetTheme::current();
  TextStyle style = theme.listTileTheme.subtitleTextStyle.value_or(theme.textTheme.bodyMedium);
  style.color = theme.colorScheme.onSurface;
  const std::string title = home::orderListTitle(group);
  std::vector<DishDescription> ordered;
  for (const Meal& meal : group.meals.value_or(std::vector<Meal>{})) {
    if (meal.dish && meal.dish->ordered.value_or(false) && meal.dish->dishDescription) {
      ordered.push_back(*meal.dish->dishDescription);
    }
  }
  // Asked apart from the descriptions: an ordered dish without a description must not be reported
  // as no order.
  bool anyOrdered = false;
  for (const Meal& meal : group.meals.value_or(std::vector<Meal>{})) {
    if (meal.dish && meal.dish->ordered.value_or(false)) anyOrdered = true;
  }
  if (!anyOrdered) {
    return line(l10n ? l10n->screen_dashboard_card_button_sub_title_no_order(title) : "",
                "dashboard_order_list_subtitle", style, false);
  }
  const std::string prefix = home::todaysMealPrefix(
      text(l10n, &AL::screen_dashboard_card_button_title_prefix_todays_meal_is, ""));
  auto* rich = Gtk::make_managed<DishRichText>();
  rich->set_name("dashboard_order_list_subtitle");
  rich->setMaxNaturalWidth(2000);
  // The spans come from a callback, so each call reads the theme's surface colour and the widget's
  // text context afresh. The prefix, descriptions and text style are copies and keep their values
  // from when the widget was built.
  rich->setSpanSource([rich, prefix, ordered, style]() {
    const DishTextStyle base = dishTextStyleOf(style);
    std::vector<DishSpan> spans{textRun(prefix, base)};
    DishSpanOptions options;
    options.baseStyle = base;
    options.useSectionColors = false;
    const Rgba surface = toRgbaColor(WidgetTheme::current().colorScheme.surface);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      // A blank line separates two dishes; the first follows the prefix directly.
      if (i > 0) spans.push_back(textRun("\n\n", base));
      for (DishSpan& span : toSpanList(ordered[i], dishTextContextOf(*rich), surface, options))
        spans.push_back(std::move(span));
    }
    return spans;
  });
  return rich;
}

// Lists today's groups, or returns null when there are none, which makes a refillable slot hide
// itself. Cards are set apart by the gap; plain tiles adjoin and are divided by separators.
Gtk::Widget* DashboardScreen::orderList(bool plainTiles) {
  if (!state_.today || !state_.today->mealsGroups || state_.today->mealsGroups->empty()) {
    return nullptr;
  }
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const Theme& theme = WidgetTheme::current();
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, plainTiles ? 0 : home::kGap);
  list->set_name("dashboard_order_list");
  const auto& groups = *state_.today->mealsGroups;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const MealGroup& group = groups[i];
    const std::string title = home::orderListTitle(group);
    // Both forms use this widget, so each branch has to pass it on; a managed widget that gets no
    // parent has nobody to free it.
    Gtk::Widget* subtitle = orderListSubtitle(group);
    if (!plainTiles) {
      CardButtonListTileParams p;
      p.icon = icons::kChefHat;
      p.titleText = title;
      p.subtitle = subtitle;
      CardButton* card = CardButton::listTile(std::move(p));
      card->set_name("dashboard_order_card");
      list->pack_start(*card, false, false);
      continue;
    }
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
    row->set_name("dashboard_order_tile");
    row->set_size_request(-1, 65);
    row->property_margin_start() = 16;
    row->property_margin_end() = 16;
    row->property_margin_top() = 8;
    row->property_margin_bottom() = 8;
    row->pack_start(*home::circleIcon(icons::kChefHat, 20, 24, scheme.primary, scheme.onPrimary),
                    false, false);
    auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    texts->set_valign(Gtk::ALIGN_CENTER);
    TextStyle titleStyle = theme.listTileTheme.titleTextStyle.value_or(theme.textTheme.titleMedium);
    titleStyle.color = titleStyle.color.value_or(scheme.onSurface);
    texts->pack_start(*line(title, "dashboard_order_tile_title", titleStyle, true), false, false);
    texts->pack_start(*subtitle, false, false);
    row->pack_start(*texts, true, true);
    list->pack_start(*row, false, false);
    // Separators go between tiles only: three groups get two, a single group none.
    if (i + 1 < groups.size()) {
      auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::ORIENTATION_HORIZONTAL);
      divider->property_margin_start() = home::kGap;
      divider->property_margin_end() = home::kGap;
      list->pack_start(*divider, false, false);
    }
  }
  return list;
}

// Turns card data into a tappable row of circle, texts and chevron. The compact form, which
// narrowMetrics picks below three raw columns, shrinks icons, margins and fonts together. The
// sign-out card takes the error colours and a handler of its own.
Gtk::Widget* DashboardScreen::gridCard(const DashboardCardData& data, bool compact, int height) {
  // None of the program's languages runs right to left: data.mirrored changes nothing yet.
  const std::string& route = data.route;
  const std::string& title = data.title;
  const std::string& subtitle = data.subtitle;
  const bool signOut = data.isSignOut();
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& scheme = theme.colorScheme;
  const Color accent = signOut ? scheme.error : scheme.primary;
  const Color onAccent = signOut ? scheme.onError : scheme.onPrimary;
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, compact ? 10 : 12);
  row->property_margin_start() = compact ? 8 : 12;
  row->property_margin_end() = compact ? 8 : 12;
  row->pack_start(
      *home::circleIcon(data.icon, compact ? 15 : 18, compact ? 20 : 24, accent, onAccent), false,
      false);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  texts->set_valign(Gtk::ALIGN_CENTER);
  TextStyle titleStyle = theme.listTileTheme.titleTextStyle.value_or(theme.textTheme.titleMedium);
  TextStyle subtitleStyle =
      theme.listTileTheme.subtitleTextStyle.value_or(theme.textTheme.bodyMedium);
  if (compact) {
    titleStyle.fontSize = 12;
    subtitleStyle.fontSize = 10;
  }
  if (signOut) titleStyle.color = scheme.error;
  // The sign-out card has no route to tell its labels by, so they get an empty name; others carry
  // the route, as in dashboard_grid_card_title_/help.
  auto* titleLabel =
      line(title, signOut ? "" : "dashboard_grid_card_title_" + route, titleStyle, true);
  auto* subtitleLabel =
      line(subtitle, signOut ? "" : "dashboard_grid_card_subtitle_" + route, subtitleStyle, true);
  texts->pack_start(*titleLabel, false, false);
  texts->pack_start(*subtitleLabel, false, false);
  row->pack_start(*texts, true, true);
  auto* chevron = Gtk::make_managed<ui::IconGlyph>(icons::kChevronRight, compact ? 20 : 24);
  chevron->setColor(toRgba(accent));
  chevron->set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(*chevron, false, false);

  std::function<void()> tap;
  if (signOut) {
    // The this-> is needed because the local bool signOut hides the method of that name. The tap
    // handler does not wait for the logout to end.
    tap = [this]() { unawaited(this->signOut()); };
  } else if (route == "/news") {
    // The route is worked out at the tap, not when the card is built, so it can follow news state
    // that changed in between.
    tap = [this]() { push(currentNewsRoute()); };
  } else {
    // A card for /profiles opens /login/profiles.
    tap = [this, route]() { push("/login" + route); };
  }
  auto* card = Gtk::make_managed<CardButton>(row, tap, CardButtonVariant::none);
  card->set_name(signOut ? "dashboard_sign_out_card" : "dashboard_grid_card_" + route);
  card->set_size_request(-1, height);
  a11y::setName(*card, title + ", " + subtitle);
  return card;
}

Gtk::Widget* DashboardScreen::routeGrid(const home::NarrowMetrics& metrics) {
  const std::vector<DashboardCardData> cards =
      home::dashboardCards(AppLocalizations::of(*this), metrics.allCards);
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_name("dashboard_grid");
  // Equal columns keep the cards the same width however long their texts are.
  grid->set_column_homogeneous(true);
  grid->set_row_spacing(home::kGap);
  grid->set_column_spacing(home::kGap);
  for (std::size_t i = 0; i < cards.size(); ++i) {
    Gtk::Widget* card = gridCard(cards[i], metrics.compact, metrics.cardHeight);
    card->set_hexpand(true);
    // Fills row by row. With eight cards in three columns, the last has index 7 and lands in
    // column 7 % 3 = 1 and row 7 / 3 = 2.
    grid->attach(*card, static_cast<int>(i) % metrics.gridColumns,
                 static_cast<int>(i) / metrics.gridColumns);
  }
  return grid;
}

// Builds the carousel for either layout and registers a refresher that gives it new entries and
// the loading state without rebuilding it. The layouts differ in interval, arrows, background and
// in the page builders, which wrap the picture in wideNewsPage or narrowNewsPage.
ImageCarousel* DashboardScreen::newsCarousel(bool wideLayout, double imageHeight) {
  ImageCarouselParams params;
  params.entries =
      home::carouselEntries(state_.newsList, [this](const std::string& route) { push(route); });
  params.imageHeight = imageHeight;
  params.loading = state_.isNewsLoading;
  params.onPageChanged = [this](int index) { onNewsCarouselPageChanged(index); };
  if (wideLayout) {
    const auto m = home::wideNewsMetrics(wideColumnWidth(), builtNewsCount_);
    params.intervalMs = kWideNewsIntervalMs;
    params.showArrows = true;
    params.arrowTop = m.arrowTop;
    params.indicatorTop = m.indicatorTop;
    params.background = Color(0x00000000);
    params.itemBuilder = [this](const ImageCarouselEntry& entry, Gtk::Widget* image) {
      // The pointer form of any_cast gives null instead of throwing when the entry holds no
      // NewsEntry, and the page is then built without an item.
      const auto* news = std::any_cast<home::NewsEntry>(&entry.news);
      return wideNewsPage(image, news ? &news->item : nullptr, 0);
    };
    params.emptyBuilder = [this](Gtk::Widget* image, bool) {
      return wideNewsPage(image, nullptr, 0);
    };
  } else {
    params.intervalMs = kNarrowNewsIntervalMs;
    params.background = WidgetTheme::current().colorScheme.primary;
    // The dots sit in the bottom of the title bar, which keeps room for them.
    params.indicatorTop = home::narrowIndicatorTop(imageHeight);
    params.itemBuilder = [this, imageHeight](const ImageCarouselEntry& entry, Gtk::Widget* image) {
      const auto* news = std::any_cast<home::NewsEntry>(&entry.news);
      return narrowNewsPage(image, news ? std::optional(news->index) : std::nullopt,
                            news ? &news->item : nullptr, imageHeight);
    };
    params.emptyBuilder = [this, imageHeight](Gtk::Widget* image, bool) {
      return narrowNewsPage(image, std::nullopt, nullptr, imageHeight);
    };
  }
  auto* carousel = Gtk::make_managed<ImageCarousel>(std::move(params));
  carousel->set_name(wideLayout ? "dashboard_news_carousel_desktop" : "dashboard_news_carousel");
  // A newly built carousel is moved to the page kept in state_, so a rebuild does not lose the
  // place.
  if (state_.newsIndex > 0) carousel->goToIndex(state_.newsIndex);
  // The refresher holds the carousel by bare pointer and must not run once the carousel is gone.
  // It makes the entries the same way as above, so a change to one place belongs in the other too.
  refreshers_.push_back([this, carousel]() {
    carousel->setEntries(
        home::carouselEntries(state_.newsList, [this](const std::string& route) { push(route); }));
    carousel->setLoading(state_.isNewsLoading);
  });
  return carousel;
}

// Builds one page: the title bar asks for its fixed height and the picture takes the rest. Without
// an item the page is a placeholder whose title tells loading from an empty list.
Gtk::Widget* DashboardScreen::narrowNewsPage(Gtk::Widget* image, std::optional<std::size_t> index,
                                             const News* item, double imageHeight) {
  (void)imageHeight;
  auto l10n = AppLocalizations::of(*this);
  const ColorScheme& scheme = WidgetTheme::current().colorScheme;
  const std::string suffix = item ? home::newsKeySuffix(*item, index) : std::string("placeholder");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  auto* imageBox = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  imageBox->set_name("dashboard_news_mobile_image_" + suffix);
  imageBox->pack_start(*image, true, true);
  page->pack_start(*imageBox, true, true);

  std::string title;
  if (item != nullptr) {
    title = newsTitleOf(*item);
  } else if (state_.isNewsLoading) {
    title = text(l10n, &AL::screen_dashboard_news_loading, "");
  } else {
    title = text(l10n, &AL::screen_dashboard_news_empty, "");
  }
  auto* bar = Gtk::make_managed<Gtk::EventBox>();
  bar->set_name("dashboard_news_mobile_bar_" + suffix);
  bar->set_size_request(-1, home::kNewsBarHeight);
  // The trailing false connects this handler ahead of the default one, so the bar's colour is
  // painted first and the label on top. gtkmm otherwise connects after the default, and the fill
  // would cover the title. Returning false lets the default drawing go on.
  bar->signal_draw().connect(
      [bar, color = scheme.primary](const Cairo::RefPtr<Cairo::Context>& cr) {
        setSourceColor(cr, color);
        cr->rectangle(0, 0, bar->get_allocated_width(), bar->get_allocated_height());
        cr->fill();
        return false;
      },
      false);
  TextStyle style = WidgetTheme::current().textTheme.titleMedium;
  style.fontSize = 16;
  style.color = scheme.onPrimary;
  auto* label = line(title, "dashboard_news_mobile_title", style, true);
  label->set_xalign(0.5);
  label->set_valign(Gtk::ALIGN_END);
  label->property_margin_start() = home::kGap;
  label->property_margin_end() = home::kGap;
  const bool dots = item != nullptr && state_.newsList.size() > 1;
  // The dots start 16 above the bar's lower edge, as narrowIndicatorTop sets them, so a margin of
  // 20 keeps the title 4 clear of them. A single item or a placeholder needs no such room.
  label->property_margin_bottom() = dots ? 20 : 10;
  bar->add(*label);
  page->pack_start(*bar, false, false);
  return page;
}

// Builds the single column, or adjusts it when it already stands. A full build appends to layout_,
// so the old content must be gone by then. The refillable slots are still empty on return and need
// a run of refreshers_.
void DashboardScreen::buildNarrow(double width) {
  const auto metrics = home::narrowMetrics(width, static_cast<int>(state_.newsList.size()));
  // This path changes only the news slot and the pictures. The card grid keeps its columns, card
  // height and number of cards, so a width that alters those needs a full build.
  if (built_ && !builtWide_ && carousel_ != nullptr && newsSlot_ != nullptr) {
    // The same shape at another width: the pictures follow the width.
    narrow_ = metrics;
    newsSlot_->set_size_request(-1, static_cast<int>(std::lround(metrics.newsSlotHeight)));
    carousel_->setImageLayout(metrics.imageHeight, std::nullopt,
                              home::narrowIndicatorTop(metrics.imageHeight));
    return;
  }
  layout_->pack_start(*Gtk::make_managed<CartBar>(), false, false);

  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  slot->set_name("dashboard_news_mobile_slot");
  // Picture and title bar together: 800 wide with three news gives 150 + 50 = 200.
  slot->set_size_request(-1, static_cast<int>(std::lround(metrics.newsSlotHeight)));
  carousel_ = newsCarousel(false, metrics.imageHeight);
  slot->pack_start(*carousel_, true, true);
  newsSlot_ = slot;
  layout_->pack_start(*slot, false, false);

  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, home::kGap);
  list->set_name("dashboard_mobile_list");
  list->property_margin() = home::kGap;
  list->pack_start(*orderButton(), false, false);
  list->pack_start(*mealPlanTileNarrow(), false, false);
  // The return type is spelled out because nullptr and a widget pointer would not deduce to one
  // type. Null hides the slot while there is nothing unread.
  list->pack_start(*refillable("dashboard_feedback_slot",
                               [this]() -> Gtk::Widget* {
                                 if (state_.feedbackService->unreadMessageCount <= 0)
                                   return nullptr;
                                 return feedbackInformation(false);
                               }),
                   false, false);
  list->pack_start(*refillable("dashboard_order_list_slot", [this]() { return orderList(false); }),
                   false, false);
  // The grid has no refillable slot, so its cards keep their texts until the next full build.
  list->pack_start(*routeGrid(metrics), false, false);

  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_name("dashboard_mobile_scroll");
  // With sideways scrolling off, the list's minimum width counts towards the window's, which the
  // ellipsized labels help to keep small. The cart bar and news lie outside and stay put while the
  // list scrolls.
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll->add(*list);
  layout_->pack_start(*scroll, true, true);
}

}  // namespace mensalo
