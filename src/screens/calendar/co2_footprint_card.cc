/*
 * Builds a card of headline, amount, scale and explanation, and fits the scale to the card's
 * width. The constructor places the scale at its least width; a later allocation compares the
 * width on offer with the placed one and, when they differ, posts a task in which placeScale swaps
 * the scale for a new one. Background, padding and text styles come from restyle, which runs at
 * construction and again when the theme changes.
 */
#include "src/screens/calendar/co2_footprint_card.h"

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

#include "src/themes/theme_stylesheet.h"
#include "src/widgets/co2_indicator.h"
#include "src/widgets/co2_indicator_with_labels.h"
#include "src/widgets/dialog_surface.h"
#include "src/widgets/dish_rich_text.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

// Used by both the stylesheet in restyle and the width sums, so the room reckoned for the scale
// matches what the padding leaves.
constexpr int kPadding = 15;

Gtk::Label* paragraph(const std::string& name, const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name(name);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_max_width_chars(60);
  return label;
}

}  // namespace

Co2FootprintCard::Co2FootprintCard(Texts texts)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10), texts_(std::move(texts)) {
  set_name("co2FootprintDetails");
  headline_ = Gtk::make_managed<DishRichText>();
  headline_->set_name("co2FootprintHeadline");
  // The theme is read inside the callback, not captured, so a later call gets the styles of that
  // moment.
  headline_->setSpanSource([this] {
    const Theme& theme = WidgetTheme::current();
    DishTextStyle bold = dishTextStyleOf(theme.textTheme.titleLarge);
    bold.fontWeight = 700;
    DishTextStyle level = bold;
    level.color = toRgbaColor(Co2Indicator::levelColorForLevel(texts_.level));
    return std::vector<DishSpan>{textRun(texts_.title + texts_.separator, bold),
                                 textRun(upperCaseLabel(texts_.levelName), level),
                                 textRun(" " + texts_.stageLabel, bold)};
  });
  amount_ = paragraph("co2FootprintAmount", texts_.amountText);
  auto* slot = Gtk::make_managed<Gtk::ScrolledWindow>();
  slot->set_name("co2FootprintScale");
  // The scale takes the width the card has (within its limits) and never holds the card wide.
  slot->set_policy(Gtk::POLICY_EXTERNAL, Gtk::POLICY_NEVER);
  slot->set_min_content_width(kMinScaleWidth);
  slot->set_propagate_natural_width(true);
  slot->set_propagate_natural_height(true);
  slot->set_shadow_type(Gtk::SHADOW_NONE);
  scaleSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  scaleSlot_->set_halign(Gtk::ALIGN_CENTER);
  slot->add(*scaleSlot_);
  explanation_ = paragraph("co2FootprintExplanation", texts_.explanation);
  pack_start(*headline_, false, false);
  pack_start(*amount_, false, false);
  pack_start(*slot, false, false);
  pack_start(*explanation_, false, false);
  placeScale(kMinScaleWidth);
  WidgetTheme::signalChanged().connect(sigc::mem_fun(*this, &Co2FootprintCard::restyle));
  restyle();
  show_all();
}

void Co2FootprintCard::placeScale(int width) {
  width = std::clamp(width, kMinScaleWidth, kMaxScaleWidth);
  // The same width keeps the scale; the first call gets past this because scaleWidth_ starts at 0,
  // below the least width.
  if (width == scaleWidth_) return;
  scaleWidth_ = width;
  if (scale_ != nullptr) scaleSlot_->remove(*scale_);
  // remove() only takes the scale out of the slot; the widget itself is freed here.
  delete scale_;
  scale_ = nullptr;
  scale_ = Gtk::make_managed<Co2IndicatorWithLabels>(texts_.kilograms,
                                                     Co2Indicator::localeTagOf(*this), width);
  scaleSlot_->pack_start(*scale_, false, false);
  scale_->show();
}

void Co2FootprintCard::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const int available = allocation.get_width() - 2 * kPadding;
  // A card 300 wide offers 270; one 600 wide offers 570, which is cut to 360. Equal widths end
  // here, so the allocation a new scale brings about starts no further round, and placing_ keeps a
  // single task waiting.
  const int wanted = std::clamp(available, kMinScaleWidth, kMaxScaleWidth);
  if (wanted == scaleWidth_ || placing_) return;
  placing_ = true;
  std::weak_ptr<bool> alive = alive_;
  // Not inside the allocation that told of the width.
  Scheduler::current().post([this, alive] {
    // The card may be destroyed before the task runs; alive_ goes with it and the weak pointer
    // expires.
    if (alive.expired()) return;
    placing_ = false;
    // Measured anew, since allocations that came while the task waited were turned away by
    // placing_.
    const int now = get_allocated_width() - 2 * kPadding;
    placeScale(now);
  });
}

void Co2FootprintCard::restyle() {
  const Theme& theme = WidgetTheme::current();
  setWidgetStylesheet(*this, "box { background-color: " + theme.colorScheme.surface.toCss() +
                                 "; border-radius: 12px; padding: " + std::to_string(kPadding) +
                                 "px; }");
  TextStyle body = theme.textTheme.bodyMedium;
  if (!body.fontFamily) body.fontFamily = theme.fontFamily;
  body.color = theme.colorScheme.onSurface;
  setWidgetCss(*amount_, textStyleCss(body));
  setWidgetCss(*explanation_, textStyleCss(body));
}

}  // namespace mensalo
