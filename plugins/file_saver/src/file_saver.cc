/*
 * Saves the bytes of a "saveFile" call on disk and answers null, or the errno of the step that
 * failed. The call handler checks the arguments and passes them to writeFileReplacing, which
 * resolves a link, has devices and pipes written in place, and otherwise fills a temporary file
 * that is renamed over the target. Failures travel as WriteFailure values built from errno, so
 * errno has to be read before another system call can overwrite it.
 */
#include "mensalo/file_saver/file_saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "mensalo/plugins/arguments.h"

namespace mensalo::plugins {
namespace {

// Both lookups return null for a number glibc does not know: 9999 becomes "errno_9999" with
// "Unknown error".
WriteFailure failureOf(int errorNumber) {
  const char* name = strerrorname_np(errorNumber);
  const char* description = strerrordesc_np(errorNumber);
  // English descriptions on purpose: callers classify failures by their words.
  return WriteFailure{errorNumber, name != nullptr ? name : "errno_" + std::to_string(errorNumber),
                      description != nullptr ? description : "Unknown error"};
}

// Only a link is resolved, because rename would replace the link itself and not the file behind
// it. When realpath fails, the path stays as given.
std::string resolvedTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) return resolved;
  }
  return path;
}

// The umask can only be read by setting it, so the second call puts it back. A mask of 022 gives
// 0666 & ~022 = 0644.
mode_t modeForNewFile() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
// repeated. On false, errno is still that of the failed write.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A device or pipe cannot be replaced by a file: it gets the bytes written into it.
std::optional<WriteFailure> writeInPlace(const std::string& target,
                                         const std::vector<std::uint8_t>& bytes) {
  int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return failureOf(errno);
  const bool written = writeAll(fd, bytes);
  // Saved because close may change errno. A failed close counts only when the write succeeded;
  // otherwise the write's error is the one reported.
  const int writeError = errno;
  if (close(fd) != 0 && written) return failureOf(errno);
  if (!written) return failureOf(writeError);
  return std::nullopt;
}

}  // namespace

std::optional<WriteFailure> writeFileReplacing(const std::string& path,
                                               const std::vector<std::uint8_t>& bytes) {
  const std::string target = resolvedTarget(path);
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return failureOf(EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) return writeInPlace(target, bytes);
  // "/a/b.txt" splits into "/a/" and "b.txt"; a bare "b.txt" gets the folder ".". A path ending in
  // a slash has no name and is refused as a directory.
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.empty()) return failureOf(EISDIR);

  // Beside the target, because rename works only within one file system.
  std::string temporary = folder + (slash == std::string::npos ? "/." : ".") + name + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return failureOf(errno);

  // The error number is a parameter, so errno is read before close and unlink run.
  auto fail = [&](int errorNumber) {
    if (fd >= 0) close(fd);
    unlink(temporary.c_str());
    return failureOf(errorNumber);
  };
  const mode_t mode = exists ? (existing.st_mode & 07777) : modeForNewFile();
  // mkostemp creates the file for its owner alone, so the old file's mode, or the usual one for a
  // new file, is set here.
  if (fchmod(fd, mode) != 0) return fail(errno);
  if (!writeAll(fd, bytes)) return fail(errno);
  // The bytes must be on disk before the rename, or a crash could leave the name on an incomplete
  // file.
  if (fsync(fd) != 0) return fail(errno);
  const int closed = close(fd);
  // Keeps fail from closing the descriptor a second time.
  fd = -1;
  if (closed != 0) return fail(errno);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
  return std::nullopt;
}

void handleFileSaverCall(const std::string& method, const Json& arguments,
                         std::shared_ptr<MethodResult> result) {
  answerGuarded(result, [&] {
    if (method != "saveFile") {
      result->notImplemented();
      return;
    }
    const std::string path = requireString(arguments, "path");
    if (path.empty()) throw ArgumentError("'path' is empty");
    const auto& bytes = requireBytes(arguments, "bytes");
    if (auto failure = writeFileReplacing(path, bytes)) {
      result->error(failure->errorName, failure->description,
                    Json{{"errno", failure->errorNumber}, {"path", path}});
      return;
    }
    result->success(nullptr);
  });
}

}  // namespace mensalo::plugins
