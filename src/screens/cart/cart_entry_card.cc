/*
 * Builds one cart entry's card and turns a horizontal drag on it into a removal request. The
 * constructor creates the child widgets, queues a restyling closure for the parts coloured here
 * and runs them all once; later theme changes run the same closures again. A drag feeds dragBy(),
 * which stores an offset that on_size_allocate() uses to shift the content and on_draw() uses to
 * paint the uncovered area. endDrag() either resets that offset or marks the card dismissed and
 * posts the swipe action. The card removes nothing itself: both actions belong to whoever created
 * it.
 */
#include "src/screens/cart/cart_entry_card.h"

#include <atk/atk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/gesturedrag.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "mensalo/ui/fonts.h"
#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/date_format.h"
#include "src/extensions/icon_glyphs.h"
#include "src/extensions/label_value.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/services/util_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/minimal_batch.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kPadding = 12;
constexpr double kRadius = 12;
constexpr int kDeleteIconSize = 24;

// Integers are printed as they are, so large ones never pass through a double. A double with a
// whole value loses its decimals: 2.0 gives "2", while 2.5 stays "2.5". Anything that is not a
// number counts as 0.
std::string numberText(const Json& amount) {
  if (amount.is_number_integer()) return std::to_string(amount.get<std::int64_t>());
  if (amount.is_number_unsigned()) return std::to_string(amount.get<std::uint64_t>());
  const double value = amount.is_number() ? amount.get<double>() : 0;
  // Below 1e15 a whole double is exact and fits 64 bits, so the cast cannot overflow; infinities
  // and NaN fail the first test and never reach it.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<std::int64_t>(value));
  char buffer[64];
  // Gives the shortest digits that read back as the same value, with a point as the decimal mark
  // in every locale.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

Gtk::Label* label(const std::string& name, const std::string& text) {
  auto* l = Gtk::make_managed<Gtk::Label>(text);
  l->set_name(name);
  l->set_xalign(0);
  return l;
}

}  // namespace

std::optional<std::string> CartEntryCard::amountText(const CartEntry& entry) {
  // Checked before the amount, so a cancellation shows no count even when it carries one. An entry
  // that has no amount and is not cancelled gives "0 x".
  if (entry.isCanceled.value_or(false)) return std::nullopt;
  return numberText(entry.amount.value_or(Json(0))) + " x";
}

std::pair<std::string, std::string> CartEntryCard::dateTexts(std::int64_t deliveryMs,
                                                             const std::string& languageCode) {
  // The delivery day is a Berlin calendar day, like every date of the program.
  return {formatDateSkeleton(deliveryMs, UtilService::berlin(), "yMMMMd", languageCode),
          formatDateSkeleton(deliveryMs, UtilService::berlin(), "EEEE", languageCode)};
}

