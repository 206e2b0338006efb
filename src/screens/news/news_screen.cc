/*
 * Shows the news as a column of cards and scrolls once to the item the screen was opened for. News
 * from the subscription, a failed refresh, a theme change and a new width class all lead to
 * rebuild, which throws the cards away and builds them again from newsList_, loadingNews_ and
 * loadError_. A rebuild also calls scheduleInitialJump, which waits for a painted frame, since the
 * cards have places only after their layout; scrollToInitialNews then scrolls, waits on or gives
 * up. Once initialJumpHandled_ is set, later rebuilds start no further jump.
 */
#include "src/screens/news/news_screen.h"

#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "mensalo/ui/html_view.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/news/news_image_frame.h"
#include "src/services/authentication_service.h"
#include "src/services/error_text.h"
#include "src/services/news_service.h"
#include "src/services/url_service.h"
#include "src/themes/app_html_theme_data.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/content_screen.h"
#include "src/widgets/elevated_card.h"
#include "src/widgets/shimmer_loading.h"
#include "src/widgets/text_line_height.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Web, mail and telephone links of a news text leave the program, through the URL policy.
void openLink(const std::string& href) {
  std::string target = trimmed(href);
  if (!target.empty()) unawaited(UrlService::open(target));
}

ElevatedCard* card(const Theme& theme, const std::string& name) {
  return ElevatedCard::make(theme, name);
}

Gtk::Box* column(int spacing) {
  return Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
}

Gtk::Box* padded(Gtk::Box* box, int padding) {
  box->property_margin() = padding;
  return box;
}

// The picture beside (wide) or above (narrow) the given text column.
Gtk::Box* cardLayout(Gtk::Widget& picture, Gtk::Widget& text, bool wide) {
  if (wide) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, NewsScreen::kGap);
    row->property_margin() = NewsScreen::kGap;
    picture.set_size_request(NewsScreen::kWidePictureWidth, -1);
    // NewsImageFrame expands by itself, which would claim part of the extra width meant for the
    // text.
    picture.set_hexpand(false);
    picture.set_valign(Gtk::ALIGN_START);
    row->pack_start(picture, false, false);
    text.set_hexpand(true);
    row->pack_start(text, true, true);
    return row;
  }
  auto* stack = column(0);
  picture.set_hexpand(true);
  stack->pack_start(picture, false, false);
  text.property_margin() = NewsScreen::kGap;
  stack->pack_start(text, false, false);
  return stack;
}

}  // namespace

NewsScreen::NewsScreen(std::optional<std::string> newsId, std::optional<std::int64_t> newsIndex)
    : Screen("screen_news"), newsId(std::move(newsId)), newsIndex(newsIndex) {}

// The frame clock handler holds a bare pointer to this screen and the other handlers capture it,
// so they are cut off before the members go.
NewsScreen::~NewsScreen() {
  stopWaitingForPaint();
  mapWatch_.disconnect();
  widthWatch_.disconnect();
  themeWatch_.disconnect();
}

// An id goes before an index, and the first of equal ids wins. In a list of a, b, c the id "b"
// with index 0 gives 1; an unknown id falls back to the index, so index 2 gives 2 and index 3
// gives -1, meaning no item.
std::int64_t NewsScreen::resolveInitialNewsIndex(const std::optional<std::string>& newsId,
                                                 std::optional<std::int64_t> newsIndex,
                                                 const std::vector<News>& list) {
  const std::string wanted = trimmed(newsId.value_or(""));
  if (!wanted.empty()) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (trimmed(list[i].id.value_or("")) == wanted) return static_cast<std::int64_t>(i);
    }
  }
  if (newsIndex && *newsIndex >= 0 && *newsIndex < static_cast<std::int64_t>(list.size())) {
    return *newsIndex;
  }
  return -1;
}

// While the loading or the error card stands, newsCards_ is empty and the answer is nullptr for
// every index.
Gtk::Widget* NewsScreen::cardAt(std::size_t index) const {
  return index < newsCards_.size() ? newsCards_[index] : nullptr;
}

