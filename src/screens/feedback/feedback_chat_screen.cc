/*
 * Shows one feedback thread as a scrolling column of bubbles and sends what the user types.
 * Attaching builds the widgets, then subscribes to the service's thread list; an event there
 * updates the held thread and, while the screen is mounted, its rows. Sending goes through the
 * service, and a new bubble appears when the list reports it. The service holds the key of the
 * open thread from attaching until destruction. Service callbacks and the sending coroutine can
 * outlast the screen, so they check a weak token before touching it.
 */
#include "src/screens/feedback/feedback_chat_screen.h"

#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include "mensalo/ui/icon_glyph.h"
#include "src/extensions/icon_glyphs.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/provider/service_provider.h"
#include "src/screens/feedback/chat_background.h"
#include "src/screens/feedback/chat_bubble.h"
#include "src/services/authentication_service.h"
#include "src/services/feedback_service.h"
#include "src/themes/theme_stylesheet.h"
#include "src/widgets/accessible_name.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/rounded_rect.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kChatGap = 15;

// A small rounded chip with a date between the days of a chat.
Gtk::Widget* dateChip(const std::string& text) {
  const Theme& theme = WidgetTheme::current();
  auto* label = information::label(
      text, information::styled(theme, theme.textTheme.labelMedium, theme.colorScheme.onSurface));
  label->set_name("chat_date_chip");
  label->property_margin_start() = 10;
  label->property_margin_end() = 10;
  label->property_margin_top() = 4;
  label->property_margin_bottom() = 4;
  auto* chip = information::row(0);
  chip->set_app_paintable(true);
  // Connected ahead of the default handler, so the background lies under the label; returning
  // false lets the label be drawn after it.
  chip->signal_draw().connect(
      [chip](const Cairo::RefPtr<Cairo::Context>& cr) {
        roundedRectPath(cr, 0, 0, chip->get_allocated_width(), chip->get_allocated_height(), 10);
        setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainerHigh);
        cr->fill();
        return false;
      },
      false);
  chip->pack_start(*label, false, false);
  chip->set_halign(Gtk::ALIGN_CENTER);
  chip->property_margin_top() = kChatGap;
  return chip;
}

// The raised, rounded bar holding the input.
class InputBar : public Gtk::Box {
 public:
  InputBar() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8) { set_app_paintable(true); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double w = get_allocated_width(), h = get_allocated_height();
    for (int i = 4; i >= 1; --i) {
      // Largest and faintest first: i = 4 is 4 px wider than the bar with alpha 12, i = 1 is 1 px
      // wider with alpha 27.
      roundedRectPath(cr, -i * 0.5, 1 - i * 0.5 + i * 0.4, w + i, h + i, 24 + i * 0.5);
      setSourceColor(cr, WidgetTheme::current().colorScheme.shadow.withAlpha(12 + 5 * (4 - i)));
      cr->fill();
    }
    roundedRectPath(cr, 0, 0, w, h, 24);
    setSourceColor(cr, WidgetTheme::current().colorScheme.surfaceContainerHigh);
    cr->fill();
    return Gtk::Box::on_draw(cr);
  }
};

}  // namespace

// A null thread becomes an empty one, so feedback_ can be dereferenced from the start. The public
// member stays what was passed in, while feedback_ moves on to the objects the service delivers.
FeedbackChatScreen::FeedbackChatScreen(std::shared_ptr<Feedback> feedback)
    : Screen("screen_feedback_chat"),
      feedback(feedback ? std::move(feedback) : std::make_shared<Feedback>()),
      feedback_(this->feedback) {}

FeedbackChatScreen::~FeedbackChatScreen() {
  // These slots capture a bare this, so they are cut before the members and child widgets go.
  themeWatch_.disconnect();
  extentWatch_.disconnect();
  valueWatch_.disconnect();
  feedbacksSubscription_.cancel();
  if (feedbackService_ != nullptr) {
    // Only the chat that opened the thread closes it.
    if (feedbackService_->chatOpenKey == feedback_->key) {
      feedbackService_->chatOpen = false;
      feedbackService_->chatOpenKey.reset();
    }
  }
}

std::string FeedbackChatScreen::inputText() const {
  return input_ != nullptr ? std::string(input_->get_buffer()->get_text()) : std::string();
}

