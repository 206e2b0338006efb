#pragma once

// The channels and methods shared by the plug-ins and the application. Arguments and results are
// JSON maps; byte strings travel as JSON binary values. Arguments of the wrong shape are the error
// "invalid_arguments".
namespace mensalo::embedding::channels {

// File selector.
//   "openFile"  {acceptedTypeGroups: [{label, mimeTypes: [..], extensions: [..]}],
//   initialDirectory?,
//                confirmButtonText?}                         -> path text, or null when cancelled
//   "getSavePath" {acceptedTypeGroups, suggestedName?, initialDirectory?, confirmButtonText?}
//                                                          -> path text, or null when cancelled
// A chosen place without a local path is the error "unsupported_location".
inline constexpr const char* kFileSelector = "mensalo/file_selector";

// Secure storage (the desktop's Secret Service, under the application's own schema).
//   "read" {key} -> text or null      "write" {key, value} -> null
//   "delete" {key} -> null            "readAll" {} -> {key: value, ...}
// A failure of the Secret Service is the error "secure_storage_error", never "no value".
inline constexpr const char* kSecureStorage = "mensalo/secure_storage";

// File saver: "saveFile" {path, bytes} -> null. Registered; the application does not use it.
// A failure answers the errno name as code ("ENOSPC"), its English text as message and
// {errno, path} as details.
inline constexpr const char* kFileSaver = "mensalo/file_saver";

// Printing and PDF rasterising.
//   "pageCount" {pdf: bytes} -> whole number
//   "rasterPages" {pdf: bytes, scale: number, pages?: [index, ..]}
//                  -> [{index, width, height, png: bytes}, ..] (white page painted under the
//                  content)
//   "printPdf" {pdf: bytes, name} -> true when printed, false when cancelled
// Bytes that are no readable PDF are the error "pdf_error"; a failed print "print_failed".
inline constexpr const char* kPrinting = "mensalo/printing";

// URL launcher: "launch" {url} -> true; a refused scheme or an unparsable URL is an error reply
// with code "refused" and nothing is launched; the desktop failing to open it is "launch_failed".
// "canLaunch" {url} -> truth value.
inline constexpr const char* kUrlLauncher = "mensalo/url_launcher";

}  // namespace mensalo::embedding::channels
