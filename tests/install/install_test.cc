#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/install/top_window.h"

namespace {

namespace fs = std::filesystem;

const std::string kId = MENSALO_APP_ID;

struct Result {
  int status = -1;
  std::string output;  // standard output, then standard error
};

Result runCommand(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  g_autofree char* out = nullptr;
  g_autofree char* err = nullptr;
  g_autoptr(GError) error = nullptr;
  int wait = 0;
  Result run;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                    &err, &wait, &error)) {
    run.output = error->message;
    return run;
  }
  run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
  run.output = std::string(out != nullptr ? out : "") + (err != nullptr ? err : "");
  return run;
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file below ROOT, as paths relative to it.
std::set<std::string> filesBelow(const fs::path& root) {
  std::set<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    if (e.is_regular_file()) files.insert(fs::relative(e.path(), root).string());
  return files;
}

// Polls CONDITION, running the default main context in between, until it holds or SECONDS pass.
// The deadline is generous: it only keeps a broken start from hanging the suite.
bool waitUntil(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20 * 1000);
  }
  return true;
}

class InstalledProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* build = std::getenv("MENSALO_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "MENSALO_BUILD_DIR is not set";
    build_ = fs::canonical(build);
    g_autofree char* root = g_dir_make_tmp("mensalo-install-XXXXXX", nullptr);
    ASSERT_NE(root, nullptr);
    root_ = root;
    // The space makes the desktop entry quote the program's path.
    prefix_ = root_ / "installed program";
    install_ = runCommand({MENSALO_CMAKE, "--install", build_.string(), "--prefix", prefix_});
  }

  static void TearDownTestSuite() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.output; }

  static fs::path file(const std::string& relative) { return prefix_ / relative; }
  static fs::path entryFile() { return file("share/applications/" + kId + ".desktop"); }
  static fs::path metadataFile() { return file("share/metainfo/" + kId + ".metainfo.xml"); }

  static std::string entryString(GKeyFile* entry, const char* key) {
    g_autofree char* value = g_key_file_get_string(entry, "Desktop Entry", key, nullptr);
    return value != nullptr ? value : "";
  }

  // The command line of the entry's Exec key, unquoted as a launcher does it.
  static std::vector<std::string> entryCommand() {
    g_autoptr(GKeyFile) entry = g_key_file_new();
    if (!g_key_file_load_from_file(entry, entryFile().c_str(), G_KEY_FILE_NONE, nullptr)) return {};
    std::string exec = entryString(entry, "Exec");
    int argc = 0;
    g_auto(GStrv) argv = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr)) return {};
    return std::vector<std::string>(argv, argv + argc);
  }

  static inline fs::path build_;
  static inline fs::path root_;
  static inline fs::path prefix_;
  static inline Result install_;
};

TEST_F(InstalledProgram, LaysOutTheProgramItsLibrariesAndAssets) {
  for (const char* name :
       {"bin/mensalo", "lib/mensalo/libmensalo_embedding.so", "lib/mensalo/libmensalo_app.so",
        "lib/mensalo/libfile_selector_plugin.so", "lib/mensalo/libsecure_storage_plugin.so",
        "lib/mensalo/libfile_saver_plugin.so", "lib/mensalo/libprinting_plugin.so",
        "lib/mensalo/liburl_launcher_plugin.so", "share/mensalo/assets/version.yml"}) {
    EXPECT_TRUE(fs::is_regular_file(file(name))) << name;
  }
  EXPECT_EQ(access(file("bin/mensalo").c_str(), X_OK), 0);
  // The program alone: no test, benchmark or simulator comes along.
  std::set<std::string> expectedBin = {"mensalo"};
  EXPECT_EQ(filesBelow(file("bin")), expectedBin);
  EXPECT_EQ(filesBelow(file("share/mensalo/assets")), filesBelow(build_ / "assets"));
}