CartEntryCard::CartEntryCard(const CartEntry& entry, const std::string& languageCode,
                             Actions actions)
    : actions_(std::move(actions)) {
  const std::string id = entry.dishId.value_or("");
  set_name("cart_entry_" + id);
  // Its own window clips the card while it is dragged aside.
  set_visible_window(true);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  card->set_name("cart_entry_card");
  card->get_style_context()->add_class("card");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  column->set_hexpand(true);
  // What the entry is, as its delete button names it: a cart holds several.
  std::string spoken;

  // Without a delivery date the whole line is left out, and with it the badge, even for a
  // cancelled or changed entry.
  if (entry.deliveryDate) {
    auto [longDate, weekday] = dateTexts(*entry.deliveryDate, languageCode);
    spoken = longDate;
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    line->set_name("cart_entry_date_line");
    auto* date = label("cart_entry_date", longDate + " ");
    auto* day = label("cart_entry_weekday", "(" + weekday + ")  ");
    day->set_valign(Gtk::ALIGN_BASELINE);
    date->set_valign(Gtk::ALIGN_BASELINE);
    line->pack_start(*date, false, false);
    line->pack_start(*day, false, false);
    auto l10n = AppLocalizations::of(*this);
    MinimalBatch* badge = nullptr;
    // Cancellation wins: an entry flagged both cancelled and changed gets only the cancellation
    // badge.
    if (entry.isCanceled.value_or(false)) {
      badge = MinimalBatch::error(l10n ? l10n->screen_cart_badge_cancellation() : "Abbestellung");
    } else if (entry.isChanged.value_or(false)) {
      badge = MinimalBatch::secondary(l10n ? l10n->screen_cart_badge_change() : "Umbestellung");
    }
    if (badge != nullptr) {
      badge->set_name("cart_entry_badge");
      line->pack_start(*badge, false, false);
    }
    // The closures hold plain pointers to child widgets, so they may run only while the card has
    // those children. The theme is read inside, so that each run takes the current colours.
    restylers_.push_back([date, day] {
      const Theme& theme = WidgetTheme::current();
      TextStyle strong = theme.textTheme.titleSmall;
      if (!strong.fontFamily) strong.fontFamily = theme.fontFamily;
      strong.fontWeight = 700;
      strong.color = theme.colorScheme.primary;
      TextStyle small = theme.textTheme.bodySmall;
      if (!small.fontFamily) small.fontFamily = theme.fontFamily;
      small.color = theme.colorScheme.primary;
      setWidgetCss(*date, textStyleCss(strong));
      setWidgetCss(*day, textStyleCss(small));
    });
    column->pack_start(*line, false, false);
  }

  auto* description = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  description->set_name("cart_entry_description");
  // The count and its restyler exist only when there is an amount to show; for a cancellation the
  // dish text starts the row.
  if (auto amount = amountText(entry)) {
    auto* count = label("cart_entry_amount", *amount);
    count->set_valign(Gtk::ALIGN_START);
    description->pack_start(*count, false, false);
    restylers_.push_back([count] {
      const Theme& theme = WidgetTheme::current();
      TextStyle style = theme.textTheme.bodyMedium;
      if (!style.fontFamily) style.fontFamily = theme.fontFamily;
      style.fontWeight = 700;
      style.color = theme.colorScheme.onSurface;
      setWidgetCss(*count, textStyleCss(style));
    });
  }
  if (entry.dishDescription) {
    auto* text = Gtk::make_managed<DishRichText>();
    text->set_name("cart_entry_dish_text");
    // A copy, because the span source below is stored in the text widget and can be called after
    // the entry passed to the constructor is gone.
    DishDescription dish = *entry.dishDescription;
    text->setSpanSource([dish, text] {
      return toSpanList(dish, dishTextContextOf(*text),
                        toRgbaColor(WidgetTheme::current().colorScheme.surface));
    });
    const std::string dishText = accessibleText(dish, dishTextContextOf(*text));
    text->setAccessibleText(dishText);
    // The comma is added only after a date, so the spoken text reads "date, dish", or just the
    // dish when there is no date.
    spoken += (spoken.empty() ? "" : ", ") + dishText;
    description->pack_start(*text, true, true);
  }
  column->pack_start(*description, false, false);

  if (entry.selectedArticles && !entry.selectedArticles->empty()) {
    std::string joined;
    for (const auto& article : *entry.selectedArticles)
      joined += (joined.empty() ? "" : ", ") + article;
    auto* articles = label("cart_entry_articles", joined);
    articles->set_line_wrap(true);
    column->pack_start(*articles, false, false);
  }
  card->pack_start(*column, true, true);

  delete_ = Gtk::make_managed<Gtk::Button>();
  delete_->set_name("cart_entry_delete");
  delete_->set_valign(Gtk::ALIGN_CENTER);
  auto* icon = Gtk::make_managed<ui::IconGlyph>(icons::kDelete, kDeleteIconSize);
  delete_->add(*icon);
  auto l10n = AppLocalizations::of(*this);
  const std::string deleteLabel = l10n ? l10n->screen_cart_button_label_delete_entry() : "löschen";
  delete_->set_tooltip_text(deleteLabel);
  // Several cards in a cart have the same delete label, so the accessible name adds the date and
  // dish where known. The tooltip keeps the short label.
  const std::string deleteName =
      spoken.empty() ? deleteLabel : labelValue(l10n.get(), deleteLabel, spoken);
  if (AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(delete_->gobj())))
    atk_object_set_name(accessible, deleteName.c_str());
  delete_->signal_clicked().connect([this] {
    if (actions_.onDelete) actions_.onDelete();
  });
  card->pack_start(*delete_, false, false);
  restylers_.push_back([this, icon, card] {
    const ColorScheme& s = WidgetTheme::current().colorScheme;
    // Setting the sheet on each widget from a restyler replaces fixed colours with the theme's.
    // The event box itself stays transparent so that its background does not hide what on_draw()
    // paints behind the card.
    setWidgetStylesheet(*delete_, "button { background-color: " + s.error.toCss() +
                                      "; padding: 6px; min-width: 36px; min-height: 36px;"
                                      " border-radius: 18px; }");
    icon->setColor(toRgba(s.onError));
    setWidgetStylesheet(*card, "box { padding: " + std::to_string(kPadding) + "px; }");
    setWidgetStylesheet(*this, "eventbox { background-color: transparent; }");
  });
  content_ = card;
  add(*card);

  // Dragging from the end towards the start uncovers the delete mark.
  drag_ = Gtk::GestureDrag::create(*this);
  // In the bubble phase the event reaches the child under the pointer first, the delete button for
  // instance, and the card's gesture after it.
  drag_->set_propagation_phase(Gtk::PHASE_BUBBLE);
  drag_->signal_drag_update().connect([this](double dx, double dy) {
    // A mostly vertical movement is ignored only while the card is at rest, leaving it to
    // scrolling. Once the card has moved it follows the pointer whatever the angle, so it can also
    // be pushed back to 0.
    if (std::fabs(dx) < std::fabs(dy) && offset_ == 0) return;
    // Makes movement towards the start positive in both directions of writing: dx = -80 gives 80
    // left to right, and dx = 80 gives 80 right to left.
    dragBy(get_direction() == Gtk::TEXT_DIR_RTL ? dx : -dx);
  });
  drag_->signal_drag_end().connect([this](double, double) { endDrag(); });

  themeChanged_ = WidgetTheme::signalChanged().connect([this] { restyle(); });
  restyle();
  card->show_all();
}

