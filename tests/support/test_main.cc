#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  ::testing::InitGoogleMock(&argc, argv);
  if (const char* limit = std::getenv("MENSALO_CASE_TIMEOUT")) caseTimeout = std::atoi(limit);
  if (caseTimeout > 0) {
    signal(SIGALRM, onCaseTimeout);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseTimeLimit);
  }
  return RUN_ALL_TESTS();
}
