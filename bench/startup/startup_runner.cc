// Measures how long the program takes from exec to its first drawn frame, side by side with the
// minimal GTK window and the toolkit's floor (a gtkmm application showing a label and a button),
// under the current DISPLAY; prints the medians, their ratios and the phases the program reports
// on its way to the first frame (median time since exec and since the phase before). Beside the
// wall clock, which a busy machine stretches, it prints the CPU time each took until its first
// frame (its main thread's and the whole process's) and how long its main thread waited for a
// core, and after the timed runs the resident memory of each once its start has settled.
//   startup_runner [--runs N] [--memory-runs N] [--settle-ms N] [--program PATH]
//                  [--baseline PATH] [--floor PATH]
#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Run {
  // Microseconds from spawning the program to its "first frame" line; negative when it ended or
  // failed before drawing.
  double firstFrame = -1;
  // The phases it reported before, in order: name and microseconds since the spawn.
  std::vector<std::pair<std::string, double>> phases;
  // Milliseconds of CPU until the first frame: the main thread's, and the whole process's (its
  // workers too); and how long the main thread waited for a core.
  double mainCpu = 0, processCpu = 0, mainWait = 0;
};

// A started program whose standard output is read line by line.
class Started {
 public:
  explicit Started(const std::string& program) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    start_ = g_get_monotonic_time();
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    lines_ = fdopen(out[0], "r");
  }
  ~Started() {
    stop();
    if (lines_ != nullptr) fclose(lines_);
  }
  bool started() const { return pid_ > 0 && lines_ != nullptr; }
  pid_t pid() const { return pid_; }
  gint64 start() const { return start_; }
  // The next line without its end, or false at the end of the output.
  bool readLine(std::string& line) {
    char buffer[512];
    if (fgets(buffer, sizeof buffer, lines_) == nullptr) return false;
    line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
    return true;
  }
  // Ends the program; the CPU time it used in all, in milliseconds.
  double stop() {
    if (pid_ <= 0) return 0;
    kill(pid_, SIGTERM);
    kill(pid_, SIGCONT);
    int status = 0;
    struct rusage usage {};
    wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }

 private:
  pid_t pid_ = -1;
  FILE* lines_ = nullptr;
  gint64 start_ = 0;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Run measureOnce(const std::string& program) {
  Run run;
  Started p(program);
  if (!p.started()) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return run;
  }
  std::string line;
  while (p.readLine(line)) {
    if (line.find("first frame") != std::string::npos) {
      run.firstFrame = static_cast<double>(g_get_monotonic_time() - p.start());
      // Held where it stands, so that what it does after the frame counts for nothing.
      kill(p.pid(), SIGSTOP);
      long long onCpu = 0, waited = 0;
      std::istringstream(readFile("/proc/" + std::to_string(p.pid()) + "/schedstat")) >> onCpu >>
          waited;
      run.mainCpu = onCpu / 1e6;
      run.mainWait = waited / 1e6;
      break;
    }
    // "mensalo: phase <name> <monotonic microseconds>", the same clock as ours.
    const std::size_t phase = line.find(": phase ");
    const std::size_t last = line.rfind(' ');
    if (phase != std::string::npos && last != std::string::npos && last > phase + 8) {
      std::string name = line.substr(phase + 8, last - phase - 8);
      double at = std::strtod(line.c_str() + last + 1, nullptr);
      run.phases.emplace_back(name, at - static_cast<double>(p.start()));
    }
  }
  run.processCpu = p.stop();
  return run;
}

// Resident memory in kB: the whole, and its anonymous, file and shared parts.
struct Resident {
  double total = 0, anon = 0, file = 0, shmem = 0;
};

