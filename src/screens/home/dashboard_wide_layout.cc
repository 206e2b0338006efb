// The customer home of wide windows: a welcome line over three equal columns (my food and
// information, my orders for today, news) that scroll together under a scrollbar of their own.
#include <gtkmm/adjustment.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

#include <cmath>

#include "src/config/tenant_config.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/home/dashboard_home_parts.h"
#include "src/screens/home/dashboard_screen.h"
#include "src/services/authentication_service.h"
#include "src/widgets/card_button.h"
#include "src/widgets/cart_bar.h"
#include "src/widgets/cover_image.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/image_carousel.h"
#include "src/widgets/pinned_scrollbar_overlay.h"
#include "src/widgets/widget_frame_waiter.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

using AL = AppLocalizations;
using home::line;
using home::text;

namespace {

// A picture of the program's assets in a 16:9 frame that it covers, decoded at the width shown;
// with a zoom, from its top edge and enlarged about the frame's top centre.
class AssetPicture : public Gtk::DrawingArea {
 public:
  explicit AssetPicture(std::string asset, double zoom = 1)
      : asset_(std::move(asset)), zoom_(zoom) {
    set_hexpand(true);
  }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override {
    return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
  }
  // The minimum of 1 lets a column become narrower than the natural 320 without the picture
  // holding it open.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    minimum = 1;
    natural = 320;
  }
  // The height follows the width at 9/16, rounded to whole pixels: 320 gives 180, and 500 gives
  // 281.25 and so 281.
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override {
    minimum = natural = static_cast<int>(std::lround(width * 9.0 / 16.0));
  }
  // The answer when no width is given: 180 is the 16:9 height for the natural width of 320.
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    minimum = natural = 180;
  }
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const int width = get_allocated_width();
    const int height = get_allocated_height();
    // Counts device pixels, so a sharp display and a zoom both ask for a larger picture: a width
    // of 400 at scale 2 and zoom 1.5 needs 1200 pixels.
    const int pixels = static_cast<int>(std::ceil(width * get_scale_factor() * zoom_));
    // Decodes again only when more pixels are needed than before; a smaller frame reuses the
    // larger picture. The width is noted before loading, so an asset that fails is not tried again
    // on each draw, only at a greater width. The placeholder takes its place.
    if (pixels > decodedWidth_) {
      decodedWidth_ = pixels;
      if (!picture_.loadAsset(asset_, pixels)) picture_.loadAsset(NewsPlaceholder, pixels);
    }
    // The clip keeps a covering or enlarged picture from painting beyond the frame.
    cr->rectangle(0, 0, width, height);
    cr->clip();
    if (zoom_ == 1) {
      picture_.paint(cr, 0, 0, width, height);
    } else {
      picture_.paintFromTop(cr, 0, 0, width, height, zoom_);
    }
    // Returning true ends the draw signal here, so no further handler paints over the picture.
    return true;
  }

 private:
  static constexpr const char* NewsPlaceholder = "assets/images/header/no_news.jpg";
  std::string asset_;
  double zoom_;
  CoverImage picture_;
  // The widest decode asked for so far, in device pixels; 0 makes the first draw load the picture.
  int decodedWidth_ = 0;
};

// The theme's list tile title style is preferred, with titleMedium in its place when none is set.
// A colour is filled in only where the chosen style has none, so a theme's own colour wins.
Gtk::Label* heading(const std::string& content) {
  const Theme& theme = WidgetTheme::current();
  TextStyle style = theme.listTileTheme.titleTextStyle.value_or(theme.textTheme.titleMedium);
  style.color = style.color.value_or(theme.colorScheme.onSurface);
  auto* label = line(content, "dashboard_column_heading", style, true);
  label->property_margin_bottom() = home::kGap;
  return label;
}

