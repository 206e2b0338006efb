/*
 * Fetches document bytes over the user's session, writes them to a file picked in a save dialog
 * and turns failures into a message for the user. Saving runs from saveBytes through
 * saveInvoiceFileImpl, which asks for the path, writes through a temporary file and classifies
 * whatever was thrown into one FileDownloadFailureKind. downloadFailedMessage later maps that kind
 * to a sentence, from the catalogue or in English. The one state kept between saves is the folder
 * last written to, which decides where the next dialog opens.
 */
#include "src/services/file_download_service.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "mensalo/embedding/channel_names.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/session.h"
#include "src/channels/platform_channel.h"
#include "src/extensions/text.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/services/error_text.h"

namespace mensalo {

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 letters pass through untouched.
// The needles given to containsAny must be lower case to match its result.
std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool containsAny(const std::string& text, std::initializer_list<const char*> needles) {
  for (const char* n : needles)
    if (text.find(n) != std::string::npos) return true;
  return false;
}

std::string kindReason(const AppLocalizations* l10n, FileDownloadFailureKind kind) {
  using K = FileDownloadFailureKind;
  switch (kind) {
    case K::notAuthorized:
      return l10n ? l10n->file_download_error_reason_not_authorized()
                  : "The download is not authorized. Please sign in again and try again.";
    case K::noDataReceived:
      return l10n ? l10n->file_download_error_reason_no_data_received()
                  : "No PDF data was received. Please check your internet connection and try "
                    "again.";
    case K::folderNotAllowed:
      return l10n ? l10n->file_download_error_reason_folder_not_allowed()
                  : "The selected folder cannot be used on this device. Please choose another "
                    "folder, for example Downloads, and try again.";
    case K::storagePermissionDenied:
      return l10n ? l10n->file_download_error_reason_storage_permission_denied()
                  : "Storage access was not allowed. Please allow storage access or choose "
                    "another folder and try again.";
    case K::storageUnavailable:
      return l10n ? l10n->file_download_error_reason_storage_unavailable()
                  : "The selected storage location is not available. Please choose a folder on "
                    "this device and try again.";
    case K::noSpaceLeft:
      return l10n ? l10n->file_download_error_reason_no_space_left()
                  : "There is not enough free storage. Please free up space or choose another "
                    "folder and try again.";
    // Leaves the switch for the general wording below, which also serves a value outside the
    // enumerators.
    case K::saveFailed:
      break;
  }
  return l10n ? l10n->file_download_error_reason_save_failed()
              : "The file could not be saved on this device. Please choose another folder and "
                "make sure there is enough free storage.";
}

// Without a reason the message is the plain sentence; with one, the reason follows it. The
// catalogue has separate entries for the two forms and for each document type, so translations
// need not be glued together.
std::string failedMessage(const AppLocalizations* l10n, FileDownloadDocumentType type,
                          const std::optional<std::string>& reason) {
  bool invoice = type == FileDownloadDocumentType::invoice;
  if (reason) {
    if (l10n)
      return invoice ? l10n->service_invoice_error_message_download_failed_with_reason(*reason)
                     : l10n->service_meal_plan_error_message_download_failed_with_reason(*reason);
    return (invoice ? "The invoice could not be downloaded. "
                    : "The meal plan could not be downloaded. ") +
           *reason;
  }
  if (l10n)
    return invoice ? l10n->service_invoice_error_message_download_failed()
                   : l10n->service_meal_plan_error_message_download_failed();
  return invoice ? "The invoice could not be downloaded."
                 : "The meal plan could not be downloaded.";
}

// The error number and the texts are both consulted, since either alone can be enough. The first
// match wins: permission, then a missing location, then a full disk. ENOTDIR has no number test
// and is recognised by "not a directory" in the system's text.
FileDownloadFailureKind fileSystemFailureKind(const FileSystemException& e) {
  std::string message = lowerAscii(e.message);
  std::string osMessage = lowerAscii(e.osMessage);
  if (e.osErrorCode == EACCES || containsAny(message, {"permission", "access is denied"}) ||
      containsAny(osMessage, {"permission", "access is denied"}))
    return FileDownloadFailureKind::storagePermissionDenied;
  std::string joined = message + " " + osMessage;
  if (e.osErrorCode == ENOENT || containsAny(joined, {"no such file", "not a directory"}))
    return FileDownloadFailureKind::storageUnavailable;
  if (e.osErrorCode == ENOSPC || containsAny(joined, {"no space", "enospc"}))
    return FileDownloadFailureKind::noSpaceLeft;
  return FileDownloadFailureKind::saveFailed;
}

// Empty until the first successful save, and kept only while the program runs.
std::string& lastSaveFolder() {
  static std::string folder;
  return folder;
}

// Accepts null because GLib returns null when no download folder is configured.
bool isFolder(const char* path) {
  return path != nullptr && *path != '\0' && g_file_test(path, G_FILE_TEST_IS_DIR);
}

// Takes the code as a value because clean-up calls made before the throw can overwrite errno.
[[noreturn]] void throwErrno(const std::string& message, const std::string& path, int code) {
  throw FileSystemException(message, path, code, std::strerror(code));
}

}  // namespace

