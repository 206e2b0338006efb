/*
 * Shows how many articles the cart holds, with a button that opens the cart, in a strip that
 * slides open while the count is above zero. The count watch drives an animated fraction from 0 to
 * 1; each step queues a resize, the height request scales by that fraction, and the allocation
 * lays the strip out at full height inside the smaller clipping window. Separately, a wide enough
 * toplevel hides the bar, and a narrow bar reduces its button to the icon. Both changes, when
 * noticed during an allocation, are posted to the scheduler and applied after it.
 */
#include "src/widgets/cart_bar.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

#include "mensalo/router/router.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/animated_value.h"
#include "src/widgets/cart_count_watch.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/minimal_batch.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kSideInset = 15;
constexpr int kTopInset = 4;
constexpr int kGap = 8;
constexpr int kIconOnlyWidth = 40;
constexpr int kIconOnlyHeight = 36;

std::string cartTitle(const Gtk::Widget& context) {
  auto l10n = AppLocalizations::of(context);
  return l10n ? l10n->screen_cart_title() : std::string("Warenkorb");
}

}  // namespace

CartBar::CartBar() {
  set_name("cart_bar");
  // Its own window clips the strip while it slides.
  set_visible_window(true);
  set_hexpand(true);
  set_valign(Gtk::ALIGN_START);

  row_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, kGap);
  row_->set_valign(Gtk::ALIGN_START);
  batch_ = MinimalBatch::primary("0", VisualDensity::compact);
  batch_->set_name("cart_bar_count");
  auto l10n = AppLocalizations::of(*this);
  text_ = Gtk::make_managed<Gtk::Label>(l10n ? l10n->widget_card_cart_bar_label_articles_in_cart()
                                             : "Artikel im Warenkorb");
  text_->set_name("cart_bar_label");
  text_->set_ellipsize(Pango::ELLIPSIZE_END);
  text_->set_single_line_mode(true);
  text_->set_xalign(0);
  text_->set_hexpand(true);
  button_ = Gtk::make_managed<Gtk::Button>();
  button_->set_name("cart_bar_button");
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  content->set_halign(Gtk::ALIGN_CENTER);
  content->pack_start(*Gtk::make_managed<ui::IconGlyph>(icons::kShoppingCart, 18), false, false);
  buttonText_ = Gtk::make_managed<Gtk::Label>(upperCaseLabel(cartTitle(*this)));
  buttonText_->set_ellipsize(Pango::ELLIPSIZE_END);
  buttonText_->set_single_line_mode(true);
  content->pack_start(*buttonText_, false, false);
  button_->add(*content);
  // The router is looked up at each click, so the bar can be built before it stands in a page;
  // without a router the click does nothing.
  button_->signal_clicked().connect([this] {
    if (Router* router = Router::of(*this)) router->push(kCartLocation);
  });
  row_->pack_start(*batch_, false, false);
  row_->pack_start(*text_, true, true);
  row_->pack_start(*button_, false, false);
  add(*row_);
  row_->show_all();

  height_ = std::make_unique<AnimatedValue>(*this, kAnimationMs, AnimationCurve::easeInOut,
                                            [this] { queue_resize(); });
  // Starts closed, before the watch exists, so that the first count decides from a known state.
  height_->jumpTo(0);
  // The callback writes to the count badge and the height, so both must exist before the watch is
  // created. The initial count jumps to its state without sliding; later ones animate. Going from
  // 0 to 3 sets the target to 1, from 3 to 5 sets it to 1 again, and back to 0 closes the strip.
  watch_ = std::make_unique<CartCountWatch>(*this, [this](std::int64_t count, bool initial) {
    batch_->set_text(std::to_string(count));
    if (initial) {
      height_->jumpTo(count > 0 ? 1 : 0);
    } else {
      height_->setTarget(count > 0 ? 1 : 0);
    }
    queue_resize();
  });
  // During construction the bar has no parent, so the texts and the window have to be looked up
  // again once it is placed or moved. If no localizations are found, the labels keep the texts
  // they have.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    followWindow();
    auto texts = AppLocalizations::of(*this);
    if (texts) {
      text_->set_text(texts->widget_card_cart_bar_label_articles_in_cart());
      buttonText_->set_text(upperCaseLabel(texts->screen_cart_title()));
    }
    // Set on the button itself, so that it keeps a name for assistive technology when the
    // icon-only form hides its label.
    if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(button_->gobj())))
      atk_object_set_name(accessible, cartTitle(*this).c_str());
  });
  themeChanged_ = WidgetTheme::signalChanged().connect([this] { restyle(); });
  restyle();
  followWindow();
}

CartBar::~CartBar() {
  *alive_ = false;
  // Both handlers capture a plain `this`, and the window and the theme signal can outlive the bar.
  windowWatch_.disconnect();
  themeChanged_.disconnect();
}

std::int64_t CartBar::count() const {
  return watch_->count();
}

double CartBar::openFraction() const {
  return height_->value();
}

void CartBar::restyle() {
  const Theme& theme = WidgetTheme::current();
  const ColorScheme& s = theme.colorScheme;
  setWidgetStylesheet(*this,
                      "eventbox { background-color: " + s.primary.withAlpha(130).toCss() + "; }");
  TextStyle label = theme.textTheme.bodyMedium;
  if (!label.fontFamily) label.fontFamily = theme.fontFamily;
  label.italic = true;
  label.color = s.onSurface;
  setWidgetCss(*text_, textStyleCss(label));
  // Filled and compact, raised a little.
  setWidgetStylesheet(*button_,
                      "button { padding: 4px 12px; min-height: 28px; box-shadow: 0 1px "
                      "3px rgba(0,0,0,0.3), 0 1px 2px rgba(0,0,0,0.2); }");
}

