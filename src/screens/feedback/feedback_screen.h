#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/models/feedback.h"
#include "src/screens/screen.h"
#include "src/themes/color.h"

namespace Gtk {
class Box;
}

namespace mensalo {

class FeedbackService;
struct Theme;

// The colours of a thread tile, by its state.
struct FeedbackStatusColors {
  Color status;  // avatar, topics, chevrons, stars
  Color line;    // the subtitle line
  Color icon;    // the icon in the avatar
};

// The customer's feedback threads, newest first, with the tile that starts a new one.
class FeedbackScreen : public Screen {
 public:
  FeedbackScreen();
  ~FeedbackScreen() override;

  static FeedbackStatusColors statusColors(const Theme& theme, const Feedback& thread);
  static char32_t statusIcon(const Feedback& thread);
  // The topics with a chevron after every name that differs from the last one's.
  struct TitlePart {
    std::string text;
    bool chevronAfter = false;
  };
  static std::vector<TitlePart> titleParts(const Feedback& thread);
  // "vom", the creation date and the first message's text.
  static std::string subtitleLine(const Feedback& thread, const std::string& prefix,
                                  const std::string& language);
  // The chat route of a thread: its key encoded as one path segment.
  static std::string routeOf(const Feedback& thread);

  const std::vector<std::shared_ptr<Feedback>>& shownFeedbacks() const { return shownFeedbacks_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void rebuild();
  Gtk::Widget* buildThreadTile(const Feedback& thread, std::size_t index);

  FeedbackService* feedbackService_ = nullptr;
  std::vector<std::shared_ptr<Feedback>> shownFeedbacks_;
  Subscription feedbacksSubscription_;
  Gtk::Box* list_ = nullptr;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
