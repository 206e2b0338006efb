#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
