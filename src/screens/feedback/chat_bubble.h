#pragma once

#include <gtkmm/box.h>

#include <vector>

#include "src/models/feedback.h"

namespace Gtk {
class Label;
}

namespace mensalo {

// The outline of a message bubble: rounded corners, and for the first bubble of a run a square
// corner on the sender's side with a small tail outside it.
class ChatBubbleClipper {
 public:
  static constexpr double kRadius = 16;

  enum class Step { moveTo, lineTo, quadTo, close };
  struct Segment {
    Step step;
    // quadTo: control point, then end point; moveTo and lineTo: the point.
    std::vector<double> points;
    bool operator==(const Segment&) const = default;
  };

  ChatBubbleClipper(bool isOwnMessage, bool isFollowUp)
      : isOwnMessage(isOwnMessage), isFollowUp(isFollowUp) {}

  std::vector<Segment> getClip(double width, double height) const;
  // A new clipper always asks for the path to be made again.
  bool shouldReclip(const ChatBubbleClipper&) const { return true; }
  // Adds the outline to the context's path.
  void addToPath(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;

  const bool isOwnMessage;
  const bool isFollowUp;
};

// One message of a chat: against the right edge in the primary colour for the user's own
// message, against the left edge in the bright surface colour for the service centre's.
class ChatBubble : public Gtk::Box {
 public:
  static constexpr int kSideMargin = 15;
  static constexpr int kTopMargin = 15;
  static constexpr int kFollowUpTopMargin = 4;

  ChatBubble(FeedbackMessage message, bool isOwnMessage, bool isFollowUp);

  const FeedbackMessage message;
  const bool isOwnMessage;
  const bool isFollowUp;

  // The bubble itself, inside the outer margins.
  Gtk::Widget* shape() const { return shape_; }

 private:
  Gtk::Widget* shape_ = nullptr;
};

}  // namespace mensalo
