#include <gio/gio.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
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

}  // namespace