void NewsScreen::onAttached(ServiceProvider& provider) {
  newsService_ = &provider.service<NewsService>();
  authenticationService_ = &provider.service<AuthenticationService>();
  // Without an id or index there is nothing to jump to, so the jump counts as done from the start.
  initialJumpHandled_ = trimmed(newsId.value_or("")).empty() && !newsIndex;

  list_ = column(kGap);
  list_->set_name("news_list");
  ContentScreenParams params;
  auto l10n = AppLocalizations::of(*this);
  params.title = l10n ? l10n->navigation_drawer_label_news() : "News";
  params.scrollable = true;
  params.children = {list_};
  content_ = Gtk::make_managed<ContentScreen>(std::move(params));
  pack_start(*content_, true, true);
  content_->show_all();

  // The callbacks below may run after the screen is gone; the token tells them so before they
  // touch a member.
  std::weak_ptr<bool> alive = aliveToken();
  newsSubscription_ = newsService_->news().listen([this, alive](const std::vector<News>& list) {
    if (!alive.expired()) onNews(list);
  });

  if (auto user = authenticationService_->currentUser) {
    // Cached news shows at once; the loading card appears only while the list is empty.
    if (auto cached = newsService_->cachedNews(user)) newsList_ = *cached;
    loadingNews_ = true;
    newsService_->refresh(user).then([this, alive](const Future<void>& done) {
      // A success needs nothing here, as onNews takes the list and ends the loading. An error that
      // comes after onNews is ignored, since loadingNews_ is false by then.
      if (alive.expired() || !done.hasError() || !loadingNews_) return;
      // A failed load ends the waiting; what was shown stays.
      loadingNews_ = false;
      auto texts = AppLocalizations::of(*this);
      loadError_ = ErrorText::orFallback(
          done.error(), texts ? texts->screen_login_dialog_error_server_issues_text()
                              : std::string("Der Service ist aktuell nicht erreichbar."));
      rebuild();
    });
  }
  // A theme change recolours the cards.
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  // The layout follows the window's width class, rebuilt after the allocation has settled.
  widthWatch_ = signal_size_allocate().connect([this](Gtk::Allocation&) { followWidthClass(); });
  rebuild();
}

void NewsScreen::followWidthClass() {
  // One posted task serves any number of allocations: relayoutPending_ holds further ones back
  // until it has run.
  if (isWide() == builtWide_ || relayoutPending_) return;
  relayoutPending_ = true;
  std::weak_ptr<bool> alive = aliveToken();
  Scheduler::current().post([this, alive]() {
    if (alive.expired()) return;
    // Cleared first, since scrollToInitialNews makes no jump while it is set.
    relayoutPending_ = false;
    // A rebuild schedules a jump still to be made; without one the cards stand as they are.
    if (isWide() != builtWide_) {
      rebuild();
    } else {
      scheduleInitialJump();
    }
  });
}

// An empty list ends the loading too: rebuild then shows no card at all.
void NewsScreen::onNews(const std::vector<News>& list) {
  newsList_ = list;
  loadingNews_ = false;
  loadError_.reset();
  rebuild();
}

// The window's width decides; the screen's own serves only while it stands in no toplevel. A width
// of exactly kWideFrom is wide.
bool NewsScreen::isWide() const {
  const Gtk::Widget* top = get_toplevel();
  const int width =
      top != nullptr && top->get_is_toplevel() ? top->get_allocated_width() : get_allocated_width();
  return width >= kWideFrom;
}

void NewsScreen::rebuild() {
  if (list_ == nullptr) return;
  for (Gtk::Widget* child : list_->get_children()) {
    list_->remove(*child);
    delete child;
  }
  // These pointers lead to the cards just deleted.
  newsCards_.clear();
  builtWide_ = isWide();
  // News at hand goes before both other states: after a failed refresh the cached cards stay and
  // the error text is not shown.
  if (newsList_.empty() && loadingNews_) {
    list_->pack_start(*buildLoadingCard(builtWide_), false, false);
  } else if (newsList_.empty() && loadError_) {
    list_->pack_start(*buildErrorCard(*loadError_), false, false);
  } else {
    for (std::size_t i = 0; i < newsList_.size(); ++i) {
      Gtk::Widget* c = buildNewsCard(newsList_[i], builtWide_, i);
      // Kept in the order of newsList_, so that an index into one fits the other;
      // scrollToInitialNews relies on it.
      newsCards_.push_back(c);
      list_->pack_start(*c, false, false);
    }
  }
  list_->show_all();
  scheduleInitialJump();
}

