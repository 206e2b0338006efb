#include <dlfcn.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Starts the built program with first-frame reporting on; its standard output is piped.
GSubprocess* startProgram(const std::string& program) {
  g_autoptr(GSubprocessLauncher) launcher =
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  g_subprocess_launcher_setenv(launcher, "MENSALO_REPORT_FIRST_FRAME", "1", TRUE);
  g_autoptr(GError) error = nullptr;
  GSubprocess* process =
      g_subprocess_launcher_spawn(launcher, &error, program.c_str(), "--first", nullptr);
  EXPECT_NE(process, nullptr) << (error != nullptr ? error->message : "");
  return process;
}

// Reads the process's output until it reports its first drawn frame; false when it ends first.
bool waitForFirstFrame(GSubprocess* process) {
  g_autoptr(GDataInputStream) lines =
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(process));
  while (true) {
    g_autofree char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    if (line == nullptr) return false;
    if (std::string(line) == "mensalo: first frame") return true;
  }
}

// Every start is an instance of its own: a second start draws its own window while the first
// still runs, instead of handing over to it and ending.
TEST(ShellProcessTest, TwoStartsGiveTwoRunningWindows) {
  const char* build = std::getenv("MENSALO_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "MENSALO_BUILD_DIR is not set";
  std::string program = std::string(build) + "/mensalo";
  g_autoptr(GSubprocess) first = startProgram(program);
  g_autoptr(GSubprocess) second = startProgram(program);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(waitForFirstFrame(first));
  EXPECT_TRUE(waitForFirstFrame(second));
  EXPECT_NE(g_subprocess_get_identifier(first), nullptr) << "the first start has ended";
  EXPECT_NE(g_subprocess_get_identifier(second), nullptr) << "the second start has ended";
  for (GSubprocess* p : {first, second}) {
    g_subprocess_send_signal(p, SIGTERM);
    g_subprocess_wait(p, nullptr, nullptr);
  }
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first GTK program on an X display picks its visuals with the GL stack and leaves its choice
// on the root window for the programs after it. The program, first on a display of its own,
// still draws its first frame with no GL library loaded.
TEST(ShellProcessTest, DrawsItsFirstFrameWithoutLoadingTheGlStack) {
  const char* build = std::getenv("MENSALO_BUILD_DIR");
  if (build == nullptr) GTEST_SKIP() << "MENSALO_BUILD_DIR is not set";
  g_autofree char* xvfb = g_find_program_in_path("Xvfb");
  if (xvfb == nullptr) GTEST_SKIP() << "needs Xvfb";
  // Xvfb writes its display number once it accepts clients.
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) server =
      g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, xvfb, "-displayfd", "1", "-screen",
                       "0", "1280x720x24", "-nolisten", "tcp", nullptr);
  ASSERT_NE(server, nullptr) << error->message;
  g_autoptr(GDataInputStream) serverOut =
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(server));
  g_autofree char* number = g_data_input_stream_read_line(serverOut, nullptr, nullptr, nullptr);
  ASSERT_NE(number, nullptr) << "Xvfb ended before it opened a display";
  const std::string display = std::string(":") + number;

  g_autoptr(GSubprocessLauncher) launcher =
      g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  g_subprocess_launcher_setenv(launcher, "MENSALO_REPORT_FIRST_FRAME", "1", TRUE);
  g_subprocess_launcher_setenv(launcher, "DISPLAY", display.c_str(), TRUE);
  g_subprocess_launcher_unsetenv(launcher, "GDK_GL");
  const std::string program = std::string(build) + "/mensalo";
  g_autoptr(GSubprocess) process =
      g_subprocess_launcher_spawn(launcher, &error, program.c_str(), nullptr);
  ASSERT_NE(process, nullptr) << error->message;
  EXPECT_TRUE(waitForFirstFrame(process));
  const std::string maps =
      readFile(std::string("/proc/") + g_subprocess_get_identifier(process) + "/maps");
  EXPECT_NE(maps.find("libgtk-3"), std::string::npos);
  for (const char* gl : {"libGLX", "libGL.so", "libEGL", "/dri/"})
    EXPECT_EQ(maps.find(gl), std::string::npos) << gl << " is loaded";
  for (GSubprocess* p : {process, server}) {
    g_subprocess_send_signal(p, SIGTERM);
    g_subprocess_wait(p, nullptr, nullptr);
  }
}

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// The names of the registered types below a fundamental one.
void collectTypes(GType type, std::vector<std::string>& names) {
  guint count = 0;
  GType* children = g_type_children(type, &count);
  for (guint i = 0; i < count; ++i) {
    names.emplace_back(g_type_name(children[i]));
    collectTypes(children[i], names);
  }
  g_free(children);
}

std::vector<std::string> objectAndInterfaceTypes() {
  std::vector<std::string> names;
  collectTypes(G_TYPE_OBJECT, names);
  collectTypes(G_TYPE_INTERFACE, names);
  return names;
}

// The application library is loaded and prepares the start on a worker, while the main thread
// reads the toolkit's theme. Neither registers a type: a type registered off the main thread
// while the main thread initialises a class that needs it deadlocks both inside GLib, and the
// window never appears.
TEST(ShellProcessTest, LoadingAndPreparingTheApplicationRegisterNoType) {
  const std::vector<std::string> before = objectAndInterfaceTypes();
  void* library = dlopen(SHELL_TEST_APP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto* prepare = reinterpret_cast<void (*)()>(dlsym(library, "mensalo_app_prepare"));
  ASSERT_NE(prepare, nullptr) << dlerror();
  const int threads = threadCount();
  prepare();
  // Its workers' end is awaited, however long they take on a busy machine.
  const gint64 deadline = g_get_monotonic_time() + 60 * G_TIME_SPAN_SECOND;
  // Polled a millisecond apart, so that the wait leaves the workers the cores.
  while (threadCount() > threads && g_get_monotonic_time() < deadline)
    g_usleep(1000);
  ASSERT_EQ(threadCount(), threads) << "a worker of the preparation still runs";
  std::vector<std::string> added;
  for (const std::string& name : objectAndInterfaceTypes())
    if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
  EXPECT_TRUE(added.empty()) << added.size() << " types registered, the first "
                             << (added.empty() ? "" : added.front());
}

}  // namespace
