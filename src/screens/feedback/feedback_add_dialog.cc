/*
 * Lets the user pick a topic path and a rating, then adds a thread and opens its chat. The state
 * is the root topics, the chosen path and the rating; a tap or a choice changes it and rebuilds
 * the whole body from it. The topics are fetched when the dialog is first mapped, and until they
 * arrive just the heading and the stars show. Callbacks that may come late hold a weak pointer
 * that expires with the dialog.
 */
#include "src/screens/feedback/feedback_add_dialog.h"

#include <gtkmm/label.h>

#include <algorithm>

#include "mensalo/router/router.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/provider/service_provider.h"
#include "src/screens/feedback/feedback_stars.h"
#include "src/services/feedback_service.h"
#include "src/services/public_data_service.h"
#include "src/services/util_service.h"
#include "src/services/widget_watch.h"
#include "src/widgets/drop_down.h"
#include "src/widgets/information_parts.h"
#include "src/widgets/widget_theme.h"

namespace mensalo {

namespace {

constexpr int kDialogGap = 15;
constexpr int kDialogStarSize = 30;

}  // namespace

// With current [A, B, C], level 1 and a topic D whose sub-topics are [E, F], E being a leaf, the
// path is [A, D, E]. A level past the end keeps the whole of current.
std::vector<FeedbackTopic> buildTopicSelectionPath(const std::vector<FeedbackTopic>& current,
                                                   std::size_t level, const FeedbackTopic& topic) {
  std::vector<FeedbackTopic> path;
  if (level > 0) {
    path.assign(current.begin(),
                current.begin() + static_cast<std::ptrdiff_t>(std::min(level, current.size())));
  }
  path.push_back(topic);
  while (path.back().subTopic && !path.back().subTopic->empty()) {
    // A copy is made first, as push_back may relocate the element that owns it.
    FeedbackTopic first = path.back().subTopic->front();
    path.push_back(std::move(first));
  }
  return path;
}

void replaceTopicSelectionInPlace(std::vector<FeedbackTopic>& current, std::size_t level,
                                  const FeedbackTopic& topic) {
  // The new path is complete before current is overwritten, so topic may refer into current.
  current = buildTopicSelectionPath(current, level, topic);
}

// Holds the content box, which has to exist before the base class is built with it.
struct FeedbackAddDialog::Body {
  Gtk::Box* box = nullptr;
};

Future<void> FeedbackAddDialog::show(Gtk::Widget& context) {
  FeedbackService& service = ServiceProvider::serviceOf<FeedbackService>(context);
  co_await UtilService::showDialogDefault<bool>(
      context, std::make_unique<FeedbackAddDialog>(context, service));
}

// Delegates so that the box is made first: the base constructor takes it as a child, at a time
// when body_ is not yet initialised.
FeedbackAddDialog::FeedbackAddDialog(Gtk::Widget& context, FeedbackService& service)
    : FeedbackAddDialog(context, service, [] {
        auto body = std::make_shared<Body>();
        body->box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, kDialogGap);
        body->box->set_name("feedback_add_body");
        return body;
      }()) {}

namespace {

DefaultDialogParams paramsFor(Gtk::Box* body) {
  auto l10n = AppLocalizations::current();
  DefaultDialogParams params;
  params.title = l10n ? l10n->screen_feedback_dialog_title() : std::string();
  params.showSubmit = true;
  params.submitLabel = l10n ? l10n->screen_feedback_dialog_button_start_topic() : std::string();
  params.maxWidth = 520;
  params.children = {body};
  return params;
}

}  // namespace

FeedbackAddDialog::FeedbackAddDialog(Gtk::Widget& context, FeedbackService& service,
                                     std::shared_ptr<Body> body)
    : DefaultDialog([&] {
        DefaultDialogParams params = paramsFor(body->box);
        // The dialog comes as an argument, so no pointer to the object still being constructed is
        // captured.
        params.onSubmit = [](Gtk::Widget& dialog, bool) {
          if (auto* self = dynamic_cast<FeedbackAddDialog*>(&dialog)) self->submitted(dialog);
        };
        return params;
      }()),
      service_(service),
      context_(WidgetWatch::make(context)),
      body_(std::move(body)) {
  set_name("feedback_add_dialog");
  rebuild();
}

FeedbackAddDialog::~FeedbackAddDialog() {
  *alive_ = false;
}

void FeedbackAddDialog::on_map() {
  DefaultDialog::on_map();
  if (topicsRequested_) return;
  topicsRequested_ = true;
  std::weak_ptr<bool> alive = alive_;
  service_.getCallerFeedbackTopics(this).then(
      [this, alive](const Future<std::vector<FeedbackTopic>>& topics) {
        // After a failure or an empty answer the path stays empty, and a submit passes it on like
        // that.
        if (alive.expired() || topics.hasError() || topics.value().empty()) return;
        rootTopics_ = topics.value();
        selectionPath_ = buildTopicSelectionPath({}, 0, rootTopics_.front());
        rebuild();
      });
}

