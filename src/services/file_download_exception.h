#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace mensalo {

enum class FileDownloadFailureKind {
  notAuthorized,
  noDataReceived,
  folderNotAllowed,
  storagePermissionDenied,
  storageUnavailable,
  noSpaceLeft,
  saveFailed,
};

enum class FileDownloadDocumentType { invoice, mealPlan };

// "FileDownloadFailureKind.noSpaceLeft".
std::string toString(FileDownloadFailureKind kind);
// "FileDownloadDocumentType.invoice".
std::string toString(FileDownloadDocumentType type);

// A failed document download or save, with the failure behind it when there is one.
class FileDownloadException : public std::runtime_error {
 public:
  explicit FileDownloadException(FileDownloadFailureKind kind, std::exception_ptr cause = nullptr,
                                 std::optional<std::string> stackTrace = std::nullopt);

  FileDownloadFailureKind kind;
  std::exception_ptr cause;
  std::optional<std::string> stackTrace;

  // "FileDownloadException(FileDownloadFailureKind.x)" or "..., cause: <cause>)".
  std::string toString() const { return what(); }
};

// An operation the platform does not offer here (for example a save location it cannot write).
class UnsupportedOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A failed file-system operation with the operating system's error code (errno) and text.
class FileSystemException : public std::runtime_error {
 public:
  FileSystemException(std::string message, std::string path, int osErrorCode, std::string osMessage)
      : std::runtime_error(message + ", path = '" + path + "' (OS Error: " + osMessage +
                           ", errno = " + std::to_string(osErrorCode) + ")"),
        message(std::move(message)),
        path(std::move(path)),
        osErrorCode(osErrorCode),
        osMessage(std::move(osMessage)) {}

  std::string message;
  std::string path;
  int osErrorCode;
  std::string osMessage;
};

}  // namespace mensalo
