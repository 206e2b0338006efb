#pragma once

#include <sigc++/connection.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "src/models/news.h"
#include "src/screens/screen.h"

typedef struct _GdkFrameClock GdkFrameClock;

namespace Gtk {
class Box;
}

namespace mensalo {

class AnimatedValue;
class AuthenticationService;
class ContentScreen;
class NewsService;

// The news, one card each with picture, title and formatted text. Opened with a news id or a
// position it scrolls once to that card, as soon as a list holding it is shown.
class NewsScreen : public Screen {
 public:
  // From this window width on, the picture stands beside the text.
  static constexpr int kWideFrom = 1100;
  static constexpr int kWidePictureWidth = 320;
  static constexpr int kGap = 15;
  static constexpr std::int64_t kJumpMs = 300;
  // Where the card's top lands: 0 at the top of the view, 1 with its bottom at the bottom.
  static constexpr double kJumpAlignment = 0.02;

  NewsScreen(std::optional<std::string> newsId, std::optional<std::int64_t> newsIndex);
  ~NewsScreen() override;

  const std::optional<std::string> newsId;
  const std::optional<std::int64_t> newsIndex;

  // The position of the linked item: the first whose trimmed id is the trimmed newsId, else
  // newsIndex when it lies within the list, else -1.
  static std::int64_t resolveInitialNewsIndex(const std::optional<std::string>& newsId,
                                              std::optional<std::int64_t> newsIndex,
                                              const std::vector<News>& list);

  bool loadingNews() const { return loadingNews_; }
  const std::vector<News>& newsList() const { return newsList_; }
  bool initialJumpHandled() const { return initialJumpHandled_; }
  // The text shown in place of the news after a failed load.
  const std::optional<std::string>& loadError() const { return loadError_; }
  // The card shown at a position, or null.
  Gtk::Widget* cardAt(std::size_t index) const;
  ContentScreen* content() const { return content_; }

 protected:
  void onAttached(ServiceProvider& provider) override;

 private:
  void onNews(const std::vector<News>& list);
  void rebuild();
  Gtk::Widget* buildNewsCard(const News& item, bool wide, std::size_t index);
  Gtk::Widget* buildLoadingCard(bool wide);
  Gtk::Widget* buildErrorCard(const std::string& message);
  bool isWide() const;
  // Rebuilds for the window's width class once the allocation has settled.
  void followWidthClass();
  void scheduleInitialJump();
  void stopWaitingForPaint();
  void scrollToInitialNews();

  NewsService* newsService_ = nullptr;
  AuthenticationService* authenticationService_ = nullptr;
  bool loadingNews_ = false;
  std::vector<News> newsList_;
  Subscription newsSubscription_;
  std::vector<Gtk::Widget*> newsCards_;
  bool initialJumpHandled_ = false;
  std::optional<std::string> loadError_;
  ContentScreen* content_ = nullptr;
  Gtk::Box* list_ = nullptr;
  bool builtWide_ = false;
  bool relayoutPending_ = false;
  // The frame clock whose next "after-paint" runs the jump, while one is awaited.
  GdkFrameClock* afterPaintClock_ = nullptr;
  unsigned long afterPaintHandler_ = 0;
  sigc::connection mapWatch_;
  sigc::connection widthWatch_;
  sigc::connection themeWatch_;
  std::unique_ptr<AnimatedValue> scroll_;
};

}  // namespace mensalo