// Sets the outer margins and hands the child back, so that it can be wrapped inside a pack_start
// call. The values replace earlier margins rather than adding to them, and the child must not be
// null. Left and right are start and end margins, which GTK swaps in right-to-left languages.
Gtk::Widget* inset(Gtk::Widget* child, int left, int top, int right, int bottom) {
  child->property_margin_start() = left;
  child->property_margin_top() = top;
  child->property_margin_end() = right;
  child->property_margin_bottom() = bottom;
  return child;
}

// A column: heading, then an upper and a lower group pushed apart when there is room.
Gtk::Box* column(const std::string& title, Gtk::Widget* upper, Gtk::Widget* lower,
                 const std::string& name) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  box->set_name(name);
  box->pack_start(*heading(title), false, false);
  box->pack_start(*upper, false, false);
  // Packed from the end, so the lower group stays at the foot of the column and spare height opens
  // between the two groups.
  if (lower != nullptr) box->pack_end(*lower, false, false);
  return box;
}

}  // namespace

// During a build the new scrolled window has no space yet, so the width of the whole screen stands
// in. Once it is allocated, its own width counts. The scrollbar's visibility goes in too, because
// the columns give up room for it.
double DashboardScreen::wideColumnWidth() const {
  const double width = wideScroll_ != nullptr && wideScroll_->get_allocated_width() > 1
                           ? wideScroll_->get_allocated_width()
                           : width_;
  return home::wideColumnWidth(width, state_.desktopScrollbarVisible);
}

// Gives null when nobody is signed in or the user has no client. As it is the content of a
// refillable slot, it is asked again at each refresh, and a sign-in changes the greeting without a
// rebuild.
Gtk::Widget* DashboardScreen::welcomeLine() {
  AuthenticationService* auth = state_.authenticationService;
  const User* user = auth != nullptr ? auth->currentUser.get() : nullptr;
  if (user == nullptr || !user->client) return nullptr;
  auto l10n = AppLocalizations::of(*this);
  const std::optional<std::string> name = home::welcomeName(user);
  std::string greeting;
  // A user without a usable name gets the anonymous greeting. In both cases the German text steps
  // in when no localizations are found.
  if (name) {
    greeting = l10n ? l10n->screen_dashboard_welcome(*name) : "Herzlich willkommen, " + *name;
  } else {
    greeting = text(l10n, &AL::screen_dashboard_welcome_anonymous, "Herzlich willkommen");
  }
  const Theme& theme = WidgetTheme::current();
  TextStyle style = theme.textTheme.titleLarge;
  style.fontSize = 24;
  style.height = 1.2;
  style.color = theme.colorScheme.primary;
  return line(greeting, "dashboard_welcome_text", style, true);
}

Gtk::Widget* DashboardScreen::foodInfoImage() {
  const home::FoodInfoPicture shown =
      home::foodInfoPicture(ServiceProvider::tenantConfig(*this).branding);
  auto* picture = Gtk::make_managed<AssetPicture>(shown.asset, shown.zoom);
  picture->set_name(shown.dedicated ? "dashboard_food_info_dedicated_image"
                                    : "dashboard_food_info_branding_image");
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  slot->set_name("dashboard_food_info_desktop_slot");
  slot->pack_start(*picture, false, false);
  return slot;
}