void FeedbackChatScreen::onAttached(ServiceProvider& provider) {
  feedbackService_ = &provider.service<FeedbackService>();
  authenticationService_ = &provider.service<AuthenticationService>();
  feedbackService_->chatOpen = true;
  feedbackService_->chatOpenKey = feedback_->key;

  auto* stack = Gtk::make_managed<Gtk::Overlay>();
  stack->set_name("feedback_chat_stack");
  stack->add(*Gtk::make_managed<ChatBackground>());
  // Without a key just the background shows: messages_, scroller_ and input_ stay null, and the
  // methods using them return early.
  if (feedback_->key) {
    auto* column = information::column(0);
    column->set_name("feedback_chat_column");
    messages_ = information::column(0);
    messages_->set_name("feedback_chat_messages");
    messages_->set_valign(Gtk::ALIGN_END);
    messages_->property_margin_bottom() = kChatGap;
    scroller_ = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller_->set_name("feedback_chat_scroller");
    scroller_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_->set_vexpand(true);
    scroller_->add(*messages_);
    // The messages are text: the keyboard scrolls them with the pane itself, which is named by
    // the thread's topics as the list names the thread.
    std::string topics;
    for (const std::string& name : feedback_->topics.value_or(std::vector<std::string>{}))
      topics += (topics.empty() ? "" : " / ") + name;
    if (topics.empty()) {
      auto l10n = AppLocalizations::of(*this);
      topics = l10n ? l10n->navigation_drawer_label_feedback() : "Feedback";
    }
    setAccessibleName(*scroller_, topics);
    column->pack_start(*scroller_, true, true);
    if (feedback_->done) {
      auto* gap = information::column(0);
      gap->set_size_request(-1, kChatGap);
      column->pack_start(*gap, false, false);
    } else {
      column->pack_start(*buildInputBar(), false, false);
    }
    stack->add_overlay(*column);
    // The view stays at the newest message while it is there.
    auto adjustment = scroller_->get_vadjustment();
    valueWatch_ = adjustment->signal_value_changed().connect([this, adjustment]() {
      // Two pixels of tolerance: with an upper bound of 1000 and a page of 400, a value of 598
      // still counts as the bottom, 597 does not.
      followBottom_ =
          adjustment->get_value() + adjustment->get_page_size() >= adjustment->get_upper() - 2;
    });
    // New rows change the extent once they are laid out, so this scroll reaches them, while the
    // one at the end of rebuildMessages() may still see the old extent.
    extentWatch_ = adjustment->signal_changed().connect([this]() {
      if (followBottom_) scrollToBottomSoon();
    });
    rebuildMessages();
  }
  pack_start(*stack, true, true);
  stack->show_all();

  std::weak_ptr<bool> alive = aliveToken();
  feedbacksSubscription_ =
      feedbackService_->feedbacks().listen([this, alive](const FeedbackList& list) {
        if (alive.expired()) return;
        auto found = std::find_if(list.begin(), list.end(),
                                  [this](const auto& f) { return f->key == feedback_->key; });
        if (found != list.end()) {
          feedback_ = *found;
        } else {
          // A thread missing from the list loses its messages but keeps its key, id and topics;
          // submit() then stores it like a new one.
          feedback_->messages = std::vector<FeedbackMessage>{};
        }
        if (mounted()) rebuildMessages();
      });
  // Bubbles and chip labels take their colours when built, so rows with unchanged content have to
  // be built again too.
  themeWatch_ = WidgetTheme::signalChanged().connect([this]() { rebuildMessages(true); });
  if (feedback_->id) {
    FeedbackService* service = feedbackService_;
    // The list is fetched again once the thread has been marked as read; after an error it is left
    // as it is.
    service->setRead(*feedback_->id).then([this, alive, service](const Future<void>& done) {
      if (alive.expired() || done.hasError()) return;
      unawaited(service->getCallerFeedback(this));
    });
  }
}

