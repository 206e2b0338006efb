#pragma once

#include <exception>
#include <optional>
#include <string>

#include "mensalo/async/future.h"
#include "mensalo/wamp/json.h"
#include "src/services/file_download_exception.h"

namespace mensalo {

class AppLocalizations;
class User;

// Fetches a document that a remote procedure answers as bytes, saves it where the user chooses
// and words its failures. Stateless.
class FileDownloadService {
 public:
  static FileDownloadService& instance();

  // Calls the fully prefixed procedure on the user's session with keyword arguments only; fails
  // with noDataReceived when the first result carries no bytes, and with a plain error when the
  // user has no session. A failed call reaches the caller unchanged.
  Future<wamp::Bytes> fetchBinaryPayload(const User& user, const std::string& procedure,
                                         const Json& kwargs = Json::object());
  // The saved file's path; none when the user cancelled. Fails only with FileDownloadException.
  Future<std::optional<std::string>> saveBytes(const wamp::Bytes& bytes,
                                               const std::string& suggestedFileName,
                                               const std::string& confirmLabel);

  // The file name of a path with "/" or "\" separators.
  static std::string userVisiblePath(const std::string& path);
  // The message for a failed download; the English wording without a catalogue.
  static std::string downloadFailedMessage(const AppLocalizations* l10n,
                                           const std::exception_ptr& failure,
                                           FileDownloadDocumentType type);
  // The kind that a plug-in channel error (code, message, details) stands for.
  static FileDownloadFailureKind platformFailureKind(const std::string& code,
                                                     const std::string& message,
                                                     const Json& details);

 protected:
  FileDownloadService() = default;
};

// Asks for a save location (one type group "PDF", proposing the suggested name made safe) and
// writes the bytes there, replacing a file of that name only once the new content is complete.
// None when the user cancelled; every failure becomes a FileDownloadException.
Future<std::optional<std::string>> saveInvoiceFileImpl(const wamp::Bytes& bytes,
                                                       const std::string& suggestedFileName,
                                                       const std::string& confirmLabel);

// The folder the save dialog opens in: the one saved into last in this run while it exists, else
// the user's download folder, else the home folder.
std::string saveDialogFolder();
// Forgets the folder saved into last (tests).
void forgetSaveFolder();

// The classified form of any failure of choosing the location or writing the file.
FileDownloadException classifySaveFailure(const std::exception_ptr& failure);

// A suggested name without path separators, control characters or leading dots; it may be empty.
std::string safeSuggestedFileName(const std::string& name);
// The same, ending in ".pdf" (any case) unless it is empty: names from backend data are PDFs.
std::string safePdfFileName(const std::string& name);

// Writes the whole content to path through a temporary file beside it; fails with
// FileSystemException.
void writeFileReplacing(const std::string& path, const wamp::Bytes& bytes);

}  // namespace mensalo
