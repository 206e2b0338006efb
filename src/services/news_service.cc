/*
 * Loads the caller's news over the user's WAMP session, keeps the last list under each user name
 * and emits lists to the stream. A sign-in event leads to refresh(), which calls the backend,
 * stores the reply and emits it if that profile is still current. A mode change empties cache and
 * stream and raises generation_, by which a call under way finds its reply outdated.
 */
#include "src/services/news_service.h"

#include "mensalo/wamp/session.h"
#include "src/models/type_error.h"
#include "src/models/user.h"
#include "src/services/authentication_service.h"
#include "src/services/tenant_procedure.h"

namespace mensalo {

namespace {

std::string keyOf(const User& user) {
  return user.username.value_or("");
}

}  // namespace

NewsService& NewsService::instance() {
  // Created on first use and never deleted, so no destructor runs at program exit.
  static auto* service = new NewsService(AuthenticationService::instance());
  return *service;
}

NewsService::NewsService(AuthenticationService& authenticationService)
    : authenticationService_(authenticationService) {
  // Callbacks hold this flag weakly and test it before they touch a member, in case the service is
  // gone.
  std::weak_ptr<bool> alive = alive_;
  authenticatedUserListener_ = authenticationService_.onAuthenticatedUser().listen(
      [this, alive](const std::shared_ptr<User>& user) {
        if (alive.expired() || !user) return;
        onAuthenticatedUser(user);
      });
  modeListener_ = authenticationService_.onModeChange().listen([this, alive](AppMode) {
    if (alive.expired()) return;
    ++generation_;
    newsCache_.clear();
    shownUser_.reset();
    newsController_.add({});
  });
}

NewsService::~NewsService() = default;

std::string NewsService::procedureGetCallerNews() {
  return tenantProcedure("get.caller.news");
}

void NewsService::onAuthenticatedUser(const std::shared_ptr<User>& user) {
  const std::string key = keyOf(*user);
  // Another profile's news never stay on screen while this one's load.
  if (shownUser_ && *shownUser_ != key) newsController_.add({});
  shownUser_ = key;
  auto loading = refresh(user);
  loading.then([](const Future<void>&) {});  // a failed background load changes nothing
}

bool NewsService::isShownFor(const std::string& key) const {
  const auto& current = authenticationService_.currentUser;
  // Without a current user, a list may be shown whoever it was loaded for.
  return !current || keyOf(*current) == key;
}

Future<void> NewsService::refresh(std::shared_ptr<User> user, bool useCache) {
  if (!user) co_return;
  std::weak_ptr<bool> alive = alive_;
  const std::string key = keyOf(*user);
  const std::uint64_t generation = generation_;
  if (useCache) {
    auto cached = newsCache_.find(key);
    if (cached != newsCache_.end() && isShownFor(key)) newsController_.add(cached->second);
  }
  std::shared_ptr<wamp::Session> session = user->session;
  if (!session) co_return;
  wamp::CallResult result = co_await session->call(procedureGetCallerNews(), nullptr, nullptr);
  // The flag is tested first, as generation_ must not be read from a destroyed service.
  if (alive.expired() || generation != generation_) co_return;
  // Such a reply leaves the old news in place, while an empty array is a valid list and replaces
  // them.
  if (!result.args.is_array()) co_return;
  std::vector<News> list;
  list.reserve(result.args.size());
  for (const Json& item : result.args) {
    // One bad item refuses the whole reply before the cache is touched.
    if (!item.is_object()) throw TypeError("A news item must be a map");
    list.push_back(News::fromMap(item));
  }
  newsCache_[key] = list;
  if (isShownFor(key)) newsController_.add(std::move(list));
}

std::optional<std::vector<News>> NewsService::cachedNews(const std::shared_ptr<User>& user) const {
  if (!user) return std::nullopt;
  auto it = newsCache_.find(keyOf(*user));
  if (it == newsCache_.end()) return std::nullopt;
  return it->second;
}

}  // namespace mensalo