// Describes each row as a string, keeps the leading rows whose strings are unchanged and replaces
// the rest. With three rows and a fourth message, one row is built; if the second message's readAt
// changes, the rows from the second on are replaced. With anew set, no row is kept.
void FeedbackChatScreen::rebuildMessages(bool anew) {
  if (messages_ == nullptr) return;
  const std::vector<FeedbackMessage> messages =
      feedback_->messages.value_or(std::vector<FeedbackMessage>{});
  const auto& user = authenticationService_->currentUser;
  const std::optional<std::string> me = user ? user->username : std::nullopt;
  // What each message's row shows; a thread grows at its end, so the rows an event leaves as
  // they were stay and only those after them are built.
  std::vector<std::string> shown;
  std::vector<std::string> chips;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const FeedbackMessage& message = messages[i];
    const bool chip = FeedbackService::needsDateInfo(messages, i);
    chips.push_back(chip ? FeedbackService::dateInfo(this, messages, i) : std::string());
    // Without a signed-in name no message is the user's own; testing me first keeps an absent
    // sender from equalling an absent name.
    const bool own = me && message.sender == me;
    // A date chip ends a run, so the message below it gets a tail again even if the sender is the
    // same.
    const bool followUp = !chip && i >= 1 && messages[i - 1].sender == message.sender;
    // JSON quotes the texts, so moving characters from one field to the next cannot give an equal
    // string.
    shown.push_back(Json::array({message.senderId.value_or(""), message.sender.value_or(""),
                                 message.sendAt.value_or(-1), message.readAt.value_or(-1),
                                 message.message.value_or(""), chip, chips.back(), own, followUp})
                        .dump());
  }
  std::size_t kept = 0;
  if (!anew) {
    while (kept < rows_.size() && kept < shown.size() && rows_[kept].shown == shown[kept])
      ++kept;
  }
  // New rows can only be appended, so everything from the first difference on goes, which keeps
  // the order.
  for (std::size_t i = kept; i < rows_.size(); ++i) {
    for (Gtk::Widget* widget : rows_[i].widgets) {
      messages_->remove(*widget);
      delete widget;
    }
  }
  rows_.resize(kept);
  for (std::size_t i = kept; i < messages.size(); ++i) {
    Row row{shown[i], {}};
    const FeedbackMessage& message = messages[i];
    // The chip stands above its message and separates the days.
    if (!chips[i].empty()) row.widgets.push_back(dateChip(chips[i]));
    const bool own = me && message.sender == me;
    const bool followUp = chips[i].empty() && i >= 1 && messages[i - 1].sender == message.sender;
    row.widgets.push_back(Gtk::make_managed<ChatBubble>(message, own, followUp));
    for (Gtk::Widget* widget : row.widgets)
      messages_->pack_start(*widget, false, false);
    rows_.push_back(std::move(row));
  }
  messages_->show_all();
  scrollToBottomSoon();
}

void FeedbackChatScreen::scrollToBottomSoon() {
  // A reader who has scrolled up is left there.
  if (scroller_ == nullptr || !followBottom_) return;
  auto adjustment = scroller_->get_vadjustment();
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
}

