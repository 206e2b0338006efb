/*
 * Carries method calls and replies through the GLib main loop, so neither arrives before the loop
 * runs. invokeMethod queues the call; when the loop reaches it, the handler gets a PostedResult,
 * whose first answer is queued in turn and then reaches the reply handler. callAndWait drives that
 * loop until the reply is in, so a handler that never answers keeps it waiting.
 */
#include "test_messenger.h"

#include <glib/gstdio.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace mensalo::plugins::plugin_test {
namespace {

// The function lives on the heap until GLib calls the destroy notify, which deletes it after its
// single run.
void post(std::function<void()> work) {
  auto* task = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

class PostedResult : public embedding::MethodResult {
 public:
  explicit PostedResult(embedding::ReplyHandler reply) : reply_(std::move(reply)) {}
  void success(Json value) override { answer(MethodResponse::success(std::move(value))); }
  void error(const std::string& code, const std::string& message, Json details) override {
    answer(MethodResponse::error(code, message, std::move(details)));
  }
  void notImplemented() override { answer(MethodResponse::notImplemented()); }

 private:
  void answer(MethodResponse response) {
    // Only the first answer counts; later ones are dropped.
    if (answered_) return;
    answered_ = true;
    // Captures copies, so the reply still goes out if this object is gone by then.
    post([reply = reply_, response = std::move(response)] { reply(response); });
  }
  embedding::ReplyHandler reply_;
  bool answered_ = false;
};

}  // namespace

void TestMessenger::setMethodHandler(const std::string& channel, embedding::MethodHandler handler) {
  if (handler) {
    handlers_[channel] = std::move(handler);
  } else {
    handlers_.erase(channel);
  }
}

void TestMessenger::invokeMethod(const std::string& channel, const std::string& method,
                                 Json arguments, embedding::ReplyHandler reply) {
  // The handler is looked up when the task runs, not now. The messenger must live until then, as
  // the task holds a plain this.
  post([this, channel, method, arguments = std::move(arguments), reply = std::move(reply)] {
    auto it = handlers_.find(channel);
    auto result = std::make_shared<PostedResult>(reply);
    if (it == handlers_.end()) {
      result->notImplemented();
      return;
    }
    it->second(method, arguments, result);
  });
}

MethodResponse callAndWait(embedding::BinaryMessenger& messenger, const std::string& channel,
                           const std::string& method, Json arguments) {
  auto response = std::make_shared<std::optional<MethodResponse>>();
  messenger.invokeMethod(channel, method, std::move(arguments),
                         [response](const MethodResponse& r) { *response = r; });
  // TRUE blocks until some source is ready, so the wait does not spin.
  while (!response->has_value())
    g_main_context_iteration(nullptr, TRUE);
  return **response;
}

void pumpMainLoop() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

std::string testOutputPath(const std::string& fileName) {
  const char* folder = std::getenv("MENSALO_TEST_OUTPUT");
  // An empty variable counts as unset.
  std::string base = folder != nullptr && *folder != '\0' ? folder : ".";
  std::filesystem::create_directories(base);
  return base + "/" + fileName;
}

ScratchFolder::ScratchFolder() {
  GError* error = nullptr;
  gchar* made = g_dir_make_tmp("mensalo-plugins-XXXXXX", &error);
  if (made == nullptr) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error(message);
  }
  path_ = made;
  g_free(made);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Gives back rights a test may have taken from the folder, since removal needs them. The
  // error_code overloads report a failure without throwing from the destructor.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace mensalo::plugins::plugin_test
