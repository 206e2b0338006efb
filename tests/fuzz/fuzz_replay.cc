// Replays a fuzz target's corpus: every file of the folder, in name order, goes once through the
// target, as the fuzzer would feed it. A crash or a sanitizer's report ends the program, so an
// input that once broke a parser fails the suite for as long as it is kept in the corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#define MENSALO_FUZZ_TARGET(name) \
  extern "C" int mensalo_fuzz_##name(const std::uint8_t* data, std::size_t size);
#include "fuzz_targets.inc"
#undef MENSALO_FUZZ_TARGET

namespace {

struct Target {
  std::string_view name;
  int (*run)(const std::uint8_t*, std::size_t);
};

constexpr Target kTargets[] = {
#define MENSALO_FUZZ_TARGET(name) {#name, &mensalo_fuzz_##name},
#include "fuzz_targets.inc"
#undef MENSALO_FUZZ_TARGET
};

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <target> <corpus folder>\n", argv[0]);
    return 2;
  }
  auto target = std::find_if(std::begin(kTargets), std::end(kTargets),
                             [&](const Target& t) { return t.name == argv[1]; });
  if (target == std::end(kTargets)) {
    std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
    return 2;
  }
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(argv[2], error)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  // An empty or missing corpus would pass without testing anything.
  if (error || files.empty()) {
    std::fprintf(stderr, "no corpus files in %s\n", argv[2]);
    return 2;
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // Printed first, so that a crash names the input that caused it.
    std::printf("%s (%zu bytes)\n", file.filename().c_str(), bytes.size());
    std::fflush(stdout);
    target->run(bytes.data(), bytes.size());
  }
  std::printf("%zu inputs replayed through %s\n", files.size(), argv[1]);
  return 0;
}