// Theme and language are read at each build, so a rebuild is enough to bring a card up to date.
// The index in the widget names is the item's place in the list, not a lasting identity.
Gtk::Widget* NewsScreen::buildNewsCard(const News& item, bool wide, std::size_t index) {
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  const NewsTranslation texts = item.contentFor(l10n ? l10n->localeCode : "de");
  const std::string suffix = std::to_string(index);

  auto* picture = Gtk::make_managed<NewsImageFrame>();
  picture->set_name("news_card_image_" + suffix);
  picture->setImage(item.imageBase64);

  auto* title = Gtk::make_managed<Gtk::Label>(texts.title.value_or(""));
  title->set_name("news_card_title_" + suffix);
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  title->set_selectable(true);
  // set_selectable makes a label focusable, so this has to follow it to keep the title out of the
  // Tab order.
  title->set_can_focus(false);
  TextStyle style = theme.textTheme.titleMedium;
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  style.color = theme.colorScheme.primary;
  style.fontWeight = 700;
  styleLabel(*title, style);

  auto* body = Gtk::make_managed<ui::HtmlView>();
  body->set_name("news_card_body_" + suffix);
  body->set_hexpand(true);
  body->setStylesheet(htmlStylesToCss(buildAppCompactHtmlStyles(theme)));
  body->setHtml(texts.longText.value_or(""));
  body->setLinkHandler([](const std::string& href) { openLink(href); });

  auto* text = column(kGap);
  text->pack_start(*title, false, false);
  text->pack_start(*body, false, false);

  auto* c = card(theme, "news_card_" + suffix);
  c->setContent(*cardLayout(*picture, *text, wide));
  setAccessibleName(*c, texts.title.value_or(""));
  return c;
}

Gtk::Widget* NewsScreen::buildLoadingCard(bool wide) {
  const Theme theme = ServiceProvider::theme(*this);
  const Color shade = theme.colorScheme.surfaceContainerLow;
  auto* frame = Gtk::make_managed<Gtk::DrawingArea>();
  frame->set_name("news_loading_image");
  // The colour is captured by value, since the theme is a local of this method and the handler
  // runs later.
  frame->signal_draw().connect([frame, shade](const Cairo::RefPtr<Cairo::Context>& cr) {
    setSourceColor(cr, shade);
    cr->paint();
    (void)frame;
    return true;
  });
  // A 16:9 box at the width it is given.
  frame->signal_size_allocate().connect([frame](Gtk::Allocation& a) {
    int height = static_cast<int>(a.get_width() / NewsImageFrame::kAspectRatio);
    if (frame->get_height() != height) frame->set_size_request(-1, height);
  });
  if (wide) {
    frame->set_size_request(kWidePictureWidth,
                            static_cast<int>(kWidePictureWidth / NewsImageFrame::kAspectRatio));
  }
  const Color bars = theme.colorScheme.surfaceContainerHighest;
  auto* text = column(kGap);
  text->pack_start(*ShimmerLoading::withHeadline(bars), false, false);
  text->pack_start(*ShimmerLoading::withBodyText(bars, 20), false, false);

  auto* c = card(theme, "news_loading_card");
  // The same cardLayout as for a news card puts the picture and text areas where the real ones
  // will stand.
  auto* wrapper = Gtk::make_managed<ShimmerLoading>(cardLayout(*frame, *text, wide));
  c->setContent(*wrapper);
  auto texts = AppLocalizations::of(*this);
  setAccessibleName(*c, texts ? texts->screen_dashboard_news_loading() : "Lade News...");
  return c;
}

Gtk::Widget* NewsScreen::buildErrorCard(const std::string& message) {
  const Theme theme = ServiceProvider::theme(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kGap);
  padded(row, kGap);
  auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kError, 32);
  icon->setColor(toRgba(theme.colorScheme.error));
  icon->set_valign(Gtk::ALIGN_START);
  row->pack_start(*icon, false, false);
  auto* text = Gtk::make_managed<Gtk::Label>(message);
  text->set_name("news_load_error_text");
  text->set_xalign(0);
  text->set_line_wrap(true);
  text->set_selectable(true);
  TextStyle style = theme.textTheme.bodyLarge;
  if (!style.fontFamily) style.fontFamily = theme.fontFamily;
  style.color = theme.colorScheme.onSurface;
  styleLabel(*text, style);
  row->pack_start(*text, true, true);
  auto* c = card(theme, "news_load_error");
  c->setContent(*row);
  return c;
}