// The upper group is fixed for the life of the layout: the picture and a text tile without a tap.
// The lower group holds the invoice card, the feedback slot and the order button.
Gtk::Widget* DashboardScreen::foodInfoColumn() {
  auto l10n = AppLocalizations::of(*this);
  const Theme& theme = WidgetTheme::current();
  auto* upper = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  upper->pack_start(*foodInfoImage(), false, false);
  auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  tile->set_name("dashboard_food_info_tile");
  tile->set_size_request(-1, 50);
  tile->set_valign(Gtk::ALIGN_CENTER);
  inset(tile, 16, 6, 16, 0);
  TextStyle titleStyle = theme.listTileTheme.titleTextStyle.value_or(theme.textTheme.titleMedium);
  titleStyle.color = titleStyle.color.value_or(theme.colorScheme.onSurface);
  TextStyle subtitleStyle =
      theme.listTileTheme.subtitleTextStyle.value_or(theme.textTheme.bodyMedium);
  subtitleStyle.color = subtitleStyle.color.value_or(theme.colorScheme.onSurfaceVariant);
  tile->pack_start(*line(text(l10n, &AL::screen_dashboard_card_food_info_title, ""),
                         "dashboard_food_info_title", titleStyle, true),
                   false, false);
  tile->pack_start(*line(text(l10n, &AL::screen_dashboard_card_food_info_subtitle, ""),
                         "dashboard_food_info_subtitle", subtitleStyle, true),
                   false, false);
  upper->pack_start(*tile, false, false);

  auto* lower = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  CardButtonListTileParams invoice;
  invoice.variant = CardButtonVariant::onSurface;
  invoice.icon = icons::kPayments;
  invoice.titleText = text(l10n, &AL::screen_dashboard_card_button_title_invoice, "");
  invoice.subtitleText = text(l10n, &AL::screen_dashboard_action_download, "");
  invoice.onTap = [this]() { push("/login/invoicing"); };
  CardButton* invoiceCard = CardButton::listTile(std::move(invoice));
  invoiceCard->set_name("dashboard_invoice_card");
  lower->pack_start(*inset(invoiceCard, home::kGap, home::kGap, home::kGap, 0), false, false);
  lower->pack_start(
      *inset(refillable("dashboard_feedback_slot", [this]() { return feedbackInformation(true); }),
             home::kGap, home::kGap, home::kGap, 0),
      false, false);
  lower->pack_start(*inset(orderButton(), home::kGap, home::kGap, home::kGap, home::kGap), false,
                    false);
  return column(text(l10n, &AL::screen_dashboard_section_food_info_title, ""), upper, lower,
                "dashboard_column_food_info");
}

// Gives null while no group has a plan to download. The tile stands in a refillable slot, so it
// can come and go as new food days arrive.
Gtk::Widget* DashboardScreen::mealPlanTileWide() {
  if (availableMealPlanGroups().empty()) return nullptr;
  auto l10n = AppLocalizations::of(*this);
  CardButtonListTileParams p;
  p.variant = home::actionVariant(ServiceProvider::tenantOf(*this));
  p.icon = icons::kDownload;
  p.titleText = text(l10n, &AL::screen_dashboard_meal_plan_pdf_title, "");
  p.subtitleText = text(l10n, &AL::screen_dashboard_action_download, "");
  p.onTap = [this]() { unawaited(onMealPlanDownloadTap()); };
  CardButton* card = CardButton::listTile(std::move(p));
  // The same key as the order button: both lead into the meal plan.
  card->set_name("Current-FoodDay-Link");
  return inset(card, home::kGap, home::kGap, home::kGap, home::kGap);
}

Gtk::Widget* DashboardScreen::ordersColumn() {
  auto l10n = AppLocalizations::of(*this);
  auto* upper = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 7);
  auto* picture = Gtk::make_managed<AssetPicture>("assets/images/header/dashboard_orders.jpg");
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  slot->set_name("dashboard_orders_desktop_slot");
  slot->pack_start(*picture, false, false);
  upper->pack_start(*slot, false, false);
  upper->pack_start(
      *refillable("dashboard_order_list_slot",
                  [this, l10n]() -> Gtk::Widget* {
                    if (!state_.today) return nullptr;
                    if (Gtk::Widget* list = orderList(true)) return list;
                    CardButtonListTileParams p;
                    p.variant = CardButtonVariant::onSurface;
                    p.icon = icons::kNoMeals;
                    p.titleText = text(l10n, &AL::screen_calendar_card_title_no_food, "");
                    p.subtitleText = text(l10n, &AL::screen_calendar_card_sub_title_no_food, "");
                    CardButton* card = CardButton::listTile(std::move(p));
                    card->set_name("dashboard_no_food_card");
                    return inset(card, home::kGap, 0, home::kGap, 0);
                  }),
      false, false);
  Gtk::Widget* lower =
      refillable("dashboard_meal_plan_slot", [this]() { return mealPlanTileWide(); });
  return column(text(l10n, &AL::screen_dashboard_section_orders_today_title, ""), upper, lower,
                "dashboard_column_orders");
}

