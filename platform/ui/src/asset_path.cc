#include "mensalo/ui/asset_path.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace mensalo::ui {
namespace {

namespace fs = std::filesystem;

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::string findRoot() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && isDir(exe.parent_path() / "assets")) return (exe.parent_path() / "assets").string();
  // An installed program keeps its assets with the other shared data of the prefix.
  fs::path installed = (exe.parent_path() / MENSALO_INSTALLED_ASSET_DIR).lexically_normal();
  if (!ec && isDir(installed)) return installed.string();
  if (const char* build = std::getenv("MENSALO_BUILD_DIR"); build != nullptr && *build != 0) {
    if (isDir(fs::path(build) / "assets")) return (fs::path(build) / "assets").string();
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&findRoot), &info) != 0 && info.dli_fname != nullptr) {
    fs::path lib = fs::absolute(info.dli_fname, ec).parent_path();
    if (isDir(lib.parent_path() / "assets")) return (lib.parent_path() / "assets").string();
  }
  return (exe.parent_path() / "assets").string();
}

}  // namespace

std::string assetRoot() {
  static const std::string root = findRoot();
  return root;
}

std::string assetPath(const std::string& relative) {
  std::string rel = relative;
  if (rel.rfind("assets/", 0) == 0) rel = rel.substr(7);
  fs::path path = fs::path(rel).lexically_normal();
  // Asset names come from configuration and HTML texts: nothing may climb out of the folder.
  if (rel.empty() || path.is_absolute() || path.begin()->string() == "..") return {};
  return (fs::path(assetRoot()) / path).string();
}

}  // namespace mensalo::ui
