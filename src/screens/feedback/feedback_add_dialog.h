#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mensalo/async/future.h"
#include "src/models/feedback.h"
#include "src/widgets/default_dialog.h"

namespace Gtk {
class Box;
}

namespace mensalo {

class FeedbackService;
class WidgetWatch;

// The path of a new thread's topic: the first `level` entries of current, then the topic and,
// from it down, the first sub-topic of each level to a leaf.
std::vector<FeedbackTopic> buildTopicSelectionPath(const std::vector<FeedbackTopic>& current,
                                                   std::size_t level, const FeedbackTopic& topic);
// The same, written into current.
void replaceTopicSelectionInPlace(std::vector<FeedbackTopic>& current, std::size_t level,
                                  const FeedbackTopic& topic);

// Starts a new feedback thread: one drop-down per level of the topic tree and a rating of one
// to six stars. Submitting opens the chat of the new thread, which is stored with its first
// message.
class FeedbackAddDialog : public DefaultDialog {
 public:
  static Future<void> show(Gtk::Widget& context);

  FeedbackAddDialog(Gtk::Widget& context, FeedbackService& service);
  ~FeedbackAddDialog() override;

  std::int64_t rating() const { return rating_; }
  const std::vector<FeedbackTopic>& rootTopics() const { return rootTopics_; }
  const std::vector<FeedbackTopic>& selectionPath() const { return selectionPath_; }
  // A tap on the star at the position (0 for the first).
  void tapStar(int position);
  // Chooses the topic at a level of the path (0: a root topic).
  void choose(std::size_t level, const FeedbackTopic& topic);

 protected:
  void on_map() override;

 private:
  struct Body;
  FeedbackAddDialog(Gtk::Widget& context, FeedbackService& service, std::shared_ptr<Body> body);
  void rebuild();
  void submitted(Gtk::Widget& dialog);

  FeedbackService& service_;
  std::shared_ptr<WidgetWatch> context_;
  std::shared_ptr<Body> body_;
  bool topicsRequested_ = false;
  std::int64_t rating_ = 1;
  std::vector<FeedbackTopic> rootTopics_;
  std::vector<FeedbackTopic> selectionPath_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