void NewsScreen::scheduleInitialJump() {
  // One wait at a time: a rebuild during it adds no second handler.
  if (initialJumpHandled_ || afterPaintClock_ != nullptr || mapWatch_.connected()) return;
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(gobj()));
  if (clock == nullptr) {
    // Not on screen yet: the first frame after it is mapped runs the jump.
    mapWatch_ = signal_map().connect([this]() {
      // Disconnected first, else the check for a connected mapWatch_ would end the next call at
      // once.
      mapWatch_.disconnect();
      scheduleInitialJump();
    });
    return;
  }
  // The reference keeps the clock alive until stopWaitingForPaint has taken the handler off.
  afterPaintClock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
  afterPaintHandler_ =
      g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer data) {
                         auto* self = static_cast<NewsScreen*>(data);
                         // The wait ends before the jump is tried, so that scrollToInitialNews can
                         // schedule another.
                         self->stopWaitingForPaint();
                         if (!self->initialJumpHandled_ && self->mounted())
                           self->scrollToInitialNews();
                       }),
                       this);
  // An idle clock emits nothing; the redraw makes it run a frame.
  queue_draw();
}

void NewsScreen::stopWaitingForPaint() {
  if (afterPaintClock_ == nullptr) return;
  g_signal_handler_disconnect(afterPaintClock_, afterPaintHandler_);
  g_object_unref(afterPaintClock_);
  afterPaintClock_ = nullptr;
  afterPaintHandler_ = 0;
}

void NewsScreen::scrollToInitialNews() {
  if (relayoutPending_ || isWide() != builtWide_) {
    // The cards are about to be built for another width: their places are not known yet. The
    // relayout's end schedules the jump; waiting frame by frame would redraw the whole screen
    // every frame until then.
    followWidthClass();
    return;
  }
  const std::int64_t index = resolveInitialNewsIndex(newsId, newsIndex, newsList_);
  if (index < 0 || index >= static_cast<std::int64_t>(newsCards_.size())) {
    // Nothing to find: given up once the loading is over, else the next list may hold it.
    if (!loadingNews_) initialJumpHandled_ = true;
    return;
  }
  Gtk::Widget* target = newsCards_[static_cast<std::size_t>(index)];
  int x = 0, y = 0;
  auto adjustment = content_ ? content_->scrollController() : Glib::RefPtr<Gtk::Adjustment>();
  // The pinned scrollbar narrows the cards once the content overflows: the places are known
  // only after it has followed.
  const bool overflows = adjustment && adjustment->get_upper() - adjustment->get_lower() >
                                           adjustment->get_page_size() + 0.5;
  // A target not yet mapped, or still at the 1 pixel of a widget without an allocation, has no
  // usable place; the next painted frame tries again.
  if (!target->get_mapped() || target->get_allocated_height() <= 1 || !adjustment ||
      overflows != content_->pinnedScrollbarVisible() ||
      !target->translate_coordinates(*content_, 0, 0, x, y)) {
    scheduleInitialJump();
    return;
  }
  initialJumpHandled_ = true;
  const double page = adjustment->get_page_size();
  // y counts from the top of content_ as scrolled now, so the scrolled distance is added: y 300 at
  // a scroll value of 200 gives 500.
  const double top = y + adjustment->get_value();
  // The alignment shares out the free space around the card: 0 puts it at the page's top, 1 at its
  // bottom. With 0.5, a page of 600 and a card of 200 at 500 the value is 300, leaving 200 above
  // and below.
  double value = top - kJumpAlignment * (page - target->get_allocated_height());
  // The inner max keeps the upper bound from falling below the lower one when the content is
  // shorter than the page, which std::clamp does not allow.
  value = std::clamp(value, adjustment->get_lower(),
                     std::max(adjustment->get_lower(), adjustment->get_upper() - page));
  scroll_ = std::make_unique<AnimatedValue>(
      *this, kJumpMs, AnimationCurve::easeOutCubic,
      [this, adjustment]() { adjustment->set_value(scroll_->value()); });
  // The start is set only once scroll_ holds the object, as the callback reads the value through
  // scroll_. The movement then runs from the present position instead of from the animation's
  // initial value.
  scroll_->jumpTo(adjustment->get_value());
  scroll_->setTarget(value);
}

}  // namespace mensalo