Gtk::Widget* FeedbackChatScreen::buildInputBar() {
  const Theme theme = ServiceProvider::theme(*this);
  auto l10n = AppLocalizations::of(*this);
  const std::string hint = l10n ? l10n->screen_feedback_chat_input_text_hint() : std::string();
  auto* bar = Gtk::make_managed<InputBar>();
  bar->set_name("feedback_chat_input_bar");
  bar->property_margin() = 12;
  input_ = Gtk::make_managed<Gtk::TextView>();
  input_->set_name("feedback_chat_input");
  input_->set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  input_->set_accepts_tab(false);
  input_->set_top_margin(12);
  input_->set_bottom_margin(12);
  input_->set_left_margin(16);
  input_->set_right_margin(8);
  setAccessibleName(*input_, hint);
  const TextStyle text =
      information::styled(theme, theme.textTheme.bodyLarge, theme.colorScheme.onSurface);
  // One style sheet: a second one would replace the first.
  setWidgetStylesheet(*input_, "textview, textview text { background-color: transparent; " +
                                   textStyleCss(text) + " }");
  auto* placeholder = information::label(
      hint,
      information::styled(theme, theme.textTheme.bodyLarge, theme.colorScheme.onSurfaceVariant));
  placeholder->set_name("feedback_chat_input_hint");
  placeholder->property_margin_start() = 16;
  placeholder->set_valign(Gtk::ALIGN_CENTER);
  auto buffer = input_->get_buffer();
  buffer->signal_changed().connect(
      [placeholder, buffer]() { placeholder->set_visible(buffer->size() == 0); });
  // 1 to 20 lines: the field grows with its text, then scrolls.
  auto* field = Gtk::make_managed<Gtk::ScrolledWindow>();
  field->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  field->set_propagate_natural_height(true);
  field->set_min_content_height(1);
  // A 16 px font at 1.4 gives lines of 22 px (22.4 cut off), so 20 lines allow 20 * 22 + 24 = 464.
  // The 24 are the field's top and bottom margins.
  const int lineHeight = static_cast<int>(text.fontSize.value_or(16) * text.height.value_or(1.4));
  field->set_max_content_height(kInputMaxLines * lineHeight + 24);
  field->add(*input_);
  auto* holder = Gtk::make_managed<Gtk::Overlay>();
  holder->add(*field);
  holder->add_overlay(*placeholder);
  // Clicks on the hint reach the text field below it.
  holder->set_overlay_pass_through(*placeholder, true);
  bar->pack_start(*holder, true, true);

  std::weak_ptr<bool> alive = aliveToken();
  // Enter sends, Shift+Enter starts a new line.
  input_->signal_key_press_event().connect(
      [this, alive](GdkEventKey* event) {
        // Runs ahead of the text view's own handler: false hands the key on to it, true swallows
        // Enter even when submit() finds nothing to send.
        const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
        if (!enter || (event->state & GDK_SHIFT_MASK)) return false;
        if (!alive.expired()) unawaited(submit());
        return true;
      },
      false);
  auto* send = Gtk::make_managed<Gtk::Button>();
  send->set_name("feedback_chat_send");
  send->set_relief(Gtk::RELIEF_NONE);
  // Only the icon shows, on the bar; a round tint while hovered or focused.
  setWidgetStylesheet(*send,
                      "button { background-image: none; border: none; box-shadow: none;"
                      " background-color: transparent; border-radius: 20px; padding: 8px; }"
                      " button:hover, button:focus { background-color: " +
                          theme.colorScheme.primary.withAlpha(30).toCss() + "; }");
  send->set_valign(Gtk::ALIGN_END);
  send->property_margin_end() = 6;
  send->property_margin_bottom() = 4;
  send->add(*information::glyph(icons::kSend, 24, theme.colorScheme.primary));
  setAccessibleName(*send, l10n ? l10n->screen_registration_wizard_button_send() : "Absenden");
  send->signal_clicked().connect([this, alive]() {
    if (!alive.expired()) unawaited(submit());
  });
  bar->pack_start(*send, false, false);
  // In reading order: the field, then its send button (the toolkit's own order went to the
  // button first).
  bar->set_focus_chain({holder, send});
  return bar;
}

Future<void> FeedbackChatScreen::submit() {
  // One message at a time: Enter or a click is ignored while a send is under way.
  if (sending_ || input_ == nullptr) co_return;
  if (inputText().empty()) co_return;
  std::weak_ptr<bool> alive = aliveToken();
  FeedbackService* service = feedbackService_;
  // Has to be reset on each way out below, or the input would stay blocked; once the screen is
  // gone there is nothing to reset.
  sending_ = true;
  if (!feedback_->messages || feedback_->messages->empty()) {
    // A new thread (or one that never got a message) is stored with its first message.
    std::shared_ptr<Feedback> stored = co_await service->addCallerFeedback(this, feedback_);
    // The screen can be destroyed during a co_await, so no member may be touched before this test.
    if (alive.expired()) co_return;
    if (!stored) {
      sending_ = false;  // the failure has been shown; the text stays
      co_return;
    }
    feedback_ = stored;
    // Keeps the service's key equal to that of feedback_, which the destructor compares before it
    // clears chatOpen.
    service->chatOpenKey = feedback_->key;
  }
  // A message needs the thread's id; without one, or off screen, the text stays in the field.
  if (!mounted() || !feedback_->id) {
    sending_ = false;
    co_return;
  }
  // Read again after the wait above, so what was typed while the thread was being stored goes
  // along.
  const std::string text = inputText();
  const bool sent = co_await service->addCallerFeedbackMessage(this, *feedback_->id, text);
  if (alive.expired()) co_return;
  sending_ = false;
  // Only what was sent leaves the input; what was typed meanwhile stays.
  if (sent && input_ != nullptr) {
    const std::string now = inputText();
    // If "Hi" was sent and the field now holds "Hi there", " there" remains. A text changed at its
    // start no longer begins with what was sent and stays whole.
    if (now.rfind(text, 0) == 0) input_->get_buffer()->set_text(now.substr(text.size()));
  }
}

}  // namespace mensalo