// Drops the connection to the previous window first, so that a bar moved to another window follows
// only the new one. Outside a window the toplevel is just the topmost widget; the function then
// returns and the hidden state stays as it was.
void CartBar::followWindow() {
  windowWatch_.disconnect();
  auto* window = dynamic_cast<Gtk::Window*>(get_toplevel());
  if (window == nullptr || !window->get_is_toplevel()) return;
  std::weak_ptr<bool> alive = alive_;
  windowWatch_ = window->signal_size_allocate().connect([this, alive](Gtk::Allocation& a) {
    if (alive.expired()) return;
    const bool hidden = a.get_width() >= kHiddenFromWidth;
    if (hidden == hiddenByWidth_) return;
    // Outside the allocation run that told of the new width.
    Scheduler::current().post([this, alive, hidden] {
      if (!alive.expired()) setHiddenByWidth(hidden);
    });
  });
  // Checked at once as well, since the window may already have its size and send no allocation
  // until it changes.
  setHiddenByWidth(window->get_allocated_width() >= kHiddenFromWidth);
}

void CartBar::setHiddenByWidth(bool hidden) {
  if (hidden == hiddenByWidth_) return;
  hiddenByWidth_ = hidden;
  // Across the width limit the bar shows or hides at once, keeping its open state; the next
  // allocation shows or hides the strip.
  queue_resize();
}

void CartBar::setIconOnly(bool iconOnly) {
  if (iconOnly == iconOnly_) return;
  iconOnly_ = iconOnly;
  buttonText_->set_visible(!iconOnly);
  // A request of -1 hands the size back to the button's content.
  button_->set_size_request(iconOnly ? kIconOnlyWidth : -1, iconOnly ? kIconOnlyHeight : -1);
}

void CartBar::get_preferred_width_vfunc(int& minimum, int& natural) const {
  if (hiddenByWidth_) {
    minimum = natural = 0;
    return;
  }
  // The side insets count on top of the row: a row 200 wide asks for 230.
  row_->get_preferred_width(minimum, natural);
  minimum += 2 * kSideInset;
  natural += 2 * kSideInset;
}

void CartBar::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int width = 0, ignored = 0;
  // Measures at the natural width and delegates, so both height requests follow the same hiding
  // and opening rules.
  get_preferred_width_vfunc(ignored, width);
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void CartBar::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  if (hiddenByWidth_) {
    minimum = natural = 0;
    return;
  }
  int full = 0, fullNatural = 0;
  row_->get_preferred_height_for_width(std::max(0, width - 2 * kSideInset), full, fullNatural);
  const double fraction = std::clamp(height_->value(), 0.0, 1.0);
  // Minimum and natural are equal, so a parent is not told it may squeeze the bar. With a row 36
  // high, the full height is 36 + 8 = 44, and a half-open bar asks for 22.
  minimum = natural = static_cast<int>(std::lround((fullNatural + 2 * kTopInset) * fraction));
}

void CartBar::on_size_allocate(Gtk::Allocation& allocation) {
  // The strip is placed below, never squeezed into the opening height as the event box would
  // place it: a row of a pixel or two is smaller than its button's borders.
  set_allocation(allocation);
  // The event box's own allocation is bypassed, so its window has to be moved here; before
  // realization there is none. Because that window is the bar's own, the row is placed below
  // relative to it, not to the parent.
  if (get_realized()) {
    get_window()->move_resize(allocation.get_x(), allocation.get_y(), allocation.get_width(),
                              allocation.get_height());
  }
  // A hidden or closed bar keeps nothing drawn or focusable below its zero height. Child
  // visibility, unlike visibility, survives a page's show_all().
  const bool shown = !hiddenByWidth_ && allocation.get_height() > 1;
  // The limit is above 1 rather than 0 because the toolkit allocates at least one pixel even to a
  // widget that asks for none.
  if (row_->get_child_visible() != shown) row_->set_child_visible(shown);
  // A bar that is not shown also skips the narrow check, so the button keeps its form until the
  // strip opens again.
  if (!shown) return;
  // The strip keeps its full height inside the opening window, anchored at the top.
  int minimum = 0, natural = 0;
  row_->get_preferred_height_for_width(std::max(0, allocation.get_width() - 2 * kSideInset),
                                       minimum, natural);
  Gtk::Allocation inner(kSideInset, kTopInset, std::max(1, allocation.get_width() - 2 * kSideInset),
                        std::max(1, natural));
  row_->size_allocate(inner);
  const bool narrow = allocation.get_width() < kIconOnlyBelow;
  // Changing the button here would queue a resize in the middle of an allocation, so it is posted.
  // The pending flag keeps repeated allocations, as while sliding, from posting again; it is
  // cleared before the change, so the allocation that follows can post anew if the width has
  // crossed the limit meanwhile.
  if (narrow != iconOnly_ && !layoutPending_) {
    layoutPending_ = true;
    std::weak_ptr<bool> alive = alive_;
    Scheduler::current().post([this, alive, narrow] {
      if (alive.expired()) return;
      layoutPending_ = false;
      setIconOnly(narrow);
    });
  }
}

}  // namespace mensalo