// Never deleted, so references to it stay valid while other static objects are destroyed at exit.
FileDownloadService& FileDownloadService::instance() {
  static FileDownloadService* service = new FileDownloadService();
  return *service;
}

Future<wamp::Bytes> FileDownloadService::fetchBinaryPayload(const User& user,
                                                            const std::string& procedure,
                                                            const Json& kwargs) {
  // Keep the session alive across the wait even if the profile drops it meanwhile.
  std::shared_ptr<wamp::Session> session = user.session;
  if (!session) throw std::runtime_error("Download failed: no session");
  wamp::CallResult result = co_await session->call(procedure, nullptr, kwargs);
  // An empty payload counts as no data, so a caller never receives a document of zero bytes.
  if (result.payload && !result.payload->empty()) co_return *result.payload;
  throw FileDownloadException(FileDownloadFailureKind::noDataReceived);
}

Future<std::optional<std::string>> FileDownloadService::saveBytes(
    const wamp::Bytes& bytes, const std::string& suggestedFileName,
    const std::string& confirmLabel) {
  // saveInvoiceFileImpl already classifies what fails inside its own try block. The general
  // handler here covers the rest, such as running out of memory while the bytes are copied.
  try {
    co_return co_await saveInvoiceFileImpl(bytes, suggestedFileName, confirmLabel);
  } catch (const FileDownloadException&) {
    throw;
  } catch (...) {
    throw FileDownloadException(FileDownloadFailureKind::saveFailed, std::current_exception());
  }
}

// Backslashes are unified first so that one search finds the last separator: "a\b/c.pdf" gives
// "c.pdf". A path ending in a separator gives an empty string, which callers have to handle.
std::string FileDownloadService::userVisiblePath(const std::string& path) {
  std::string normalised = path;
  for (char& c : normalised)
    if (c == '\\') c = '/';
  auto slash = normalised.rfind('/');
  return slash == std::string::npos ? normalised : normalised.substr(slash + 1);
}

FileDownloadFailureKind FileDownloadService::platformFailureKind(const std::string& code,
                                                                 const std::string& message,
                                                                 const Json& details) {
  // Details that are not a string are searched in their serialised JSON form, so a word nested in
  // an object is found too.
  std::string detailText =
      details.is_null() ? "" : (details.is_string() ? details.get<std::string>() : details.dump());
  std::string text = lowerAscii(code) + " " + lowerAscii(message) + " " + lowerAscii(detailText);
  // This test has to come before the next one: "securityexception" contains the letters "uri", so
  // in the other order a denied permission would be reported as an unsuitable folder.
  if (containsAny(text, {"permission", "securityexception", "access denied"}))
    return FileDownloadFailureKind::storagePermissionDenied;
  if (containsAny(text, {"unsupported", "illegalargument", "document", "uri"}))
    return FileDownloadFailureKind::folderNotAllowed;
  if (containsAny(text, {"no space", "enospc"})) return FileDownloadFailureKind::noSpaceLeft;
  return FileDownloadFailureKind::saveFailed;
}

std::string FileDownloadService::downloadFailedMessage(const AppLocalizations* l10n,
                                                       const std::exception_ptr& failure,
                                                       FileDownloadDocumentType type) {
  // Wording supplied by ErrorText takes precedence; the failure is rethrown and judged by its type
  // only when there is none. The null check matters because rethrowing a null exception_ptr is
  // undefined. Other exception types leave the reason absent.
  std::optional<std::string> reason = ErrorText::userMessage(failure);
  try {
    if (failure && !reason) std::rethrow_exception(failure);
  } catch (const FileDownloadException& e) {
    reason = kindReason(l10n, e.kind);
  } catch (const PlatformException& e) {
    reason = kindReason(l10n, platformFailureKind(e.code, e.message, e.details));
  } catch (...) {
  }
  // A reason that is empty after trimming is treated as none, otherwise the message would end in a
  // trailing blank with nothing after it.
  if (reason) {
    std::string text = trimmed(*reason);
    reason = text.empty() ? std::nullopt : std::optional<std::string>(text);
  }
  return failedMessage(l10n, type, reason);
}

// An exception that is already classified is returned as it is, so its kind and cause are not
// wrapped a second time. The others keep the original failure as their cause.
FileDownloadException classifySaveFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FileDownloadException& e) {
    return e;
  } catch (const PlatformException& e) {
    return FileDownloadException(
        FileDownloadService::platformFailureKind(e.code, e.message, e.details), failure);
  } catch (const FileSystemException& e) {
    return FileDownloadException(fileSystemFailureKind(e), failure);
  } catch (const UnsupportedOperationError&) {
    return FileDownloadException(FileDownloadFailureKind::folderNotAllowed, failure);
  } catch (...) {
    return FileDownloadException(FileDownloadFailureKind::saveFailed, failure);
  }
}