// Builds one carousel page, the given image over a text area. A null item stands for having no
// news and gives a placeholder, whose text depends on whether a refresh is still running.
Gtk::Widget* DashboardScreen::wideNewsPage(Gtk::Widget* image, const News* item,
                                           double imageHeight) {
  (void)imageHeight;
  auto l10n = AppLocalizations::of(*this);
  const Theme& theme = WidgetTheme::current();
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  page->pack_start(*image, false, false);
  auto* area = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  // GTK adds margins outside the requested size, so the gap above and below is taken off here.
  // Area and margins together then come to kWideNewsTextHeight.
  area->set_size_request(-1, home::kWideNewsTextHeight - 2 * home::kGap);
  area->property_margin() = home::kGap;
  if (item == nullptr) {
    area->set_name("dashboard_news_desktop_placeholder");
    TextStyle style = theme.textTheme.bodyLarge;
    style.color = theme.colorScheme.onSurface;
    auto* label = line(state_.isNewsLoading ? text(l10n, &AL::screen_dashboard_news_loading, "")
                                            : text(l10n, &AL::screen_dashboard_news_empty, ""),
                       "dashboard_news_desktop_placeholder_text", style, false);
    label->set_xalign(0.5);
    label->set_justify(Gtk::JUSTIFY_CENTER);
    area->pack_start(*label, true, true);
  } else {
    area->set_name("dashboard_news_desktop_text");
    TextStyle titleStyle = theme.textTheme.titleMedium;
    titleStyle.fontWeight = 700;
    titleStyle.color = theme.colorScheme.primary;
    area->pack_start(*line(newsTitleOf(*item), "dashboard_news_desktop_title", titleStyle, true),
                     false, false);
    const NewsTranslation content = item->contentFor(newsLanguage());
    TextStyle bodyStyle = theme.textTheme.bodyMedium;
    bodyStyle.color = theme.colorScheme.onSurface;
    auto* body = line(home::newsContentText(content.shortText, content.longText),
                      "dashboard_news_desktop_content", bodyStyle, false);
    body->set_valign(Gtk::ALIGN_START);
    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Long news scrolls vertically inside its area instead of making the page taller, which keeps
    // the page within the height reserved for the carousel. Sideways there is no scrolling.
    scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // The page belongs to the carousel: Tab moves on to the news button, not into the text.
    scroll->set_can_focus(false);
    scroll->add(*body);
    area->pack_start(*scroll, true, true);
  }
  page->pack_start(*area, true, true);
  return page;
}

// Takes its heights from the column width and from builtNewsCount_, which rebuild must have set.
// The carousel and its slot are remembered in members, so updateWideMeasures can resize them later
// without building the column again.
Gtk::Widget* DashboardScreen::newsColumn() {
  auto l10n = AppLocalizations::of(*this);
  const std::string label = home::newsLabel(l10n);
  const auto metrics = home::wideNewsMetrics(wideColumnWidth(), builtNewsCount_);
  auto* slot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  slot->set_name("dashboard_news_desktop_slot");
  slot->set_size_request(-1, static_cast<int>(std::lround(metrics.slotHeight)));
  carousel_ = newsCarousel(true, metrics.imageHeight);
  slot->pack_start(*carousel_, true, true);
  newsSlot_ = slot;

  CardButtonListTileParams p;
  p.variant = home::actionVariant(ServiceProvider::tenantOf(*this));
  p.icon = icons::kNewspaper;
  p.titleText = label.empty() ? std::string("News") : label;
  p.subtitleText = text(l10n, &AL::screen_dashboard_card_button_sub_title_news, "");
  // The route is worked out at the tap, not when the button is built, so it follows the page the
  // carousel is showing by then.
  p.onTap = [this]() { push(currentNewsRoute()); };
  CardButton* button = CardButton::listTile(std::move(p));
  button->set_name("dashboard_news_button");
  return column(label, slot, inset(button, home::kGap, home::kGap, home::kGap, home::kGap),
                "dashboard_column_news");
}

