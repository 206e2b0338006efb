/*
 * Sends calls to the file saver's channel handler through a test messenger, then checks the answer
 * and what the call left on disk. Going through the channel means the reading of the arguments,
 * the write and the shape of the answer are tested together. SetUp installs the handler before
 * each test body, and the failure cases inherit this through a parameterised subclass. Paths lie
 * in the fixture's scratch folder, apart from the device used to provoke a failing write.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/file_saver/file_saver.h"
#include "test_messenger.h"

namespace mensalo::plugins {
namespace {

using plugin_test::ScratchFolder;
using plugin_test::TestRegistrar;
namespace fs = std::filesystem;
using embedding::Json;

// Stream buffer iterators skip no whitespace, so newlines and zero bytes arrive unchanged. A file
// that cannot be opened reads as an empty vector, just like an empty file.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registrar.messenger()->setMethodHandler(embedding::channels::kFileSaver, &handleFileSaverCall);
  }
  embedding::MethodResponse save(const Json& arguments) {
    return plugin_test::callAndWait(*registrar.messenger(), embedding::channels::kFileSaver,
                                    "saveFile", arguments);
  }
  static Json bytes(std::vector<std::uint8_t> data) { return Json::binary(std::move(data)); }

  TestRegistrar registrar;
  ScratchFolder folder;
};

TEST_F(FileSaverTest, WritesTheBytesExactlyToANewFile) {
  // The zero bytes, one of them last, would be cut off if the data were handled as a C string; 255
  // can never occur in valid UTF-8.
  const std::vector<std::uint8_t> data{'%', 'P', 'D', 'F', 0, 255, '\n', 0};
  const auto path = folder.file("invoice.pdf");
  auto response = save({{"path", path}, {"bytes", bytes(data)}});
  ASSERT_EQ(response.kind, embedding::MethodResponse::Kind::success) << response.message;
  EXPECT_TRUE(response.result.is_null());
  EXPECT_EQ(readFile(path), data);
  // The mask can only be read by setting it, so it goes to 0 and is put back at once. With a mask
  // of 022 the expected mode is 0666 & ~022 = 0644.
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0666 & ~mask));
  // Only the file itself is left in the folder: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(FileSaverTest, ReplacesAnExistingFileAndKeepsItsMode) {
  const auto path = folder.file("plan.pdf");
  // The unnamed stream closes at the end of the statement, so the old text is on disk before the
  // save. It is longer than the three new bytes, so a file that was not truncated would show its
  // old tail.
  std::ofstream(path) << "an older and much longer content than the new one";
  fs::permissions(path, static_cast<fs::perms>(0600));
  auto response = save({{"path", path}, {"bytes", bytes({'n', 'e', 'w'})}});
  ASSERT_EQ(response.kind, embedding::MethodResponse::Kind::success) << response.message;
  EXPECT_EQ(readFile(path), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0600));
}

TEST_F(FileSaverTest, WritesThroughALinkAndKeepsTheLink) {
  const auto target = folder.file("real.pdf");
  const auto link = folder.file("link.pdf");
  std::ofstream(target) << "old";
  fs::create_symlink(target, link);
  auto response = save({{"path", link}, {"bytes", bytes({'x'})}});
  ASSERT_EQ(response.kind, embedding::MethodResponse::Kind::success) << response.message;
  // is_symlink looks at the link itself. Renaming a new file over the link would fail here and
  // leave "old" in the target.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readFile(target), (std::vector<std::uint8_t>{'x'}));
}

TEST_F(FileSaverTest, AnEmptyByteStringGivesAnEmptyFile) {
  const auto path = folder.file("empty.pdf");
  auto response = save({{"path", path}, {"bytes", bytes({})}});
  ASSERT_EQ(response.kind, embedding::MethodResponse::Kind::success) << response.message;
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

// path is a function because the cases are built before a fixture and its folder exist. It may
// also prepare the disk, as FolderIsAFile does.
struct FailureCase {
  const char* name;
  std::function<std::string(const ScratchFolder&)> path;
  const char* code;
  int errorNumber;
  const char* message;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class FileSaverFailureTest : public FileSaverTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileSaverFailureTest, AnswersTheErrnoAsChannelError) {
  const FailureCase& c = GetParam();
  const std::string path = c.path(folder);
  auto response = save({{"path", path}, {"bytes", bytes({1, 2, 3})}});
  ASSERT_EQ(response.kind, embedding::MethodResponse::Kind::error);
  EXPECT_EQ(response.code, c.code);
  EXPECT_EQ(response.message, c.message);
  // The details must repeat the path as it was sent, not the name of a temporary file.
  EXPECT_EQ(response.details, (Json{{"errno", c.errorNumber}, {"path", path}}));
}

// Opening /dev/full succeeds and only writing to it fails, so DeviceIsFull reaches the write step.
// The last lambda names the tests, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSaverFailureTest,
    ::testing::Values(FailureCase{"MissingFolder",
                                  [](const ScratchFolder& f) { return f.file("none/a.pdf"); },
                                  "ENOENT", ENOENT, "No such file or directory"},
                      FailureCase{"FolderIsAFile",
                                  [](const ScratchFolder& f) {
                                    // A plain file stands where a folder is needed, which gives
                                    // ENOTDIR instead of ENOENT.
                                    std::ofstream(f.file("plain")) << "x";
                                    return f.file("plain/a.pdf");
                                  },
                                  "ENOTDIR", ENOTDIR, "Not a directory"},
                      FailureCase{"PathIsAFolder", [](const ScratchFolder& f) { return f.path(); },
                                  "EISDIR", EISDIR, "Is a directory"},
                      FailureCase{"DeviceIsFull",
                                  [](const ScratchFolder&) { return std::string("/dev/full"); },
                                  "ENOSPC", ENOSPC, "No space left on device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSaverTest, AFailedWriteLeavesNoTemporaryFileBehind) {
  const auto path = folder.file("sub");
  fs::create_directory(path);
  save({{"path", path}, {"bytes", bytes({1})}});
  // The one entry is "sub" itself, since the iterator does not descend into folders.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

TEST_F(FileSaverTest, MalformedArgumentsAreRefused) {
  const auto path = folder.file("a.pdf");
  for (const Json& arguments :
       {Json(nullptr), Json::array(), Json{{"bytes", bytes({1})}}, Json{{"path", path}},
        Json{{"path", ""}, {"bytes", bytes({1})}}, Json{{"path", 7}, {"bytes", bytes({1})}},
        Json{{"path", path}, {"bytes", "text"}}}) {
    auto response = save(arguments);
    EXPECT_EQ(response.kind, embedding::MethodResponse::Kind::error) << arguments.dump();
    EXPECT_EQ(response.code, "invalid_arguments") << arguments.dump();
  }
  // Two of the cases name this usable path, with the bytes missing or given as text; neither may
  // create the file.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(FileSaverTest, OtherMethodsAreNotImplemented) {
  auto response = plugin_test::callAndWait(*registrar.messenger(), embedding::channels::kFileSaver,
                                           "deleteFile", Json::object());
  EXPECT_EQ(response.kind, embedding::MethodResponse::Kind::notImplemented);
}

}  // namespace
}  // namespace mensalo::plugins