void FeedbackAddDialog::tapStar(int position) {
  rating_ = position + 1;
  rebuild();
}

void FeedbackAddDialog::choose(std::size_t level, const FeedbackTopic& topic) {
  replaceTopicSelectionInPlace(selectionPath_, level, topic);
  rebuild();
}

void FeedbackAddDialog::rebuild() {
  Gtk::Box* box = body_->box;
  for (Gtk::Widget* child : box->get_children()) {
    box->remove(*child);
    // gtkmm keeps a managed widget alive when it is removed from its container, so it is deleted
    // here.
    delete child;
  }
  const Theme& theme = WidgetTheme::current();
  auto l10n = AppLocalizations::current();
  box->pack_start(
      *information::label(
          l10n ? l10n->screen_feedback_dialog_sub_title_choose_topic() : "",
          information::styled(theme, theme.textTheme.bodyMedium, theme.colorScheme.onSurface)),
      false, false);
  std::weak_ptr<bool> alive = alive_;
  // A change rebuilds the drop-downs: not from within the handler of the one that changed.
  auto later = [alive](std::function<void()> step) {
    Scheduler::current().post([alive, step = std::move(step)]() {
      if (!alive.expired()) step();
    });
  };
  auto dropDown = [&](const std::vector<FeedbackTopic>& topics, std::size_t selected,
                      std::size_t level) {
    auto* combo = Gtk::make_managed<DropDown>(
        l10n ? l10n->screen_feedback_dialog_sub_title_choose_topic() : "");
    combo->set_name("feedback_topic_" + std::to_string(level));
    for (const FeedbackTopic& topic : topics)
      combo->append(topic.name.value_or(""));
    // Set before the handler is connected; otherwise a rebuild could report a change and start the
    // next one.
    combo->setActiveRow(static_cast<int>(selected));
    combo->signalChanged().connect([this, combo, topics, level, later]() {
      const int index = combo->activeRow();
      if (index < 0 || static_cast<std::size_t>(index) >= topics.size()) return;
      // The topic travels as a copy, since the step deletes this drop-down and the list its
      // handler holds.
      later([this, topic = topics[static_cast<std::size_t>(index)], level]() {
        choose(level, topic);
      });
    });
    box->pack_start(*combo, false, false);
  };
  if (!rootTopics_.empty()) {
    std::size_t selected = 0;
    if (!selectionPath_.empty()) {
      for (std::size_t i = 0; i < rootTopics_.size(); ++i) {
        // Id and name must both match. Of equal entries the last one wins, and without a match the
        // first row shows.
        if (rootTopics_[i].id == selectionPath_.front().id &&
            rootTopics_[i].name == selectionPath_.front().name) {
          selected = i;
        }
      }
    }
    dropDown(rootTopics_, selected, 0);
  }
  for (std::size_t i = 0; i < selectionPath_.size(); ++i) {
    const auto& subTopics = selectionPath_[i].subTopic;
    // A leaf adds no drop-down: a path [A, B, C] with C a leaf shows the roots, then the
    // sub-topics of A and those of B.
    if (!subTopics || subTopics->empty()) continue;
    std::size_t selected = 0;
    if (i + 1 < selectionPath_.size()) {
      for (std::size_t j = 0; j < subTopics->size(); ++j) {
        if ((*subTopics)[j].id == selectionPath_[i + 1].id &&
            (*subTopics)[j].name == selectionPath_[i + 1].name) {
          selected = j;
        }
      }
    }
    dropDown(*subTopics, selected, i + 1);
  }
  auto* stars = Gtk::make_managed<FeedbackStars>(
      rating_, kDialogStarSize, theme.colorScheme.primary,
      [later, this](int position) { later([this, position]() { tapStar(position); }); });
  stars->set_halign(Gtk::ALIGN_CENTER);
  box->pack_start(*stars, false, false);
  box->show_all();
}

void FeedbackAddDialog::submitted(Gtk::Widget& dialog) {
  UtilService::closeDialog(dialog);
  const std::string key = service_.addEmptyFeedback(rating_, selectionPath_);
  // The widget that opened the dialog may be gone by now. The thread is added all the same, but
  // its chat does not open.
  Gtk::Widget* context = watched(context_);
  Router* router = context != nullptr ? Router::of(*context) : nullptr;
  if (router != nullptr) {
    router->push("/login/feedback/" + PublicDataService::percentEncode(key));
  }
}

}  // namespace mensalo
