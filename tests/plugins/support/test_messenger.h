#pragma once

#include <map>
#include <string>

#include <gtk/gtk.h>

#include "mensalo/embedding/method_channel.h"
#include "mensalo/embedding/plugin_registrar.h"

namespace mensalo::plugins::plugin_test {

using embedding::Json;
using embedding::MethodResponse;

// A messenger like the view's: calls and replies both go through the GLib main loop.
class TestMessenger : public embedding::BinaryMessenger {
 public:
  void setMethodHandler(const std::string& channel, embedding::MethodHandler handler) override;
  void invokeMethod(const std::string& channel, const std::string& method, Json arguments,
                    embedding::ReplyHandler reply) override;
  bool hasHandler(const std::string& channel) const { return handlers_.count(channel) > 0; }

 private:
  std::map<std::string, embedding::MethodHandler> handlers_;
};

class TestRegistrar : public embedding::PluginRegistrar {
 public:
  explicit TestRegistrar(GtkWidget* view = nullptr) : view_(view) {}
  embedding::BinaryMessenger* messenger() override { return &messenger_; }
  GtkWidget* view() override { return view_; }
  TestMessenger& testMessenger() { return messenger_; }

 private:
  TestMessenger messenger_;
  GtkWidget* view_;
};

// Calls a method and runs the main loop until the reply has come.
MethodResponse callAndWait(embedding::BinaryMessenger& messenger, const std::string& channel,
                           const std::string& method, Json arguments = nullptr);

// Runs the main loop until nothing is pending.
void pumpMainLoop();

// Where tests put files people should look at ($MENSALO_TEST_OUTPUT, else the working folder).
std::string testOutputPath(const std::string& fileName);

// A fresh folder for the test's files; removed with its contents by the destructor.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace mensalo::plugins::plugin_test