TEST_F(InstalledProgram, LibrariesResolveInsideThePrefix) {
  std::vector<fs::path> objects = {file("bin/mensalo")};
  for (const auto& e : fs::directory_iterator(file("lib/mensalo")))
    objects.push_back(e.path());
  for (const fs::path& object : objects) {
    Result ldd = runCommand({"ldd", object.string()});
    ASSERT_EQ(ldd.status, 0) << object << "\n" << ldd.output;
    EXPECT_EQ(ldd.output.find("not found"), std::string::npos) << object << "\n" << ldd.output;
    EXPECT_EQ(ldd.output.find(build_.string()), std::string::npos) << object << "\n" << ldd.output;
    std::istringstream lines(ldd.output);
    for (std::string line; std::getline(lines, line);) {
      auto arrow = line.find("=> ");
      if (arrow == std::string::npos) continue;
      std::string name = line.substr(0, arrow);
      if (name.find("libmensalo_") == std::string::npos &&
          name.find("_plugin.so") == std::string::npos)
        continue;
      std::string path = line.substr(arrow + 3, line.rfind(" (") - arrow - 3);
      EXPECT_EQ(fs::weakly_canonical(path).parent_path(), fs::canonical(file("lib/mensalo")))
          << object << ": " << line;
    }
  }
}

// The search path a binary's dynamic section names (RUNPATH or RPATH), or nothing.
std::optional<std::string> searchPathOf(const fs::path& object) {
  Result dynamic = runCommand({"readelf", "-d", object.string()});
  if (dynamic.status != 0) return std::nullopt;
  static const std::regex entry(R"(\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\])");
  std::smatch found;
  if (!std::regex_search(dynamic.output, found, entry)) return std::string();
  return found[1].str();
}

TEST_F(InstalledProgram, SearchesForLibrariesOnlyWhereItsOwnLie) {
  // An empty element of a search path is the current directory: a library put there by anyone
  // would be loaded in place of the system's. The build folder's copies are the ones ./run starts.
  std::vector<fs::path> objects = {file("bin/mensalo"), build_ / "mensalo"};
  for (const fs::path& folder : {file("lib/mensalo"), build_ / "lib"}) {
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".so") objects.push_back(e.path());
  }
  for (const fs::path& object : objects) {
    const std::optional<std::string> path = searchPathOf(object);
    ASSERT_TRUE(path.has_value()) << object;
    std::vector<std::string> elements;
    std::string element;
    std::istringstream split(*path);
    while (std::getline(split, element, ':'))
      elements.push_back(element);
    if (!path->empty() && path->back() == ':') elements.push_back("");
    const bool ownOnly = std::all_of(elements.begin(), elements.end(), [](const std::string& e) {
      return e.rfind("$ORIGIN", 0) == 0;
    });
    EXPECT_TRUE(ownOnly) << object << ": " << *path;
  }
}

TEST_F(InstalledProgram, DesktopEntryValidatesAndNamesTheInstalledProgram) {
  Result validate = runCommand({MENSALO_DESKTOP_FILE_VALIDATE, entryFile().string()});
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output, "") << "warnings or hints:\n" << validate.output;

  g_autoptr(GKeyFile) entry = g_key_file_new();
  ASSERT_TRUE(
      g_key_file_load_from_file(entry, entryFile().c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr));
  EXPECT_EQ(entryString(entry, "Type"), "Application");
  EXPECT_EQ(entryString(entry, "Name"), MENSALO_APP_NAME);
  // The desktop finds the icon, and matches windows to the entry, by the identifier.
  EXPECT_EQ(entryString(entry, "Icon"), kId);
  EXPECT_EQ(entryString(entry, "StartupWMClass"), kId);
  EXPECT_FALSE(entryString(entry, "Categories").empty());
  for (const char* language : {"de", "en", "es", "fr", "uk"}) {
    for (const char* key : {"Name", "GenericName", "Comment", "Keywords"}) {
      // Each key is there in the language itself, not taken from the untranslated text.
      g_autofree char* locale =
          g_key_file_get_locale_for_key(entry, "Desktop Entry", key, language);
      EXPECT_STREQ(locale, language) << key;
    }
    g_autofree char* name =
        g_key_file_get_locale_string(entry, "Desktop Entry", "Name", language, nullptr);
    EXPECT_STREQ(name, MENSALO_APP_NAME) << language;
  }
  std::vector<std::string> command = {file("bin/mensalo").string()};
  EXPECT_EQ(entryCommand(), command);
}

