/*
 * Loads the built plugin libraries with dlopen and checks them from outside, through the
 * registration function each one exports. Two parameterised tests walk kLibraries: one registers
 * on a test messenger and looks for the channel's handler, the other lists the exported symbols
 * with nm. The last test registers three libraries on one shared messenger and sends real calls
 * through it. The libraries must be built before the tests run, and their paths are derived from
 * the location of the test executable.
 */
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/embedding/main_loop_messenger.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using embedding::Json;
using embedding::MethodResponse;
namespace channels = embedding::channels;

using RegisterFunction = void (*)(embedding::PluginRegistrar*);

struct Library {
  const char* target;
  const char* channel;
};

// Makes a failing case print its target instead of raw bytes.
void PrintTo(const Library& library, std::ostream* out) {
  *out << library.target;
}

const Library kLibraries[] = {
    {"file_selector_plugin", channels::kFileSelector},
    {"secure_storage_plugin", channels::kSecureStorage},
    {"file_saver_plugin", channels::kFileSaver},
    {"printing_plugin", channels::kPrinting},
    {"url_launcher_plugin", channels::kUrlLauncher},
};

// The shipped library lies in lib/ beside the folder of the test executables.
std::string libraryPath(const char* target) {
  // The link names the running executable, so the result does not depend on the working folder:
  // /build/tests/x gives /build/lib/libprinting_plugin.so for printing_plugin.
  auto tests = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  return (tests.parent_path() / "lib" / (std::string("lib") + target + ".so")).string();
}

RegisterFunction loadRegistration(const char* target) {
  // RTLD_NOW makes an unresolved symbol fail here rather than at a first call. The handle stays
  // open, so the returned pointer remains valid.
  void* handle = dlopen(libraryPath(target).c_str(), RTLD_NOW | RTLD_LOCAL);
  // EXPECT, because the ASSERT macros need a function returning void; the callers assert on the
  // null result.
  EXPECT_NE(handle, nullptr) << dlerror();
  if (handle == nullptr) return nullptr;
  auto* symbol = dlsym(handle, (std::string(target) + "_register_with_registrar").c_str());
  EXPECT_NE(symbol, nullptr) << dlerror();
  return reinterpret_cast<RegisterFunction>(symbol);
}

class PluginLibraryTest : public ::testing::TestWithParam<Library> {};

TEST_P(PluginLibraryTest, RegistersItsChannelOnTheRegistrar) {
  RegisterFunction registration = loadRegistration(GetParam().target);
  ASSERT_NE(registration, nullptr);
  plugin_test::TestRegistrar registrar;
  registration(&registrar);
  EXPECT_TRUE(registrar.testMessenger().hasHandler(GetParam().channel));
  registration(nullptr);  // no registrar: nothing happens
}

TEST_P(PluginLibraryTest, ExportsOnlyItsRegistrationFunction) {
  gchar* out = nullptr;
  gint status = 0;
  const std::string command = "nm -D --defined-only " + libraryPath(GetParam().target);
  ASSERT_TRUE(g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, nullptr));
  std::vector<std::string> symbols;
  // The stream copies the text, so the buffer can be freed at once.
  std::istringstream lines(out);
  g_free(out);
  for (std::string line; std::getline(lines, line);) {
    // A line reads "address type name"; the name is what follows the last space.
    symbols.push_back(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_THAT(symbols,
              ::testing::ElementsAre(std::string(GetParam().target) + "_register_with_registrar"));
}

INSTANTIATE_TEST_SUITE_P(Shipped, PluginLibraryTest, ::testing::ValuesIn(kLibraries),
                         [](const auto& info) { return std::string(info.param.target); });

// A registrar on the view's own messenger, as in the program.
class ViewMessengerRegistrar : public embedding::PluginRegistrar {
 public:
  embedding::BinaryMessenger* messenger() override { return &messenger_; }
  GtkWidget* view() override { return nullptr; }

 private:
  embedding::MainLoopMessenger messenger_;
};

TEST(PluginLibraryCallTest, TheLoadedLibrariesAnswerCallsOnTheViewMessenger) {
  ViewMessengerRegistrar registrar;
  // All three share one messenger, so each handler must stay reachable beside the others.
  for (const char* target : {"file_saver_plugin", "printing_plugin", "url_launcher_plugin"}) {
    RegisterFunction registration = loadRegistration(target);
    ASSERT_NE(registration, nullptr);
    registration(&registrar);
  }
  plugin_test::ScratchFolder folder;
  auto saved = plugin_test::callAndWait(
      *registrar.messenger(), channels::kFileSaver, "saveFile",
      {{"path", folder.file("a.bin")}, {"bytes", Json::binary({1, 2, 3})}});
  EXPECT_EQ(saved.kind, MethodResponse::Kind::success) << saved.message;
  EXPECT_EQ(std::filesystem::file_size(folder.file("a.bin")), 3u);

  auto launchable = plugin_test::callAndWait(*registrar.messenger(), channels::kUrlLauncher,
                                             "canLaunch", {{"url", "javascript:alert(1)"}});
  EXPECT_EQ(launchable.result, false);

  // Two bytes that are no PDF: the failure inside the library must arrive as an error reply.
  auto count = plugin_test::callAndWait(*registrar.messenger(), channels::kPrinting, "pageCount",
                                        {{"pdf", Json::binary({'n', 'o'})}});
  EXPECT_EQ(count.code, "pdf_error");
}

}  // namespace
}  // namespace mensalo::plugins
