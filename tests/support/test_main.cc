#include <glib.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The case that runs now, for the message of a case stopped at its time limit.
char runningCase[512] = "";
unsigned caseTimeout = 0;

void onCaseTimeout(int) {
  const char before[] = "\n[ TIMEOUT  ] ";
  const char after[] = " ran past its time limit\n";
  (void)!write(STDERR_FILENO, before, sizeof before - 1);
  (void)!write(STDERR_FILENO, runningCase, std::strlen(runningCase));
  (void)!write(STDERR_FILENO, after, sizeof after - 1);
  signal(SIGALRM, SIG_DFL);
  raise(SIGALRM);
}

// Several cases run in one process: each keeps its own time limit (MENSALO_CASE_TIMEOUT
// seconds), as it had with a process of its own.
class CaseTimeLimit : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::snprintf(runningCase, sizeof runningCase, "%s.%s", info.test_suite_name(), info.name());
    alarm(caseTimeout);
  }
  void OnTestEnd(const ::testing::TestInfo&) override { alarm(0); }
};

// The toolkit's domains and the HTTP library's: a critical there is a library refusing how it was
// used.
constexpr const char* kToolkitDomains[] = {"Gtk",   "Gdk", "GLib-GObject", "GLib",
                                           "Pango", "Atk", "GdkPixbuf",    "libsoup"};

bool isToolkitDomain(const std::string& domain) {
  for (const char* name : kToolkitDomains) {
    if (domain == name) return true;
  }
  return false;
}

// GTK's warnings that a widget was laid out or drawn smaller than its own borders: each says that
// a container gave a child a size it cannot have.
bool isLayoutComplaint(const std::string& domain, const std::string& message) {
  if (domain != "Gtk") return false;
  for (const char* needle :
       {"Negative content width", "Negative content height",
        "Drawing a gadget with negative dimensions", "without calling gtk_widget_get_preferred"}) {
    if (message.find(needle) != std::string::npos) return true;
  }
  return false;
}

std::string fieldText(const GLogField& field) {
  const char* text = static_cast<const char*>(field.value);
  if (text == nullptr) return {};
  return field.length < 0 ? std::string(text) : std::string(text, field.length);
}

// Fails the case that made the toolkit complain, naming the complaint and the case: such a
// warning is a fault of the program (a freed widget, a layout it skipped), not noise. GTK writes
// its own warnings as structured messages, which only a writer sees, and a writer sees the plain
// ones too.
GLogWriterOutput onLogMessage(GLogLevelFlags level, const GLogField* fields, gsize count,
                              gpointer data) {
  std::string domain, message;
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = fieldText(fields[i]);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = fieldText(fields[i]);
  }
  const bool critical = (level & G_LOG_LEVEL_CRITICAL) != 0;
  const bool warning = (level & G_LOG_LEVEL_WARNING) != 0;
  if (isToolkitDomain(domain) &&
      (critical || (warning && (domain == "GLib-GObject" || isLayoutComplaint(domain, message))))) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string where = info != nullptr
                                  ? std::string(info->test_suite_name()) + "." + info->name()
                                  : std::string("outside any case");
    ADD_FAILURE() << domain << (critical ? "-CRITICAL" : "-WARNING") << " during " << where << ": "
                  << message;
    // Under a debugger, stops where the complaint was made.
    if (std::getenv("MENSALO_TRAP_TOOLKIT_COMPLAINTS") != nullptr) raise(SIGTRAP);
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleMock(&argc, argv);
  g_log_set_writer_func(onLogMessage, nullptr, nullptr);
  if (const char* limit = std::getenv("MENSALO_CASE_TIMEOUT")) caseTimeout = std::atoi(limit);
  if (caseTimeout > 0) {
    signal(SIGALRM, onCaseTimeout);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeLimit);
  }
  return RUN_ALL_TESTS();
}