// Fills the fresh layout_ that rebuild has just made and sets the members used by the later
// measuring steps. The strip is filled last, after the columns and the overlay around it exist.
void DashboardScreen::buildWide() {
  // No cart bar: it shows only in windows narrower than CartBar::kHiddenFromWidth, and this
  // layout needs a wider one.
  static_assert(CartBar::kHiddenFromWidth <= home::kWideFrom);
  welcome_ = refillable("dashboard_welcome_area", [this]() { return welcomeLine(); });
  // The line keeps a height of at least 50 even without a greeting, so the columns below do not
  // jump when one appears.
  welcome_->set_size_request(-1, 50);
  inset(welcome_, home::kGap, 8, home::kGap, 8);
  layout_->pack_start(*welcome_, false, false);

  auto* content = Gtk::make_managed<Gtk::Overlay>();
  content->set_name("dashboard_desktop_content");
  wideScroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  wideScroll_->set_name("dashboard_desktop_scroll");
  // The columns scroll under the program's own scrollbar, not the platform's.
  wideScroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
  // The adjustment belongs to state_, so each rebuilt scrolled window gets the same one, and the
  // scrollbar can watch it too.
  wideScroll_->set_vadjustment(state_.desktopScrollController);
  columns_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, home::kGap);
  columns_->set_name("dashboard_desktop_columns");
  // Equal widths whatever the columns contain; the news measures count on one column width for all
  // three.
  columns_->set_homogeneous(true);
  // The end margin must match the visibility already stored, perhaps from an earlier build: the
  // later refresh changes it only when the visibility changes.
  inset(columns_, home::kGap, 0,
        home::kGap + (state_.desktopScrollbarVisible ? home::kScrollbarRoom : 0), home::kGap);
  columns_->pack_start(*foodInfoColumn(), true, true);
  columns_->pack_start(*ordersColumn(), true, true);
  columns_->pack_start(*newsColumn(), true, true);
  wideScroll_->add(*columns_);
  content->add(*wideScroll_);

  scrollbarStrip_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  scrollbarStrip_->set_name("dashboard_desktop_scrollbar_strip");
  scrollbarStrip_->set_halign(Gtk::ALIGN_END);
  scrollbarStrip_->set_size_request(home::kScrollbarStrip, -1);
  content->add_overlay(*scrollbarStrip_);
  // The strip lies over the edge of the columns, so while it is empty the pointer must reach what
  // is beneath it.
  content->set_overlay_pass_through(*scrollbarStrip_, !state_.desktopScrollbarVisible);
  layout_->pack_start(*content, true, true);

  std::weak_ptr<bool> alive = aliveToken();
  // This connection is kept because the adjustment outlives the layout. The one on the columns
  // below needs no such care, as it ends with them.
  adjustmentChanged_ = state_.desktopScrollController->signal_changed().connect(
      [this]() { scheduleDesktopScrollbarRefresh(); });
  columns_->signal_size_allocate().connect(
      [this](Gtk::Allocation&) { scheduleDesktopScrollbarRefresh(); });
  refreshers_.push_back([this]() { scheduleDesktopScrollbarRefresh(); });
  // The stored visibility may already be true after a rebuild, while the new strip is still empty,
  // and an unchanged value alone would not fill it.
  updateDesktopScrollbar();
}

// Called when the width changes and when the scrollbar comes or goes, since both alter the column
// width. The widgets stay in place and only take new heights and offsets. In the narrow layout
// there is nothing to do.
void DashboardScreen::updateWideMeasures() {
  if (!builtWide_ || carousel_ == nullptr || newsSlot_ == nullptr) return;
  const auto metrics = home::wideNewsMetrics(wideColumnWidth(), builtNewsCount_);
  newsSlot_->set_size_request(-1, static_cast<int>(std::lround(metrics.slotHeight)));
  carousel_->setImageLayout(metrics.imageHeight, metrics.arrowTop, metrics.indicatorTop);
}