TEST_F(InstalledProgram, MetadataValidatesWithDescriptionAndScreenshot) {
  Result validate = runCommand(
      {MENSALO_APPSTREAMCLI, "validate", "--no-net", "--pedantic", metadataFile().string()});
  EXPECT_EQ(validate.status, 0) << validate.output;
  EXPECT_EQ(validate.output.find("W:"), std::string::npos) << validate.output;
  EXPECT_EQ(validate.output.find("E:"), std::string::npos) << validate.output;

  std::string text = readText(metadataFile());
  EXPECT_NE(text.find("<id>" + kId + "</id>"), std::string::npos);
  EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>"),
            std::string::npos);
  EXPECT_NE(text.find(std::string("<name>") + MENSALO_APP_NAME + "</name>"), std::string::npos);
  EXPECT_NE(text.find("<description>"), std::string::npos);
  // The newest release is the version being installed.
  std::smatch release;
  ASSERT_TRUE(std::regex_search(text, release, std::regex("<release version=\"([^\"]+)\"")));
  EXPECT_EQ(release[1].str(), MENSALO_VERSION);

  // The screenshot is the login look test's picture of this tenant, committed beside the data.
  std::smatch image;
  ASSERT_TRUE(std::regex_search(
      text, image, std::regex("<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">")));
  const char* source = std::getenv("MENSALO_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  fs::path picture = fs::path(source) / "desktop_shell/data/screenshots" /
                     (std::string(MENSALO_TENANT) + "_login.png");
  int width = 0;
  int height = 0;
  ASSERT_NE(gdk_pixbuf_get_file_info(picture.c_str(), &width, &height), nullptr) << picture;
  EXPECT_EQ(std::to_string(width), image[1].str());
  EXPECT_EQ(std::to_string(height), image[2].str());
}

TEST_F(InstalledProgram, IconsLoadAtTheirSizes) {
  std::istringstream sizes(MENSALO_ICON_SIZES);
  for (std::string size; std::getline(sizes, size, ',');) {
    fs::path png = file("share/icons/hicolor/" + size + "x" + size + "/apps/" + kId + ".png");
    g_autoptr(GError) error = nullptr;
    g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new_from_file(png.c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << png << ": " << (error != nullptr ? error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), std::stoi(size)) << png;
    EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), std::stoi(size)) << png;
    EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf)) << png;
  }
  fs::path svg = file("share/icons/hicolor/scalable/apps/" + kId + ".svg");
  int width = 0;
  int height = 0;
  ASSERT_NE(gdk_pixbuf_get_file_info(svg.c_str(), &width, &height), nullptr) << svg;
  EXPECT_GT(width, 0);
  EXPECT_EQ(width, height) << "an application icon is square";
}

// The files the process has mapped: its libraries, and the fonts it draws with.
std::vector<std::string> mappedFiles(const std::string& pid) {
  std::vector<std::string> files;
  std::ifstream maps("/proc/" + pid + "/maps");
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash != std::string::npos) files.push_back(line.substr(slash));
  }
  return files;
}

// Reads the program's output until it reports its first drawn frame or the output ends.
class FirstFrameReader {
 public:
  explicit FirstFrameReader(GInputStream* output)
      : lines_(g_data_input_stream_new(output)), cancel_(g_cancellable_new()) {
    next();
  }
  ~FirstFrameReader() {
    // A pending read must finish before this object goes.
    g_cancellable_cancel(cancel_);
    waitUntil([this] { return !pending_; }, 10);
    g_object_unref(cancel_);
    g_object_unref(lines_);
  }

  bool firstFrame = false;
  bool ended = false;

 private:
  void next() {
    pending_ = true;
    g_data_input_stream_read_line_async(lines_, G_PRIORITY_DEFAULT, cancel_, &onLine, this);
  }
  static void onLine(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<FirstFrameReader*>(data);
    self->pending_ = false;
    g_autofree char* line =
        g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
    if (line == nullptr) {
      self->ended = true;
    } else if (g_strcmp0(line, "mensalo: first frame") == 0) {
      self->firstFrame = true;
    } else if (!g_cancellable_is_cancelled(self->cancel_)) {
      self->next();
    }
  }

  GDataInputStream* lines_;
  GCancellable* cancel_;
  bool pending_ = false;
};

