/*
 * Turns the download failure enums into text and builds the what() text of FileDownloadException
 * once, at construction, from the kind and the text of the failure behind it.
 */
#include "src/services/file_download_exception.h"

namespace mensalo {

namespace {

const char* kindName(FileDownloadFailureKind kind) {
  switch (kind) {
    case FileDownloadFailureKind::notAuthorized:
      return "notAuthorized";
    case FileDownloadFailureKind::noDataReceived:
      return "noDataReceived";
    case FileDownloadFailureKind::folderNotAllowed:
      return "folderNotAllowed";
    case FileDownloadFailureKind::storagePermissionDenied:
      return "storagePermissionDenied";
    case FileDownloadFailureKind::storageUnavailable:
      return "storageUnavailable";
    case FileDownloadFailureKind::noSpaceLeft:
      return "noSpaceLeft";
    case FileDownloadFailureKind::saveFailed:
      return "saveFailed";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new kind lacks its case.
  return "saveFailed";
}

// An exception_ptr can only be read by rethrowing it. The pointer must not be null, which textForm
// checks first.
std::string describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// A noSpaceLeft failure caused by "disk full" gives
// "FileDownloadException(FileDownloadFailureKind.noSpaceLeft, cause: disk full)".
std::string textForm(FileDownloadFailureKind kind, const std::exception_ptr& cause) {
  std::string text = "FileDownloadException(" + toString(kind);
  if (cause) text += ", cause: " + describe(cause);
  return text + ")";
}

}  // namespace

std::string toString(FileDownloadFailureKind kind) {
  return std::string("FileDownloadFailureKind.") + kindName(kind);
}

std::string toString(FileDownloadDocumentType type) {
  return std::string("FileDownloadDocumentType.") +
         (type == FileDownloadDocumentType::invoice ? "invoice" : "mealPlan");
}

// The base class is initialised before the members, so textForm still reads the cause before it is
// moved away.
FileDownloadException::FileDownloadException(FileDownloadFailureKind kind, std::exception_ptr cause,
                                             std::optional<std::string> stackTrace)
    : std::runtime_error(textForm(kind, cause)),
      kind(kind),
      cause(std::move(cause)),
      stackTrace(std::move(stackTrace)) {}

}  // namespace mensalo