// Empties the strip and, while scrolling is possible, puts a new bar in it. The pass-through
// setting is renewed each time so that the strip takes the pointer only while it holds a bar.
void DashboardScreen::updateDesktopScrollbar() {
  if (scrollbarStrip_ == nullptr) return;
  discardChildren(*scrollbarStrip_);
  if (state_.desktopScrollbarVisible) {
    auto* bar = Gtk::make_managed<PinnedScrollbarOverlay>(state_.desktopScrollController,
                                                          home::kScrollbarStrip);
    bar->set_name("dashboard_desktop_scrollbar");
    scrollbarStrip_->pack_start(*bar, true, true);
    bar->show_all();
    // The new bar and margin can change the measures, so they are read once more after the frame.
    // That reading brings no further bar unless something moved by more than 0.5.
    scheduleDesktopScrollbarRefresh();
  }
  if (auto* overlay = dynamic_cast<Gtk::Overlay*>(scrollbarStrip_->get_parent())) {
    overlay->set_overlay_pass_through(*scrollbarStrip_, !state_.desktopScrollbarVisible);
  }
}

// Gathers the signals of one frame into one measurement and waits for the frame to end, when the
// sizes are settled. Before onAttached has made frames_, requests are dropped.
void DashboardScreen::scheduleDesktopScrollbarRefresh() {
  if (state_.scrollbarRefreshScheduled || !frames_) return;
  state_.scrollbarRefreshScheduled = true;
  std::weak_ptr<bool> alive = aliveToken();
  frames_->endOfFrame().then([this, alive](const Future<void>&) {
    if (alive.expired()) return;
    // Lowered before the refresh, which may need to schedule the next one itself.
    state_.scrollbarRefreshScheduled = false;
    if (mounted()) refreshDesktopScrollbarFromController();
  });
}

// Reads the scroll position after a frame and brings the bar, the margin and the news measures
// into line with it.
void DashboardScreen::refreshDesktopScrollbarFromController() {
  if (!builtWide_ || wideScroll_ == nullptr) return;
  const ScrollPosition position = ScrollPosition::of(state_.desktopScrollController);
  if (!position.measured) {
    // An unmeasured position is tried again on later frames, at most kMaxScrollbarRetries times in
    // a row. After that no new try starts from here, but the next allocation or adjustment signal
    // still brings one. The first measured position sets the count back to 0.
    if (state_.scrollbarRefreshRetries < kMaxScrollbarRetries) {
      ++state_.scrollbarRefreshRetries;
      scheduleDesktopScrollbarRefresh();
    }
    return;
  }
  state_.scrollbarRefreshRetries = 0;
  // Half a pixel is allowed for rounding: an extent of 0.4 counts as fitting, 0.6 shows the bar.
  const bool visible = position.maxScrollExtent > 0.5;
  if (visible != state_.desktopScrollbarVisible) {
    // Stored before the calls below, as both the strip and the column width are worked out from
    // it.
    state_.desktopScrollbarVisible = visible;
    // The columns make room for the scrollbar while it is shown.
    columns_->property_margin_end() = home::kGap + (visible ? home::kScrollbarRoom : 0);
    updateDesktopScrollbar();
    updateWideMeasures();
  }
  // The stored values start at -1, so the first measured position passes even with an extent of 0.
  // Later a move from 300 to 300.3 is ignored, while one to 301 renews the bar.
  if (std::abs(position.maxScrollExtent - state_.lastMaxScrollExtent) > 0.5 ||
      std::abs(position.viewport - state_.lastViewportDimension) > 0.5) {
    // Stored before the bar is renewed, because that schedules another measurement. The next pass
    // then finds no difference and stops; with the old values it would renew the bar frame after
    // frame.
    state_.lastMaxScrollExtent = position.maxScrollExtent;
    state_.lastViewportDimension = position.viewport;
    ++state_.desktopScrollbarEpoch;
    updateDesktopScrollbar();
  }
}

}  // namespace mensalo
