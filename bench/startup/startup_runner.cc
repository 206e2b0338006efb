// Measures how long the program takes from exec to its first drawn frame, side by side with the
// minimal GTK window, under the current DISPLAY; prints the medians and their ratio.
//   startup_runner [--runs N] [--program PATH] [--baseline PATH]
#include <gio/gio.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Microseconds from spawning the program to its "first frame" line; negative when it ended or
// failed before drawing.
double measureOnce(const std::string& program) {
  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(launcher, "MENSALO_REPORT_FIRST_FRAME", "1", TRUE);
  g_autoptr(GError) error = nullptr;
  gint64 start = g_get_monotonic_time();
  g_autoptr(GSubprocess) process =
      g_subprocess_launcher_spawn(launcher, &error, program.c_str(), nullptr);
  if (process == nullptr) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), error->message);
    return -1;
  }
  g_autoptr(GDataInputStream) lines =
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(process));
  double elapsed = -1;
  while (true) {
    g_autofree char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    if (line == nullptr) break;
    if (std::strstr(line, "first frame") != nullptr) {
      elapsed = static_cast<double>(g_get_monotonic_time() - start);
      break;
    }
  }
  g_subprocess_send_signal(process, SIGTERM);
  g_subprocess_wait(process, nullptr, nullptr);
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  std::string program = STARTUP_PROGRAM_PATH;
  std::string baseline = STARTUP_BASELINE_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--program") {
      program = argv[i + 1];
    } else if (option == "--baseline") {
      baseline = argv[i + 1];
    }
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "needs a display: run it under xvfb-run\n");
    return 2;
  }
  // One warm-up start of each fills the file caches, so that the first measured run is not an
  // outlier; then both alternate so that drifts of the machine hit them alike.
  measureOnce(program);
  measureOnce(baseline);
  std::vector<double> programTimes, baselineTimes;
  for (int i = 0; i < runs; ++i) {
    double p = measureOnce(program);
    double b = measureOnce(baseline);
    if (p < 0 || b < 0) {
      std::fprintf(stderr, "run %d: a program ended before drawing\n", i + 1);
      return 1;
    }
    programTimes.push_back(p / 1000.0);
    baselineTimes.push_back(b / 1000.0);
  }
  double mp = median(programTimes), mb = median(baselineTimes);
  std::printf("exec to first frame, median of %d runs\n", runs);
  std::printf("  mensalo          %8.1f ms\n", mp);
  std::printf("  minimal GTK 3    %8.1f ms\n", mb);
  std::printf("  ratio            %8.2f\n", mp / mb);
  return 0;
}
