#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mensalo/async/broadcast.h"
#include "mensalo/async/future.h"
#include "src/models/news.h"

namespace mensalo {

class AuthenticationService;
class User;

// The news the backend publishes for the signed-in customer: the last loaded list per profile
// and a stream of the lists to show. A change of profile or environment shows an empty list
// first, and a list loaded for a profile that is no longer current is kept for it but not shown.
class NewsService {
 public:
  static NewsService& instance();
  // Tests make their own; the program uses instance().
  explicit NewsService(AuthenticationService& authenticationService);
  ~NewsService();
  NewsService(const NewsService&) = delete;
  NewsService& operator=(const NewsService&) = delete;

  static std::string procedureGetCallerNews();

  // The lists to show, delivered after the emitting step has finished.
  Stream<std::vector<News>> news() { return newsController_.stream(); }
  // Loads the user's news and emits them; with useCache, emits the cached list first. Without a
  // session nothing is loaded. A failed call fails the future; nothing is emitted then.
  Future<void> refresh(std::shared_ptr<User> user, bool useCache = false);
  // A copy of the user's cached list, or none.
  std::optional<std::vector<News>> cachedNews(const std::shared_ptr<User>& user) const;

 private:
  void onAuthenticatedUser(const std::shared_ptr<User>& user);
  bool isShownFor(const std::string& key) const;

  Broadcast<std::vector<News>> newsController_;
  std::map<std::string, std::vector<News>> newsCache_;
  AuthenticationService& authenticationService_;
  // The profile whose news were last shown; a different one empties the list first.
  std::optional<std::string> shownUser_;
  // Counts the environment switches; a load begun before one is dropped.
  std::uint64_t generation_ = 0;
  Subscription authenticatedUserListener_;
  Subscription modeListener_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mensalo
