#pragma once

#include <sigc++/connection.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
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
  // `anew`: every tile built again (another theme), else only those whose thread shows otherwise.
  void rebuild(bool anew = false);
  Gtk::Widget* buildThreadTile(const Feedback& thread, std::size_t index);
  // All that a thread's tile shows.
  std::string tileShown(const Theme& theme, const Feedback& thread);

  FeedbackService* feedbackService_ = nullptr;
  std::vector<std::shared_ptr<Feedback>> shownFeedbacks_;
  Subscription feedbacksSubscription_;
  Gtk::Box* list_ = nullptr;
  // By route: a thread's tile and what it shows.
  std::map<std::string, std::pair<Gtk::Widget*, std::string>> tiles_;
  sigc::connection themeWatch_;
};

}  // namespace mensalo
