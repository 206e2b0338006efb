/*
 * Shows an account action as a card whose tile is discarded and made anew at construction, on a
 * theme change and when the running state flips. A tap calls the subclass's run(), which brackets
 * its work with setRunning(true) and setRunning(false). The shared alive_ flag lets work that
 * outlasts the card notice that it has gone.
 */
#include "src/screens/account/account_action_card.h"

#include "src/screens/account/account_widgets.h"
#include "src/themes/theme.h"
#include "src/widgets/card_button.h"
#include "src/widgets/discard_widget.h"
#include "src/widgets/leading_circle.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

AccountActionCard::AccountActionCard(std::string name, char32_t icon, std::string title,
                                     std::string subtitle)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      name_(std::move(name)),
      icon_(icon),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)) {
  set_name(name_);
  // The tile takes its colours when it is built: a new theme builds it again.
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuild(); });
  rebuild();
}

AccountActionCard::~AccountActionCard() {
  *alive_ = false;
  themeWatch_.disconnect();
}

bool AccountActionCard::shown() const {
  // For a widget outside any window GTK answers with its topmost ancestor or the widget itself, so
  // only get_is_toplevel() tells a real window.
  const Gtk::Widget* top = static_cast<const Gtk::Widget*>(get_toplevel());
  return *alive_ && top != nullptr && top != this && top->get_is_toplevel();
}

void AccountActionCard::setRunning(bool running) {
  // An unchanged state must not replace the tile for nothing.
  if (running_ == running) return;
  running_ = running;
  rebuild();
}

void AccountActionCard::rebuild() {
  // Read before the old card is discarded, since the focus is lost with it.
  const bool hadFocus = card_ != nullptr && card_->has_focus();
  if (card_ != nullptr) {
    discardChild(*this, *card_);
    card_ = nullptr;
  }
  const Theme& theme = WidgetTheme::current();
  const CardButtonVariantThemeData* style =
      theme.cardButton ? &theme.cardButton->styleFor(CardButtonVariant::none) : nullptr;
  leading_ = Gtk::make_managed<LeadingCircle>(
      icon_,
      style && style->iconBackgroundColor ? *style->iconBackgroundColor : theme.colorScheme.primary,
      style && style->iconColor ? *style->iconColor : theme.colorScheme.onPrimary);
  if (running_) leading_->showProgress(std::nullopt);
  std::function<void()> tap;
  if (!running_) {
    std::weak_ptr<bool> alive = alive_;
    tap = [this, alive]() {
      // Checked again at tap time, because the tile and the key handler hold copies of this
      // closure. running_ turns true only once run() calls setRunning(), not through the tap
      // itself.
      if (!alive.expired() && !running_) unawaited(run());
    };
  }
  CardButtonListTileParams params;
  params.leading = leading_;
  params.titleText = title_;
  params.subtitleText = subtitle_;
  params.onTap = tap;
  // A running change keeps the card as it looks, without the tap.
  params.enabled = true;
  params.listTileKey = name_ + "_tile";
  card_ = CardButton::listTile(std::move(params));
  card_->set_name(name_ + "_card");
  // While running, tap is empty and this sets just the accessible name, hence the separate
  // set_can_focus() below.
  accounts::makeKeyboardCard(*card_, title_ + ", " + subtitle_, tap);
  // Keeps its place in the Tab order while the change runs.
  card_->set_can_focus(true);
  pack_start(*card_, false, false);
  card_->show_all();
  if (hadFocus) card_->grab_focus();
}

}  // namespace mensalo