// Starts the program, lets it settle for settleMs after its first frame (work the first frame
// deferred runs, pictures scaled for it let go of their full-size pixels) and reads its memory.
Resident residentOnce(const std::string& program, int settleMs) {
  Resident r;
  Started p(program);
  std::string line;
  while (p.started() && p.readLine(line)) {
    if (line.find("first frame") == std::string::npos) continue;
    g_usleep(static_cast<gulong>(settleMs) * 1000);
    std::istringstream status(readFile("/proc/" + std::to_string(p.pid()) + "/status"));
    std::string key;
    double kb = 0;
    while (status >> key) {
      if (key == "VmRSS:" && status >> kb) r.total = kb;
      if (key == "RssAnon:" && status >> kb) r.anon = kb;
      if (key == "RssFile:" && status >> kb) r.file = kb;
      if (key == "RssShmem:" && status >> kb) r.shmem = kb;
    }
    break;
  }
  return r;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Measured {
  Measured(const char* t, std::string p) : title(t), path(std::move(p)) {}
  const char* title;
  std::string path;
  std::vector<double> times, mainCpu, processCpu, mainWait;
  std::vector<std::string> order;
  std::map<std::string, std::vector<double>> at, step;
  std::vector<Resident> resident;
  void add(Run run) {
    times.push_back(run.firstFrame / 1000.0);
    mainCpu.push_back(run.mainCpu);
    processCpu.push_back(run.processCpu);
    mainWait.push_back(run.mainWait);
    run.phases.emplace_back("first frame", run.firstFrame);
    double previous = 0;
    for (const auto& [name, time] : run.phases) {
      if (at.find(name) == at.end()) order.push_back(name);
      at[name].push_back(time / 1000.0);
      step[name].push_back((time - previous) / 1000.0);
      previous = time;
    }
  }
  double residentMedian(double Resident::*part) const {
    std::vector<double> values;
    for (const Resident& r : resident)
      values.push_back(r.*part / 1024.0);
    return median(values);
  }
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  int memoryRuns = 3;
  int settleMs = 3000;
  std::string program = STARTUP_PROGRAM_PATH;
  std::string baseline = STARTUP_BASELINE_PATH;
  std::string floor = STARTUP_FLOOR_PATH;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--memory-runs") {
      memoryRuns = std::max(0, std::atoi(argv[i + 1]));
    } else if (option == "--settle-ms") {
      settleMs = std::max(0, std::atoi(argv[i + 1]));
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
  setenv("MENSALO_REPORT_FIRST_FRAME", "1", 1);
  Measured all[] = {{"mensalo", program}, {"minimal GTK 3", baseline}, {"toolkit floor", floor}};
  // One warm-up start of each fills the file caches (and leaves the display's choice of visuals
  // behind, as any earlier GTK program on a desktop does), so that the first measured run is not
  // an outlier; then they alternate so that drifts of the machine hit them alike.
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
  std::printf("exec to first frame, median of %d runs (target: mensalo / toolkit floor <= 1.3)\n",
              runs);
  std::printf("  mensalo          %8.1f ms\n", mp);
  std::printf("  minimal GTK 3    %8.1f ms\n", mb);
  std::printf("  toolkit floor    %8.1f ms  (gtkmm application: one label, one button)\n", mf);
  std::printf("  ratio            %8.2f  (mensalo / minimal GTK 3)\n", mp / mb);
  std::printf("  floor ratio      %8.2f  (toolkit floor / minimal GTK 3)\n", mf / mb);
  std::printf("  over the floor   %8.2f  (mensalo / toolkit floor)\n", mp / mf);
  std::printf(
      "CPU until the first frame, median ms (main thread, whole process; main thread's "
      "wait for a core)\n");
  for (const Measured& m : all) {
    std::printf("  %-15s %8.1f %8.1f %8.1f\n", m.title, median(m.mainCpu), median(m.processCpu),
                median(m.mainWait));
  }
  std::printf("  over the floor  %8.2f %8.2f  (mensalo / toolkit floor)\n",
              median(all[0].mainCpu) / median(all[2].mainCpu),
              median(all[0].processCpu) / median(all[2].processCpu));
  for (const Measured& m : all) {
    if (m.order.size() <= 1) continue;
    std::printf("%s: phases (median ms since exec, since the phase before)\n", m.title);
    for (const std::string& name : m.order) {
      std::printf("  %-30s %8.1f %8.1f\n", name.c_str(), median(m.at.at(name)),
                  median(m.step.at(name)));
    }
  }
  if (memoryRuns == 0) return 0;
  for (int i = 0; i < memoryRuns; ++i) {
    for (Measured& m : all)
      m.resident.push_back(residentOnce(m.path, settleMs));
  }
  std::printf(
      "resident memory %d ms after the first frame, median of %d starts, MB (whole: "
      "anonymous, files, shared)\n",
      settleMs, memoryRuns);
  for (const Measured& m : all) {
    std::printf("  %-15s %7.1f: %6.1f %6.1f %6.1f\n", m.title, m.residentMedian(&Resident::total),
                m.residentMedian(&Resident::anon), m.residentMedian(&Resident::file),
                m.residentMedian(&Resident::shmem));
  }
  const double floorMb = all[2].residentMedian(&Resident::total);
  // The login screen's picture is its background, drawn at the 1280 x 720 window's size.
  const double picturesMb = 1280.0 * 720 * 4 / (1024 * 1024);
  std::printf("  target          %7.1f  (1.5 x toolkit floor + %.1f of pictures shown)\n",
              1.5 * floorMb + picturesMb, picturesMb);
  return 0;
}
