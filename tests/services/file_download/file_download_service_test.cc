/*
 * Tests the path of a downloaded PDF from the backend to disk and the words the user sees when a
 * step fails. Bytes are fetched through an in-process WAMP router, names are cleaned, and the
 * result is written where a faked file dialog points; exceptions from these steps are sorted into
 * failure kinds and turned into messages. The fixtures' helpers drain the virtual clock before a
 * result is read, since the work runs as posted tasks on it. The saving tests work in a temporary
 * folder that is removed after each test.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "mensalo/async/virtual_clock.h"
#include "mensalo/embedding/channel_names.h"
#include "mensalo/wamp/client.h"
#include "mensalo/wamp/errors.h"
#include "mensalo/wamp/in_process_transport.h"
#include "mensalo/wamp/local_router.h"
#include "mensalo/wamp/session.h"
#include "mensalo/wamp/wampcra.h"
#include "src/generated/i18n/app_localizations.h"
#include "src/models/user.h"
#include "src/services/file_download_service.h"
#include "tests/support/fake_channels.h"

namespace mensalo {
namespace {

namespace fs = std::filesystem;
using embedding::channels::kFileSelector;
using K = FileDownloadFailureKind;

// Ends in a zero byte and 0xFF, which text handling would cut off or change, so equality shows
// that the bytes pass through as binary.
const wamp::Bytes kPdf = {'%', 'P', 'D', 'F', '-', '1', '.', '4', 0, 0xFF};

std::exception_ptr errorOf(auto fn) {
  try {
    fn();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// Gives the error of a finished future. The expectations do not stop the test; they report a
// future that is still open or holds a value before its error is read.
template <typename T>
std::exception_ptr failureOf(const Future<T>& f) {
  EXPECT_TRUE(f.isReady());
  EXPECT_TRUE(f.hasError());
  return f.error();
}

std::optional<K> kindOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const FileDownloadException& d) {
    return d.kind;
  } catch (...) {
    return std::nullopt;
  }
}

// ---- fetching the bytes from a procedure ----

class FetchBinaryPayloadTest : public ::testing::Test {
 protected:
  // Connects a client to the in-process router and keeps the session it delivers in the user,
  // because the service takes the connection from there. The session comes with the drain, so
  // nothing may call the service before it.
  FetchBinaryPayloadTest() {
    auto auth =
        std::make_shared<wamp::WampCraAuthentication>(wamp::InProcessTransport::kTestSecret);
    auto transport = std::make_shared<wamp::InProcessTransport>(router);
    client = std::make_unique<wamp::Client>(wamp::ClientConfig{"4711", "mensalo", auth, transport});
    listener = client->connect({}).listen(
        [this](const std::shared_ptr<wamp::Session>& s) { user.session = s; });
    clock.drain();
    EXPECT_TRUE(user.session);
    router->registerProcedure("mensalo.get.invoice.pdf",
                              [this](const wamp::LocalRouter::CallContext& call, auto reply) {
                                calls.push_back(call);
                                // Reads answer at call time, so a test can replace it after the
                                // constructor registered the procedure.
                                answer(*reply);
                              });
  }

  template <typename T>
  Future<T> settle(Future<T> f) {
    clock.drain();
    EXPECT_TRUE(f.isReady());
    return f;
  }

  VirtualClock clock;
  std::shared_ptr<wamp::LocalRouter> router = wamp::InProcessTransport::testRouter("mensalo");
  std::unique_ptr<wamp::Client> client;
  Subscription listener;
  User user;
  std::vector<wamp::LocalRouter::CallContext> calls;
  std::function<void(wamp::LocalRouter::Reply&)> answer = [](auto& r) { r.resultPayload(kPdf); };
};

TEST_F(FetchBinaryPayloadTest, AnswersThePayloadOfTheFirstResult) {
  auto f = settle(FileDownloadService::instance().fetchBinaryPayload(
      user, "mensalo.get.invoice.pdf", Json{{"invoiceId", "R-1"}}));
  ASSERT_FALSE(f.hasError());
  EXPECT_EQ(f.value(), kPdf);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kwargs, (Json{{"invoiceId", "R-1"}}));
  EXPECT_TRUE(calls[0].args.empty());
}

TEST_F(FetchBinaryPayloadTest, NoBytesIsNoDataReceived) {
  // Only a binary payload counts as bytes. An empty one, text in the arguments and a result with
  // nothing at all lead to the same kind.
  for (auto reply : std::vector<std::function<void(wamp::LocalRouter::Reply&)>>{
           [](auto& r) { r.resultPayload({}); },
           [](auto& r) {
             r.result(Json::array({"JVBERi0="}), Json{{"pdf", "x"}});
           },
           [](auto& r) { r.result(); }}) {
    answer = reply;
    auto f =
        settle(FileDownloadService::instance().fetchBinaryPayload(user, "mensalo.get.invoice.pdf"));
    EXPECT_EQ(kindOf(failureOf(f)), K::noDataReceived);
  }
}

TEST_F(FetchBinaryPayloadTest, RemoteErrorPassesUnchanged) {
  answer = [](auto& r) {
    r.error("mensalo.error.not_found", Json::array(), Json{{"userMessage", "Nicht gefunden"}});
  };
  auto f =
      settle(FileDownloadService::instance().fetchBinaryPayload(user, "mensalo.get.invoice.pdf"));
  try {
    // The backend's error must arrive as a WampError, not wrapped in a FileDownloadException,
    // because downloadFailedMessage takes the userMessage from it.
    std::rethrow_exception(failureOf(f));
  } catch (const wamp::WampError& e) {
    EXPECT_EQ(e.uri(), "mensalo.error.not_found");
  } catch (...) {
    ADD_FAILURE() << "not the WAMP error";
  }
}

TEST_F(FetchBinaryPayloadTest, WithoutSessionFailsPlainly) {
  User signedOut;
  auto f = settle(
      FileDownloadService::instance().fetchBinaryPayload(signedOut, "mensalo.get.invoice.pdf"));
  auto error = failureOf(f);
  // A missing session is no classified kind, so the user gets just the general sentence; the text
  // of what() is not shown.
  EXPECT_FALSE(kindOf(error));
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Download failed: no session");
  }
  EXPECT_EQ(FileDownloadService::downloadFailedMessage(nullptr, error,
                                                       FileDownloadDocumentType::mealPlan),
            "The meal plan could not be downloaded.");
}

// ---- classification of failures ----

struct PlatformCase {
  const char* code;
  const char* message;
  Json details;
  K kind;
};

TEST(FileDownloadClassification, PlatformExceptions) {
  // Code, message and details all have a say: ENOSPC decides as a code, and "No space left on
  // device" inside the details does the same for the code io. What matches nothing, such as
  // io_error, becomes saveFailed.
  const std::vector<PlatformCase> cases = {
      {"PERMISSION_DENIED", "", nullptr, K::storagePermissionDenied},
      {"error", "java.lang.SecurityException: nope", nullptr, K::storagePermissionDenied},
      {"io", "Access denied by the portal", nullptr, K::storagePermissionDenied},
      {"error", "cannot open content URI", nullptr, K::folderNotAllowed},
      {"unsupported_location", "The chosen place has no local path", nullptr, K::folderNotAllowed},
      {"ENOSPC", "", nullptr, K::noSpaceLeft},
      {"io", "write failed", Json{{"reason", "No space left on device"}}, K::noSpaceLeft},
      {"io_error", "", nullptr, K::saveFailed},
      // Permission wins over the later tests.
      {"ENOSPC", "permission", nullptr, K::storagePermissionDenied},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileDownloadService::platformFailureKind(c.code, c.message, c.details), c.kind)
        << c.code << " " << c.message;
    EXPECT_EQ(kindOf(std::make_exception_ptr(classifySaveFailure(
                  std::make_exception_ptr(PlatformException(c.code, c.message, c.details))))),
              c.kind);
  }
}

TEST(FileDownloadClassification, FileSystemErrors) {
  struct Case {
    const char* message;
    int code;
    const char* osMessage;
    K kind;
  };
  // Message text and error code work together. EIO is 5 on Linux and alone gives saveFailed, while
  // the same 5 with "Access is denied" gives a permission failure, so the text must be looked at
  // before the code.
  const std::vector<Case> cases = {
      {"Cannot create file", EACCES, "Permission denied", K::storagePermissionDenied},
      {"Access is denied", 5, "", K::storagePermissionDenied},
      {"Cannot create file", ENOENT, "No such file or directory", K::storageUnavailable},
      {"Cannot create file", ENOTDIR, "Not a directory", K::storageUnavailable},
      {"Cannot write to file", ENOSPC, "No space left on device", K::noSpaceLeft},
      {"Cannot write to file", EIO, "Input/output error", K::saveFailed},
      // Permission is tested first: a full disk that says "permission" is a permission error.
      {"Cannot write to file: permission", ENOSPC, "No space left on device",
       K::storagePermissionDenied},
  };
  for (const auto& c : cases) {
    auto classified = classifySaveFailure(
        std::make_exception_ptr(FileSystemException(c.message, "/x/a.pdf", c.code, c.osMessage)));
    EXPECT_EQ(classified.kind, c.kind) << c.message << " " << c.code;
    EXPECT_TRUE(classified.cause);
  }
  auto unsupported = classifySaveFailure(
      std::make_exception_ptr(UnsupportedOperationError("no local path for this place")));
  EXPECT_EQ(unsupported.kind, K::folderNotAllowed);
  EXPECT_TRUE(unsupported.cause);
  auto other = classifySaveFailure(std::make_exception_ptr(std::logic_error("odd")));
  EXPECT_EQ(other.kind, K::saveFailed);
  // An already classified failure keeps its kind and gets no cause, so classifying twice does not
  // nest exceptions.
  auto passed = classifySaveFailure(std::make_exception_ptr(FileDownloadException(K::noSpaceLeft)));
  EXPECT_EQ(passed.kind, K::noSpaceLeft);
  EXPECT_FALSE(passed.cause);
}

TEST(FileDownloadException, TextForms) {
  EXPECT_EQ(FileDownloadException(K::noDataReceived).toString(),
            "FileDownloadException(FileDownloadFailureKind.noDataReceived)");
  EXPECT_EQ(
      FileDownloadException(K::saveFailed, std::make_exception_ptr(std::runtime_error("disk")))
          .toString(),
      "FileDownloadException(FileDownloadFailureKind.saveFailed, cause: disk)");
  EXPECT_EQ(toString(FileDownloadDocumentType::mealPlan), "FileDownloadDocumentType.mealPlan");
}

// ---- messages ----

TEST(FileDownloadMessage, ReasonsInGermanAndWithoutCatalogue) {
  auto de = lookupAppLocalizations("de");
  ASSERT_TRUE(de);
  using T = FileDownloadDocumentType;
  struct Case {
    // Borrowed from de, which must outlive the cases; null selects the built-in English sentences.
    const AppLocalizations* l10n;
    std::exception_ptr failure;
    T type;
    std::string expected;
  };
  // Takes Json rather than a string so that a case can send a userMessage of the wrong type, such
  // as 42.
  auto wamp = [](Json userMessage) {
    return std::make_exception_ptr(
        wamp::WampError("mensalo.error", Json::array(), Json{{"userMessage", userMessage}}));
  };
  // The first sentence depends on the document type, and a reason follows when one is known. A
  // userMessage is trimmed: "  Rechnung gesperrt  " is appended without its spaces, while blanks
  // alone, or the number 42, add nothing. The text of an unrelated exception, here boom, is not
  // shown. A bare PlatformException is classified on the way, so ENOSPC yields the storage advice.
  const std::vector<Case> cases = {
      {de.get(), std::make_exception_ptr(FileDownloadException(K::noDataReceived)), T::invoice,
       "Die Rechnung konnte nicht heruntergeladen werden. Es wurden keine PDF-Daten empfangen. "
       "Bitte prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut."},
      {de.get(), wamp("   "), T::invoice, "Die Rechnung konnte nicht heruntergeladen werden."},
      {de.get(), wamp("  Rechnung gesperrt  "), T::mealPlan,
       "Der Speiseplan konnte nicht heruntergeladen werden. Rechnung gesperrt"},
      {de.get(), wamp(42), T::mealPlan, "Der Speiseplan konnte nicht heruntergeladen werden."},
      {de.get(), std::make_exception_ptr(std::runtime_error("boom")), T::invoice,
       "Die Rechnung konnte nicht heruntergeladen werden."},
      {nullptr, std::make_exception_ptr(PlatformException("ENOSPC", "")), T::invoice,
       "The invoice could not be downloaded. There is not enough free storage. Please free up "
       "space or choose another folder and try again."},
      {nullptr, std::make_exception_ptr(FileDownloadException(K::notAuthorized)), T::mealPlan,
       "The meal plan could not be downloaded. The download is not authorized. Please sign in "
       "again and try again."},
      {nullptr, nullptr, T::invoice, "The invoice could not be downloaded."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileDownloadService::downloadFailedMessage(c.l10n, c.failure, c.type), c.expected);
}

TEST(FileDownloadPath, UserVisiblePathIsTheFileName) {
  // Backslash and slash both count as separators; a path that ends in one has no file name and
  // gives an empty text.
  EXPECT_EQ(FileDownloadService::userVisiblePath("C:\\Users\\anna\\Rechnung 7.pdf"),
            "Rechnung 7.pdf");
  EXPECT_EQ(FileDownloadService::userVisiblePath("/home/anna/plan.pdf"), "plan.pdf");
  EXPECT_EQ(FileDownloadService::userVisiblePath("plan.pdf"), "plan.pdf");
  EXPECT_EQ(FileDownloadService::userVisiblePath("/home/anna/"), "");
}

TEST(FileDownloadPath, SuggestedNamesCannotLeaveTheChosenFolder) {
  EXPECT_EQ(safeSuggestedFileName("Rechnung 2025-06.pdf"), "Rechnung 2025-06.pdf");
  // Separators become underscores and leading dots go: "../../.bashrc" turns into ".._.._.bashrc"
  // and then "_.._.bashrc". Dots further in stay, since without a separator they name no parent
  // folder.
  EXPECT_EQ(safeSuggestedFileName("../../.bashrc"), "_.._.bashrc");
  EXPECT_EQ(safeSuggestedFileName(".hidden.pdf"), "hidden.pdf");
  EXPECT_EQ(safeSuggestedFileName("a\\b/c.pdf"), "a_b_c.pdf");
  EXPECT_EQ(safeSuggestedFileName("line\nbreak\t\x7f.pdf"), "linebreak.pdf");
  EXPECT_EQ(safeSuggestedFileName("..."), "");
}

TEST(FileDownloadPath, NamesFromTheBackendAlwaysEndInPdf) {
  EXPECT_EQ(safePdfFileName("Rechnung-R-17"), "Rechnung-R-17.pdf");
  EXPECT_EQ(safePdfFileName("Rechnung-R-17.PDF"), "Rechnung-R-17.PDF");
  EXPECT_EQ(safePdfFileName("Speiseplan.pdf"), "Speiseplan.pdf");
  // The ending is judged after cleaning: ".pdf" loses its dot, the remaining "pdf" has no
  // extension, so one is added. An existing ending counts in upper or lower case, and an empty
  // name stays empty rather than becoming ".pdf".
  EXPECT_EQ(safePdfFileName(".pdf"), "pdf.pdf");
  EXPECT_EQ(safePdfFileName("../etc/passwd"), "_etc_passwd.pdf");
  EXPECT_EQ(safePdfFileName(""), "");
}

// ---- saving through the file selector ----

class SaveBytesTest : public ::testing::Test {
 protected:
  SaveBytesTest() {
    // g_mkdtemp writes the final name into its argument, so this must be a writable array and not
    // a literal.
    char tmpl[] = "/tmp/file_download_test_XXXXXX";
    dir = g_mkdtemp(tmpl);
  }
  ~SaveBytesTest() override {
    // The last save folder is remembered beyond one call and one fixture, so it must be dropped,
    // or the next test's dialog could open in a folder of this one.
    forgetSaveFolder();
    if (configHome) {
      g_setenv("XDG_CONFIG_HOME", configHome->c_str(), TRUE);
    } else {
      g_unsetenv("XDG_CONFIG_HOME");
    }
    g_reload_user_special_dirs_cache();
    fs::remove_all(dir);
  }

  // The desktop's download folder, as its user-dirs file names it; none names no folder.
  void useDownloadFolder(const std::optional<fs::path>& downloads) {
    const char* before = g_getenv("XDG_CONFIG_HOME");
    // Stored on the first call alone, since a second call would find this fixture's own value in
    // the variable.
    if (!configHome) configHome = before != nullptr ? std::optional<std::string>(before) : "";
    fs::path config = dir / "config";
    fs::create_directories(config);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // GLib reads it. The config folder lies in dir, so a test that counts the entries of dir must
    // not use this helper.
    std::ofstream(config / "user-dirs.dirs")
        << (downloads ? "XDG_DOWNLOAD_DIR=\"" + downloads->string() + "\"\n" : std::string());
    g_setenv("XDG_CONFIG_HOME", config.c_str(), TRUE);
    // GLib keeps the special folders it has read, so the new file takes effect only after a
    // reload.
    g_reload_user_special_dirs_cache();
  }
  std::string folderOfLastDialog() {
    auto calls = channels.callsTo(kFileSelector, "getSavePath");
    return calls.empty() ? std::string() : calls.back().arguments.value("initialDirectory", "");
  }

  Future<std::optional<std::string>> save(const std::string& name = "Rechnung.pdf") {
    auto f = FileDownloadService::instance().saveBytes(kPdf, name, "Speichern");
    clock.drain();
    EXPECT_TRUE(f.isReady());
    return f;
  }
  static std::string contentOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  VirtualClock clock;
  test::FakeChannels channels;
  fs::path dir;
  std::optional<std::string> configHome;
};

// The dialog opens where the user keeps downloads, not in the program's working folder, and then
// where the user saved last, for as long as that folder is there.
TEST_F(SaveBytesTest, TheDialogOpensInTheDownloadFolderAndThenWhereTheUserSavedLast) {
  const fs::path downloads = dir / "Downloads";
  const fs::path chosen = dir / "Rechnungen";
  fs::create_directories(downloads);
  fs::create_directories(chosen);
  useDownloadFolder(downloads);

  // A null answer is a cancelled dialog. The folder is remembered only after a path was chosen, so
  // the save that returns a path still opened in Downloads, and the one after it opens in
  // Rechnungen.
  channels.onSuccess(kFileSelector, "getSavePath", nullptr);
  save();
  EXPECT_EQ(folderOfLastDialog(), downloads.string()) << "a cancelled dialog remembers nothing";
  save();
  EXPECT_EQ(folderOfLastDialog(), downloads.string());

  channels.onSuccess(kFileSelector, "getSavePath", (chosen / "Rechnung.pdf").string());
  ASSERT_TRUE(save().value());
  save();
  EXPECT_EQ(folderOfLastDialog(), chosen.string());

  fs::remove_all(chosen);
  // The channel still answers a path in the removed folder, so this save cannot succeed; the check
  // concerns only where the dialog opened.
  save();
  EXPECT_EQ(folderOfLastDialog(), downloads.string());
}

TEST_F(SaveBytesTest, WithoutADownloadFolderTheDialogOpensAtHome) {
  for (const std::optional<fs::path>& downloads :
       {std::optional<fs::path>(), std::optional<fs::path>(dir / "gone")}) {
    useDownloadFolder(downloads);
    channels.onSuccess(kFileSelector, "getSavePath", nullptr);
    save();
    EXPECT_EQ(folderOfLastDialog(), g_get_home_dir());
  }
}

TEST_F(SaveBytesTest, WritesToTheChosenPathAndOverwrites) {
  fs::path target = dir / "Rechnung.pdf";
  // Longer than the new bytes, so a write that did not truncate would leave a tail of the old
  // text.
  std::ofstream(target) << "old content that is longer than the new one";
  channels.onSuccess(kFileSelector, "getSavePath", target.string());
  auto f = save();
  ASSERT_FALSE(f.hasError());
  EXPECT_EQ(f.value(), target.string());
  EXPECT_EQ(contentOf(target), std::string(kPdf.begin(), kPdf.end()));
  // No temporary file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  auto calls = channels.callsTo(kFileSelector, "getSavePath");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(
      calls[0].arguments["acceptedTypeGroups"],
      Json::parse(R"([{"label":"PDF","mimeTypes":["application/pdf"],"extensions":["pdf"]}])"));
  EXPECT_EQ(calls[0].arguments["suggestedName"], "Rechnung.pdf");
}

TEST_F(SaveBytesTest, SuggestedNameIsMadeSafe) {
  channels.onSuccess(kFileSelector, "getSavePath", nullptr);
  // The leading dots go, both slashes become underscores and the ending is added. The inner dot
  // stays because it no longer leads.
  save("../.Rechnung/7");
  auto calls = channels.callsTo(kFileSelector, "getSavePath");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].arguments["suggestedName"], "_.Rechnung_7.pdf");
}

TEST_F(SaveBytesTest, CancelAnswersNoneAndWritesNothing) {
  channels.onSuccess(kFileSelector, "getSavePath", nullptr);
  auto f = save();
  ASSERT_FALSE(f.hasError());
  EXPECT_FALSE(f.value());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(SaveBytesTest, FailuresAreClassified) {
  struct Case {
    // Runs just before its case is checked, because a case replaces the dialog answer of the one
    // before.
    std::function<void()> setUp;
    K kind;
  };
  const std::vector<Case> cases = {
      {[&] {
         channels.onError(kFileSelector, "getSavePath", "unsupported_location",
                          "The chosen place has no local path");
       },
       K::folderNotAllowed},
      {[&] { channels.onError(kFileSelector, "getSavePath", "io_error", ""); }, K::saveFailed},
      {[&] {
         channels.onSuccess(kFileSelector, "getSavePath", (dir / "missing" / "a.pdf").string());
       },
       K::storageUnavailable},
      {[&] {
         std::ofstream(dir / "file") << "x";
         // A plain file stands where a folder is needed, which gives ENOTDIR; the case before it
         // gives ENOENT. Both mean the storage is not there.
         channels.onSuccess(kFileSelector, "getSavePath", (dir / "file" / "a.pdf").string());
       },
       K::storageUnavailable},
      // No plug-in: an unexpected failure.
      {[&] { channels.remove(kFileSelector, "getSavePath"); }, K::saveFailed},
  };
  for (const auto& c : cases) {
    c.setUp();
    auto error = failureOf(save());
    EXPECT_EQ(kindOf(error), c.kind);
  }
}

TEST_F(SaveBytesTest, FailedWriteKeepsTheExistingFile) {
  // A directory in place of the temporary file's rename target makes the last step fail.
  fs::path target = dir / "taken";
  fs::create_directory(target);
  std::ofstream(target / "inside") << "keep";
  channels.onSuccess(kFileSelector, "getSavePath", target.string());
  auto error = failureOf(save());
  // Any kind will do; what matters is that the file inside survives and that no temporary file
  // remains next to the folder.
  EXPECT_TRUE(kindOf(error));
  EXPECT_EQ(contentOf(target / "inside"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace mensalo