// Ends the started program however the test ends.
struct ProcessGuard {
  GPid pid = 0;
  ~ProcessGuard() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    g_spawn_close_pid(pid);
  }
};

TEST_F(InstalledProgram, StartsFromItsEntryWithItsIcon) {
  // Launched through its entry by GLib's launcher, as a desktop menu launches it: from elsewhere,
  // with nothing pointing at the build tree, and the prefix among the desktop's data folders so
  // that the icon theme finds the icon.
  g_autoptr(GDesktopAppInfo) app = g_desktop_app_info_new_from_filename(entryFile().c_str());
  ASSERT_NE(app, nullptr);
  g_autoptr(GAppLaunchContext) context = g_app_launch_context_new();
  for (const char* variable : {"MENSALO_BUILD_DIR", "MENSALO_SOURCE_DIR", "MENSALO_TEST_OUTPUT"})
    g_app_launch_context_unsetenv(context, variable);
  g_app_launch_context_setenv(context, "MENSALO_REPORT_FIRST_FRAME", "1");
  std::string dataDirs = file("share").string() + ":/usr/local/share:/usr/share";
  g_app_launch_context_setenv(context, "XDG_DATA_DIRS", dataDirs.c_str());
  // A sanitizer build would report the toolkit's caches as leaks at exit.
  if (std::getenv("ASAN_OPTIONS") == nullptr)
    g_app_launch_context_setenv(context, "ASAN_OPTIONS", "detect_leaks=0");
  int output[2];
  ASSERT_TRUE(g_unix_open_pipe(output, FD_CLOEXEC, nullptr));
  ProcessGuard guard;
  g_autoptr(GError) error = nullptr;
  gboolean launched = g_desktop_app_info_launch_uris_as_manager_with_fds(
      app, nullptr, context, G_SPAWN_DO_NOT_REAP_CHILD,
      [](gpointer) {
        // A test that ends early must not leave the program behind, holding the test's output.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (chdir("/") != 0) _exit(127);
      },
      nullptr, [](GDesktopAppInfo*, GPid pid, gpointer data) { *static_cast<GPid*>(data) = pid; },
      &guard.pid, -1, output[1], -1, &error);
  close(output[1]);
  g_autoptr(GInputStream) stream = g_unix_input_stream_new(output[0], TRUE);
  ASSERT_TRUE(launched) << error->message;
  ASSERT_GT(guard.pid, 0);
  std::string pid = std::to_string(guard.pid);

  FirstFrameReader reader(stream);
  ASSERT_TRUE(waitUntil([&] { return reader.firstFrame || reader.ended; }, 120));
  ASSERT_TRUE(reader.firstFrame) << "the installed program ended before its first frame";

  // It draws with the fonts of its installed assets and loads nothing from the build tree.
  std::string assets = file("share/mensalo/assets/fonts/").string();
  EXPECT_TRUE(waitUntil(
      [&] {
        for (const std::string& f : mappedFiles(pid))
          if (f.rfind(assets, 0) == 0) return true;
        return false;
      },
      60))
      << "no font of " << assets << " is in use";
  bool application = false;
  for (const std::string& f : mappedFiles(pid)) {
    EXPECT_NE(f.rfind(build_.string(), 0), 0u) << f;
    if (f == file("lib/mensalo/libmensalo_app.so").string()) application = true;
  }
  EXPECT_TRUE(application) << "the installed application library is not loaded";

  // The window carries the class the entry names and the icon found in the installed theme.
  std::optional<mensalo::testing::TopWindow> window;
  EXPECT_TRUE(waitUntil(
      [&] {
        window = mensalo::testing::findTopWindow(std::stol(pid));
        return window && window->hasIcon;
      },
      60));
  ASSERT_TRUE(window.has_value()) << "no window of the program";
  EXPECT_TRUE(window->hasIcon);
  // The entry's StartupWMClass names the window's instance exactly (as GNOME Shell compares it)
  // and its class but for the case (as Plasma compares it).
  EXPECT_EQ(window->resName, kId);
  EXPECT_EQ(g_ascii_strcasecmp(window->resClass.c_str(), kId.c_str()), 0) << window->resClass;
}

}  // namespace
