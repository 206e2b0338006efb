#pragma once

#include <string>

namespace mensalo::ui {

// The folder that holds the program's assets: "assets" beside the running executable (build
// tree), else the installed folder (PREFIX/share/mensalo/assets for PREFIX/bin/mensalo), else
// $MENSALO_BUILD_DIR/assets (test executables), else "assets" beside the library's lib/ folder.
std::string assetRoot();
// The file of an asset given relative to the asset folder ("fonts/x.ttf"); a leading "assets/"
// is accepted. Empty when the path leaves the folder.
std::string assetPath(const std::string& relative);

}  // namespace mensalo::ui