// The theme signal outlives the card and its handler holds a plain this, so the connection must
// end here.
CartEntryCard::~CartEntryCard() {
  themeChanged_.disconnect();
}

void CartEntryCard::restyle() {
  for (const auto& restyler : restylers_)
    restyler();
  queue_draw();
}

// Takes the total distance since the drag began, not a step. It is held between 0 and the card's
// width, so dragging towards the end does not move the card. After dismissal the offset is frozen.
void CartEntryCard::dragBy(double towardsStart) {
  if (dismissed_) return;
  offset_ = std::clamp(towardsStart, 0.0, static_cast<double>(get_allocated_width()));
  queue_allocate();
  queue_draw();
}

void CartEntryCard::endDrag() {
  if (dismissed_) return;
  const double width = get_allocated_width();
  // On a card 500 pixels wide the limit is 200: letting go at 150 slides it back, at 250 removes
  // it. The width test keeps a card without a size from being dismissed at offset 0.
  if (width > 0 && offset_ >= kDismissFraction * width) {
    // Set before the action is posted, so a further drag or release can neither move the card nor
    // post a second removal.
    dismissed_ = true;
    themeChanged_.disconnect();
    // The owner may drop this card now: do it from the main loop, not inside the gesture.
    auto swiped = actions_.onSwiped;
    if (swiped) Scheduler::current().post(swiped);
    return;
  }
  offset_ = 0;
  queue_allocate();
  queue_draw();
}

void CartEntryCard::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::EventBox::on_size_allocate(allocation);
  // The base class has already placed the content at 0, which is right for a card at rest. Only a
  // dragged card needs the second allocation.
  if (content_ == nullptr || offset_ == 0) return;
  const int shift = static_cast<int>(std::lround(offset_));
  // The card has its own window, so the content's position counts from the card's corner: an
  // offset of 80 gives x = -80 left to right and x = 80 right to left.
  const int x = get_direction() == Gtk::TEXT_DIR_RTL ? shift : -shift;
  content_->size_allocate(Gtk::Allocation(x, 0, allocation.get_width(), allocation.get_height()));
}

bool CartEntryCard::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Painted before the base class draws the children, so the content covers it except where it has
  // been shifted away.
  if (offset_ > 0) {
    const ColorScheme& s = WidgetTheme::current().colorScheme;
    const double w = get_allocated_width(), h = get_allocated_height();
    roundedRectPath(cr, 0, 0, w, h, kRadius);
    setSourceColor(cr, s.error);
    cr->fill();
    // The delete mark at the end side.
    auto layout = create_pango_layout(Glib::ustring(1, static_cast<gunichar>(icons::kDelete)));
    Pango::FontDescription font;
    font.set_family(ui::kIconFontFamily);
    font.set_absolute_size(kDeleteIconSize * PANGO_SCALE);
    layout->set_font_description(font);
    int tw = 0, th = 0;
    layout->get_pixel_size(tw, th);
    const bool rtl = get_direction() == Gtk::TEXT_DIR_RTL;
    setSourceColor(cr, s.onError);
    // The mark stands 20 pixels in from the end side, which is the left edge in right-to-left
    // layouts.
    cr->move_to(rtl ? 20 : w - 20 - tw, (h - th) / 2);
    layout->show_in_cairo_context(cr);
  }
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace mensalo
