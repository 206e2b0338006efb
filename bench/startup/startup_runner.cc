// Measures how long the program takes from exec to its first drawn frame, side by side with the
// minimal GTK window and the toolkit's floor (a gtkmm application showing a label and a button),
// under the current DISPLAY; prints the medians, their ratios and the phases
// the program reports on its way to the first frame (median time since exec and since the phase
// before).
//   startup_runner [--runs N] [--program PATH] [--baseline PATH] [--floor PATH]
#include <gio/gio.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Run {
  // Microseconds from spawning the program to its "first frame" line; negative when it ended or
  // failed before drawing.
  double firstFrame = -1;
  // The phases it reported before, in order: name and microseconds since the spawn.
  std::vector<std::pair<std::string, double>> phases;
};

Run measureOnce(const std::string& program) {
  g_autoptr(GSubprocessLauncher) launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_setenv(launcher, "MENSALO_REPORT_FIRST_FRAME", "1", TRUE);
  g_autoptr(GError) error = nullptr;
  gint64 start = g_get_monotonic_time();
  g_autoptr(GSubprocess) process =
      g_subprocess_launcher_spawn(launcher, &error, program.c_str(), nullptr);
  Run run;
  if (process == nullptr) {
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), error->message);
    return run;
  }
  g_autoptr(GDataInputStream) lines =
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(process));
  while (true) {
    g_autofree char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    if (line == nullptr) break;
    if (std::strstr(line, "first frame") != nullptr) {
      run.firstFrame = static_cast<double>(g_get_monotonic_time() - start);
      break;
    }
    // "mensalo: phase <name> <monotonic microseconds>", the same clock as ours.
    const char* phase = std::strstr(line, ": phase ");
    const char* last = std::strrchr(line, ' ');
    if (phase != nullptr && last != nullptr && last > phase + 8) {
      std::string name(phase + 8, last);
      double at = std::strtod(last + 1, nullptr);
      run.phases.emplace_back(name, at - static_cast<double>(start));
    }
  }
  g_subprocess_send_signal(process, SIGTERM);
  g_subprocess_wait(process, nullptr, nullptr);
  return run;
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
  std::string floor = STARTUP_FLOOR_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--program") {
      program = argv[i + 1];
    } else if (option == "--baseline") {
      baseline = argv[i + 1];
    } else if (option == "--floor") {
      floor = argv[i + 1];
    }
  }
  if (std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "needs a display: run it under xvfb-run\n");
    return 2;
  }
  struct Measured {
    Measured(const char* t, std::string p) : title(t), path(std::move(p)) {}
    const char* title;
    std::string path;
    std::vector<double> times;
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> at, step;
    void add(Run run) {
      times.push_back(run.firstFrame / 1000.0);
      run.phases.emplace_back("first frame", run.firstFrame);
      double previous = 0;
      for (const auto& [name, time] : run.phases) {
        if (at.find(name) == at.end()) order.push_back(name);
        at[name].push_back(time / 1000.0);
        step[name].push_back((time - previous) / 1000.0);
        previous = time;
      }
    }
  };
  Measured all[] = {{"mensalo", program}, {"minimal GTK 3", baseline}, {"toolkit floor", floor}};
  // One warm-up start of each fills the file caches, so that the first measured run is not an
  // outlier; then they alternate so that drifts of the machine hit them alike.
  for (Measured& m : all)
    measureOnce(m.path);
  for (int i = 0; i < runs; ++i) {
    for (Measured& m : all) {
      Run run = measureOnce(m.path);
      if (run.firstFrame < 0) {
        std::fprintf(stderr, "run %d: %s ended before drawing\n", i + 1, m.path.c_str());
        return 1;
      }
      m.add(std::move(run));
    }
  }
  const double mp = median(all[0].times), mb = median(all[1].times), mf = median(all[2].times);
  std::printf("exec to first frame, median of %d runs\n", runs);
  std::printf("  mensalo          %8.1f ms\n", mp);
  std::printf("  minimal GTK 3    %8.1f ms\n", mb);
  std::printf("  toolkit floor    %8.1f ms  (gtkmm application: one label, one button)\n", mf);
  std::printf("  ratio            %8.2f  (mensalo / minimal GTK 3)\n", mp / mb);
  std::printf("  floor ratio      %8.2f  (toolkit floor / minimal GTK 3)\n", mf / mb);
  std::printf("  over the floor   %8.2f  (mensalo / toolkit floor)\n", mp / mf);
  for (const Measured& m : all) {
    if (m.order.size() <= 1) continue;
    std::printf("%s: phases (median ms since exec, since the phase before)\n", m.title);
    for (const std::string& name : m.order) {
      std::printf("  %-30s %8.1f %8.1f\n", name.c_str(), median(m.at.at(name)),
                  median(m.step.at(name)));
    }
  }
  return 0;
}