std::string safeSuggestedFileName(const std::string& name) {
  std::string safe;
  // Reading the bytes as unsigned keeps UTF-8 letters, which would be negative in a signed char
  // and fall under the control character test.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) continue;
    safe.push_back(c == '/' || c == '\\' ? '_' : static_cast<char>(c));
  }
  // Leading dots and blanks go last, after the separators were replaced: "../a/b.pdf" becomes
  // ".._a_b.pdf" and then "_a_b.pdf". A name of dots and blanks alone becomes empty.
  auto first = safe.find_first_not_of(". ");
  return first == std::string::npos ? std::string() : safe.substr(first);
}

std::string safePdfFileName(const std::string& name) {
  std::string safe = safeSuggestedFileName(name);
  if (safe.empty()) return safe;
  // Names under four characters cannot hold the ending, and substr would be given a wrapped-around
  // position for them. "Menu.PDF" stays as it is, while "a.b" becomes "a.b.pdf".
  std::string tail = safe.size() >= 4 ? lowerAscii(safe.substr(safe.size() - 4)) : std::string();
  return tail == ".pdf" ? safe : safe + ".pdf";
}

void writeFileReplacing(const std::string& path, const wamp::Bytes& bytes) {
  // A failed write must not destroy the file it was meant to replace.
  std::string temp = path + ".XXXXXX";
  // The temporary file lies in the target's folder, hence on the same file system, which the final
  // rename requires. GLib replaces the X characters with a unique name and creates the file
  // exclusively; the mode is still reduced by the umask.
  int fd = g_mkstemp_full(temp.data(), O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) throwErrno("Cannot create file", path, errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    // write may take fewer bytes than offered, so the loop continues from the count reached so
    // far. An interrupted call is repeated and does not count as a failure.
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close and unlink, which may set errno themselves.
      int code = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      throwErrno("Cannot write to file", path, code);
    }
    written += static_cast<std::size_t>(n);
  }
  // Some write errors, such as a full disk, may surface only when the data is flushed or the file
  // closed. The descriptor is closed even after a failed flush, and the earlier of the two errors
  // is reported.
  int synced = ::fsync(fd) == 0 ? 0 : errno;
  int closed = ::close(fd) == 0 ? 0 : errno;
  if (synced != 0 || closed != 0) {
    int code = synced != 0 ? synced : closed;
    ::unlink(temp.c_str());
    throwErrno("Cannot write to file", path, code);
  }
  // Replaces an existing file in one step: another program opening the path finds either the old
  // content or the complete new one.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    throwErrno("Cannot rename file", path, code);
  }
}

std::string saveDialogFolder() {
  // Checked at each call, since the folder may have been deleted or unmounted after the last save.
  if (isFolder(lastSaveFolder().c_str())) return lastSaveFolder();
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (isFolder(downloads)) return downloads;
  return g_get_home_dir();
}

void forgetSaveFolder() {
  lastSaveFolder().clear();
}

Future<std::optional<std::string>> saveInvoiceFileImpl(const wamp::Bytes& bytes,
                                                       const std::string& suggestedFileName,
                                                       const std::string& /*confirmLabel*/) {
  // Copied before the first wait: the caller's buffer need not outlive the dialog.
  wamp::Bytes content = bytes;
  try {
    Json arguments = {
        {"acceptedTypeGroups", Json::array({{{"label", "PDF"},
                                             {"mimeTypes", Json::array({"application/pdf"})},
                                             {"extensions", Json::array({"pdf"})}}})}};
    std::string name = safePdfFileName(suggestedFileName);
    // An empty proposal is left out of the request altogether.
    if (!name.empty()) arguments["suggestedName"] = name;
    // Not the program's working folder: where the user keeps downloads, or saved last.
    arguments["initialDirectory"] = saveDialogFolder();
    Json chosen =
        co_await invokeMethod(embedding::channels::kFileSelector, "getSavePath", arguments);
    // Anything other than a non-empty string means the user closed the dialog; nothing is written
    // and the remembered folder stays.
    if (!chosen.is_string() || chosen.get<std::string>().empty()) co_return std::nullopt;
    std::string path = chosen.get<std::string>();
    writeFileReplacing(path, content);
    // Runs only after a successful write, so a folder that could not be written to is not offered
    // next time. GLib allocates the string, which has to be freed here.
    gchar* folder = g_path_get_dirname(path.c_str());
    lastSaveFolder() = folder;
    g_free(folder);
    co_return path;
  } catch (...) {
    throw classifySaveFailure(std::current_exception());
  }
}

}  // namespace mensalo
